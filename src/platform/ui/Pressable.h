/// Pressable: a widget that can be held down, by a pointer, a key or a script
/// (touch driving buttons report a pressed amount while held).
///
/// `setHeld(true)` when the press begins, `setHeld(false)` when it ends. A
/// Button is not Pressable: it is clicked (Button::click).
#pragma once

namespace rc {

class Pressable {
  public:
    virtual ~Pressable() = default;
    virtual void setHeld(bool held) = 0;
    virtual bool held() const = 0;
};

} // namespace rc
