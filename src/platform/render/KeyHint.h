/// KeyHint: names the keyboard/gamepad action an on-screen control stands for,
/// so that the key shows the control pressed and works it.
///
/// `keyBinding` is an action of the KeyBindings table ("Gas", "BoomUp", "Work",
/// "Pause"...). While a key or gamepad control of that action is held, the
/// input router marks every hinted control on an active object held: a
/// `Button` on the same object is drawn pressed and is clicked when the key is
/// released (if still interactable); a `PointerTarget` component there gets
/// `onKeyHeld(true)` and, on release, `onKeyHeld(false)`. Going inactive
/// releases the control without a click. Live hints are kept in the runtime's
/// ComponentRegistry<KeyHint>, which the router reads every frame.
#pragma once

#include "platform/core/Component.h"

#include <string>

namespace rc {

template <class T> class TypeBuilder;

class KeyHint : public Component {
  public:
    std::string keyBinding;

    /// Whether the action's key or gamepad control holds this control now.
    bool held() const { return held_; }
    /// Used by the input router: presses or releases the control (see above).
    void setHeld(bool held, bool clickOnRelease = true);

    void onCreate() override;
    void onDestroy() override;
    void onDisable() override;
    static void describe(TypeBuilder<KeyHint>& t);

  private:
    bool held_ = false;
};

} // namespace rc
