/*
 * Moves the player between the main menu, this panel and the level selection by showing the target
 * panel and then hiding this one. The two AD handlers leave the panels alone and only open a page.
 */
#include "flow/ModeSelection.h"

#include "flow/ExternalPages.h"
#include "flow/FrontEndPanels.h"
#include "flow/Preferences.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"

using frontend::setActive;

void ModeSelection::SelectMode(int mode) {
    // Written to the store without a persist; choosing a level afterwards runs Preferences::Save,
    // which persists the same store.
    runtime().store().setInt(PrefKeys::kMode, mode);
    setActive(levelSelection, true, *this, "levelSelection");
    setActive(modeSelection, false, *this, "modeSelection");
}

void ModeSelection::Back() {
    setActive(mainMenu, true, *this, "mainMenu");
    setActive(modeSelection, false, *this, "modeSelection");
}

void ModeSelection::AD1() {
    // Resolved on each tap through the runtime, as AD2 does.
    const ExternalPages& pages = ExternalPages::of(runtime());
    pages.open(pages.otherGame1, "first other game");
}

void ModeSelection::AD2() {
    const ExternalPages& pages = ExternalPages::of(runtime());
    pages.open(pages.otherGame2, "second other game");
}

void ModeSelection::describe(rc::TypeBuilder<ModeSelection>& t) {
    t.field("mainMenu", &ModeSelection::mainMenu);
    t.field("levelSelection", &ModeSelection::levelSelection);
    t.field("modeSelection", &ModeSelection::modeSelection);
    t.op("SelectMode", &ModeSelection::SelectMode);
    t.op("Back", &ModeSelection::Back);
    t.op("AD1", &ModeSelection::AD1);
    t.op("AD2", &ModeSelection::AD2);
}
