// MainMenuUI: the main menu panel of the menu scene and the panels it opens
// (mode selection through Play, settings, the exit question), plus the buttons
// that open this game's store page, the developer page and the privacy policy.
// When it first runs it shows the top-left banner, lifts the global audio pause
// and sets the time scale back to 1.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace rc {
class Object;
template <class T> class TypeBuilder;
} // namespace rc

class MainMenuUI : public rc::Component {
  public:
    rc::Handle<rc::Object> MainMenu;
    rc::Handle<rc::Object> panelLevel;
    rc::Handle<rc::Object> exit_Panel;
    rc::Handle<rc::Object> settings_Panel;

    void onFirstRun() override;

    void btn_Play();
    void btn_Settings();
    void btn_Exit();
    void btn_Exit_Yes();
    void btn_Exit_No();
    void btn_RateUs();
    void btn_More_Fun();
    void btn_Pricavy();

    static void describe(rc::TypeBuilder<MainMenuUI>& t);
};
