/// HelpPanel: opens and closes the panel it sits on in place of another one,
/// for the buttons of the help panel (and any panel shown the same way).
///
/// `Open()` deactivates `returnPanel` (when set) and activates this object;
/// `Close()` deactivates this object and activates `returnPanel` again. Without
/// a `returnPanel` the panel simply shows over what is there and hides again.
/// Both are plain operations for button bindings; calling one twice is harmless.
///
/// Name the panel's close button "CloseButton": the input router clicks the
/// topmost active one on Escape (see InputRouter.h), so Escape closes the panel.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace rc {

class Object;
template <class T> class TypeBuilder;

class HelpPanel : public Component {
  public:
    Handle<Object> returnPanel;

    void Open();
    void Close();

    static void describe(TypeBuilder<HelpPanel>& t);
};

} // namespace rc
