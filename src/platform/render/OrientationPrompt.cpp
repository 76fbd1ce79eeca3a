/*
 * Compares the UI screen's aspect with a limit every frame, switches the prompt object when the
 * answer changes, and clicks the pause button as the prompt comes up.
 */
#include "platform/render/OrientationPrompt.h"

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"
#include "platform/render/UiScaleSettings.h"
#include "platform/ui/Widgets.h"

namespace rc {

bool OrientationPrompt::wantsPrompt(const glm::ivec2& pixels) const {
    // A screen without a positive size does not ask for the prompt. Below, the limit is multiplied
    // out instead of dividing: at minAspect 1, 720 x 1280 prompts, but 1280 x 720 and a square do
    // not.
    if (pixels.x <= 0 || pixels.y <= 0) return false;
    return float(pixels.x) < minAspect * float(pixels.y);
}

void OrientationPrompt::onFirstRun() {
    // The prompt's object starts in whatever state the file gave it; the screen decides.
    apply(wantsPrompt(UiScaleSettings::of(runtime()).screen));
}

void OrientationPrompt::update() {
    const bool want = wantsPrompt(UiScaleSettings::of(runtime()).screen);
    // Acting only on a change keeps the pause button from being clicked every frame.
    if (want != showing_) apply(want);
}

void OrientationPrompt::apply(bool show) {
    showing_ = show;
    if (Object* p = prompt.get()) p->setActive(show);
    if (!show) return;
    Button* pause = pauseButton.get();
    if (pause && pause->interactable && pause->isActiveAndEnabled()) pause->click();
}

void OrientationPrompt::describe(TypeBuilder<OrientationPrompt>& t) {
    t.field("prompt", &OrientationPrompt::prompt);
    t.field("pauseButton", &OrientationPrompt::pauseButton);
    t.field("minAspect", &OrientationPrompt::minAspect);
}

} // namespace rc
