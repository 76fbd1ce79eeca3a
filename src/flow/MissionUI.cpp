/*
 * Fills and shows the briefing panel from the saved level, and lets buttons or other code close,
 * reopen or reword it. Scene references go through requiredRef and are tested before use, so a
 * missing one skips only the step that needs it.
 */
#include "flow/MissionUI.h"

#include "flow/Preferences.h"
#include "flow/RequiredRef.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeBuilder.h"
#include "platform/ui/Widgets.h"

rc::Handle<MissionUI> MissionUI::instance;

namespace {
bool hidesCanvasOnFirstClose(int level) {
    return level == 7 || level == 11 || level == 9;
}
} // namespace

void MissionUI::onFirstRun() {
    // A later copy leaves the registered one in place but still sets up its own panel below.
    if (instance.empty()) instance = handleAs<MissionUI>();
    // Shown before the label and level checks, so the panel opens even when no text can be set.
    if (rc::Object* panel = requiredRef(panelMission, *this, "panelMission")) panel->setActive(true);
    rc::Text* label = requiredRef(txtMission, *this, "txtMission");
    if (!label) return;
    const int level = Preferences::Instance().Level();
    // Levels count from 1: with 10 texts, 1 to 10 pass, while 0 and 11 are logged and return.
    if (level < 1 || level > static_cast<int>(missions.size())) {
        rc::logError("MissionUI on " + object().path() + ": no mission text for level " +
                     std::to_string(level) + " (" + std::to_string(missions.size()) + " texts)");
        return;
    }
    label->setText(missions[static_cast<size_t>(level - 1)]);
}

void MissionUI::btnCloseBriefing() {
    if (rc::Object* panel = requiredRef(panelMission, *this, "panelMission")) panel->setActive(false);
    if (hidesCanvasOnFirstClose(Preferences::Instance().Level()) && !tapped) {
        // Set before the canvas is looked up, so a missing canvas is not tried again on the next
        // close.
        tapped = true;
        if (rc::Object* canvas = requiredRef(myCanvas, *this, "myCanvas")) canvas->setActive(false);
    }
}

void MissionUI::btnOpenBriefing() {
    if (rc::Object* panel = requiredRef(panelMission, *this, "panelMission")) panel->setActive(true);
}

void MissionUI::openCustomBriefing(const std::string& customText) {
    // The new text replaces the mission text, and a later btnOpenBriefing shows it again
    // unchanged.
    if (rc::Text* label = requiredRef(txtMission, *this, "txtMission")) label->setText(customText);
    btnOpenBriefing();
}

void MissionUI::describe(rc::TypeBuilder<MissionUI>& t) {
    t.field("txtMission", &MissionUI::txtMission);
    t.field("panelMission", &MissionUI::panelMission);
    t.field("myCanvas", &MissionUI::myCanvas);
    t.field("missions", &MissionUI::missions);
    t.field("tapped", &MissionUI::tapped);
    t.op("btnCloseBriefing", &MissionUI::btnCloseBriefing);
    t.op("btnOpenBriefing", &MissionUI::btnOpenBriefing);
}
