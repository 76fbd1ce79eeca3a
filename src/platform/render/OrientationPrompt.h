/// OrientationPrompt: asks the player to turn the device when the screen is
/// taller than it is wide, instead of laying the landscape game out on it.
///
/// Every frame (per-frame callback) it reads the screen the UI is drawn on
/// (`UiScaleSettings::screen`, pixels, kept current by the input router) and
/// shows `prompt` exactly while width / height is below `minAspect` (default
/// 1: portrait). When the prompt comes up and `pauseButton` is on screen
/// (active with its parents, enabled and interactable), the button is clicked
/// once, so the game pauses as if the player had pressed it; turning back hides
/// the prompt and leaves the game paused (the player resumes from the pause
/// panel). Nothing is clicked while the pause button is hidden (menus, panels).
///
/// The prompt's own look and texts are content: `prompt` is usually a
/// full-screen image (which also takes every pointer beneath it) with a text.
/// It must sit on an object that stays active; `prompt` is another object.
/// Main thread only.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <glm/glm.hpp>

namespace rc {

class Button;
class Object;
template <class T> class TypeBuilder;

class OrientationPrompt : public Component {
  public:
    Handle<Object> prompt;
    Handle<Button> pauseButton;
    float minAspect = 1.0f; ///< width / height below which the prompt shows

    /// Whether a screen of `pixels` asks for the prompt.
    bool wantsPrompt(const glm::ivec2& pixels) const;
    /// Whether the prompt is up (as of the last frame).
    bool showing() const { return showing_; }

    void onFirstRun() override;
    void update() override;
    static void describe(TypeBuilder<OrientationPrompt>& t);

  private:
    void apply(bool show);
    bool showing_ = false;
};

} // namespace rc
