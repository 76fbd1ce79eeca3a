// MissionUI: the mission briefing panel of the gameplay scene.
//
// - first run: becomes `MissionUI::instance` unless a live one is registered;
//   shows `panelMission` with the mission text of the saved level (entry
//   `Level` − 1 of `missions`; a level without an entry keeps the label's text
//   and logs an error).
// - `btnCloseBriefing()`: hides the panel; in levels 7, 9 and 11 the first close
//   also hides `myCanvas` (once per scene load, `tapped`).
// - `btnOpenBriefing()`: shows the panel again (text unchanged).
// - `openCustomBriefing(text)`: sets the text, then shows the panel.
//
// Scene contract (fields): "txtMission" (Text), "panelMission", "myCanvas"
// (objects), "missions" (array of strings, one per level), "tapped" (bool).
// Bindable ops: "btnCloseBriefing", "btnOpenBriefing".
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <string>
#include <vector>

namespace rc {
class Object;
class Text;
template <class T> class TypeBuilder;
} // namespace rc

class MissionUI : public rc::Component {
  public:
    static rc::Handle<MissionUI> instance;

    rc::Handle<rc::Text> txtMission;
    rc::Handle<rc::Object> panelMission;
    rc::Handle<rc::Object> myCanvas;
    std::vector<std::string> missions;
    bool tapped = false;

    void onFirstRun() override;

    void btnCloseBriefing();
    void btnOpenBriefing();
    void openCustomBriefing(const std::string& customText);

    static void describe(rc::TypeBuilder<MissionUI>& t);
};
