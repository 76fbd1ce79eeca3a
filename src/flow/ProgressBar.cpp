/*
 * Turns each finished object into a count, a percentage and a bar tween. Progress updates the
 * numbers at once, and the tween then drives onTweenUpdate, which rewrites the label from the
 * moving bar and tests the threshold. The test reads the stored percentage, not the bar, so
 * completion can begin while the bar is still filling. A rejected component stops at the guards in
 * onFirstRun and Progress.
 */
#include "flow/ProgressBar.h"

#include "flow/GameManager.h"
#include "flow/Preferences.h"
#include "flow/RequiredRef.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

void ProgressBar::onCreate() {
    // Anything from 1 up passes, which keeps the division in Progress away from zero.
    if (totalObjects >= 1) return;
    rejected_ = true;
    rc::logError("ProgressBar on " + object().path() + ": \"totalObjects\" is " +
                 std::to_string(totalObjects) + " but must be at least 1; this progress bar does nothing");
}

void ProgressBar::onFirstRun() {
    if (rejected_) return;
    percentage = 0.0f;
    currCount = 0;
    if (rc::Text* label = requiredRef(progressCount, *this, "progressCount"))
        label->setText(generalFormat(percentage) + "%");
    if (rc::Image* bar = requiredRef(fillImage, *this, "fillImage")) bar->setFillAmount(0.0f);
}

std::string ProgressBar::generalFormat(float value) {
    char buf[64];
    // %.7g drops trailing zeros, so 25.0f gives "25" and one third of 100 gives "33.33334".
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(value));
    return buf;
}

void ProgressBar::Progress(int completeValue) {
    if (rejected_) return;
    ++currCount;
    // Both counts become float before dividing; integer division would give 0 until the last
    // object. With 1 of 4 done this yields 25.
    percentage = static_cast<float>(currCount) / static_cast<float>(totalObjects) * 100.0f;
    if (rc::Text* label = requiredRef(progressCount, *this, "progressCount"))
        label->setText(generalFormat(percentage));

    rc::Image* bar = requiredRef(fillImage, *this, "fillImage");
    if (!bar) return;
    rc::Image* img = bar; // used only while the liveness check passes
    // The tween is tied to the image's weak reference, which is what allows the raw pointer in the
    // lambdas. The target is capped but percentage is not: 5 of 4 objects gives 125, yet the bar
    // stops at 1.
    runtime()
        .tweens()
        .floatTo(
            bar->weak_from_this(), [img] { return img->fillAmount(); },
            [img](float v) { img->setFillAmount(v); }, std::min(percentage / 100.0f, 1.0f), kTweenSeconds)
        .onUpdate([self = handleAs<ProgressBar>(), completeValue] {
            if (ProgressBar* p = self.get()) p->onTweenUpdate(completeValue);
        });
}

void ProgressBar::onTweenUpdate(int completeValue) {
    // A missing label or image skips only the text; the threshold below is still tested.
    if (rc::Text* label = progressCount.get(); label && fillImage) {
        const float shown = std::trunc(fillImage->fillAmount() * 100.0f);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f%%", static_cast<double>(shown));
        label->setText(buf);
    }
    // Progress(50) with 2 of 4 objects done passes here on the tween's first update.
    if (percentage < static_cast<float>(completeValue)) return;
    if (Preferences::Instance().Level() == kControlsLevel) {
        if (rc::Object* o = requiredRef(allControls, *this, "allControls")) o->setActive(false);
        if (rc::Object* o = requiredRef(craneConstrols, *this, "craneConstrols")) o->setActive(false);
        return;
    }
    // Scheduled like a timer, not a routine: it still fires when this object is hidden meanwhile.
    runtime().tweens().delayedCall(kCompleteDelaySeconds, [self = handleAs<ProgressBar>()] {
        if (ProgressBar* p = self.get()) p->WaitInComplete();
    });
}

// Has no delay of its own: the caller supplies it, and a direct binding completes the level at
// once.
void ProgressBar::WaitInComplete() {
    if (GameManager* gm = scene().findComponent<GameManager>(true))
        gm->LevelComplete();
    else
        rc::logError("ProgressBar.WaitInComplete: the scene has no GameManager");
}

void ProgressBar::describe(rc::TypeBuilder<ProgressBar>& t) {
    t.field("allControls", &ProgressBar::allControls);
    t.field("craneConstrols", &ProgressBar::craneConstrols);
    t.field("progressCount", &ProgressBar::progressCount);
    t.field("fillImage", &ProgressBar::fillImage);
    t.field("totalObjects", &ProgressBar::totalObjects);
    t.field("percentage", &ProgressBar::percentage);
    t.field("currCount", &ProgressBar::currCount);
    t.op("Progress", &ProgressBar::Progress);
    t.op("WaitInComplete", &ProgressBar::WaitInComplete);
}
