// ModeSelection: the mode selection panel. A mode button stores its mode number
// under "Mode" (nothing reads it back) and opens the level selection; Back
// returns to the main menu; AD1 and AD2 open the store pages of two other games.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace rc {
class Object;
template <class T> class TypeBuilder;
} // namespace rc

class ModeSelection : public rc::Component {
  public:
    rc::Handle<rc::Object> mainMenu;
    rc::Handle<rc::Object> levelSelection;
    rc::Handle<rc::Object> modeSelection;

    void SelectMode(int mode);
    void Back();
    void AD1();
    void AD2();

    static void describe(rc::TypeBuilder<ModeSelection>& t);
};
