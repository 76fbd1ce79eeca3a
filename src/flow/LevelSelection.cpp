/*
 * Turns the saved unlock count and star results into the state of the level buttons, and slides
 * the pages that hold them. Preferences is the shared state: the unlock display is rebuilt from it
 * on the first run and after UnlockNextLevel, and a chosen level is saved there before the loading
 * panel opens. Paging is separate and depends on the page index, which moves on in the same call
 * that starts the two tweens.
 */
#include "flow/LevelSelection.h"

#include "ads/AdsController.h"
#include "flow/FrontEndPanels.h"
#include "flow/LevelResult.h"
#include "flow/Preferences.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"

#include <string>

using frontend::setActive;

void LevelSelection::onCreate() {
    // describe() does not register this field, so paging starts at the first entry of moveObjs.
    i = 0;
}

void LevelSelection::onFirstRun() {
    runtime().setTimeScale(1.0f);
    rc::logInfo(std::to_string(Preferences::Instance().LevelUnlock()));
    applyUnlockDisplay();
}

void LevelSelection::applyUnlockDisplay() {
    for (size_t k = 0; k < levels.size(); ++k) {
        rc::Button* button = levels[k].get();
        // An unset entry is logged and skipped, so the buttons after it still get their state.
        if (!button) {
            rc::logError("LevelSelection on \"" + object().path() + "\": levels[" + std::to_string(k) +
                         "] is not set");
            continue;
        }
        // Levels count from 1 and entries from 0. This comes before the lock test because a locked
        // button leaves the loop early, and its stars label needs setting too.
        showStars(*button, int(k) + 1);
        const int unlocked = Preferences::Instance().LevelUnlock();
        // With 3 levels unlocked, entries 0 to 2 pass and entry 3, which is level 4, is disabled.
        if (int(k) > unlocked - 1) {
            button->interactable = false;
            continue;
        }
        button->interactable = true;
        // The lock is only hidden, never shown again, which fits a count that UnlockNextLevel only
        // raises.
        if (rc::Object* lock = button->object().find(kLockName)) {
            lock->setActive(false);
        } else {
            rc::logWarning("level button \"" + button->object().path() + "\" has no \"" + kLockName +
                           "\" child");
        }
    }
}

void LevelSelection::showStars(rc::Button& button, int level) {
    rc::Object* holder = button.object().find(kStarsName);
    rc::Text* label = holder ? holder->getComponent<rc::Text>() : nullptr;
    if (!label) return; // a card without a stars label shows none
    const int stars = LevelResult::BestStars(runtime().store(), level);
    holder->setActive(stars > 0);
    label->setText(LevelResult::starsLabel(stars));
}

void LevelSelection::UnlockNextLevel() {
    Preferences& prefs = Preferences::Instance();
    // The setter saves at once. A count of 9 becomes 10, and at 10 nothing is written.
    if (prefs.LevelUnlock() < kLastLevel) prefs.LevelUnlock(prefs.LevelUnlock() + 1);
    applyUnlockDisplay();
}

void LevelSelection::btn_back() {
    setActive(modeSelection, true, *this, "modeSelection");
    setActive(levelSelection, false, *this, "levelSelection");
}

void LevelSelection::btnSelectLevel(int levelNum) {
    // Saved before the panel opens, so the choice is already in Preferences when MissionUI looks
    // up its text.
    Preferences::Instance().Level(levelNum);
    setActive(loadingPanel, true, *this, "loadingPanel");
    if (AdsController* ads = AdsController::Instance.get()) ads->ShowInterstitialAd_Admob();
}

void LevelSelection::Right() {
    // The cast keeps an empty list in range: its last index becomes -1, and the call returns. With
    // three pages the last move starts from index 1.
    if (i >= int(moveObjs.size()) - 1) return;
    // The page in view leaves to the left while its right neighbour comes to 0; Left mirrors this.
    slidePage(i, -kPageOffset);
    slidePage(i + 1, 0.0f);
    ++i;
}

void LevelSelection::Left() {
    if (i < 1) return;
    slidePage(i, kPageOffset);
    slidePage(i - 1, 0.0f);
    --i;
}

void LevelSelection::slidePage(int index, float x) {
    // The range is checked on the signed index, before the cast to size_t could turn a negative
    // one into a huge position.
    rc::Object* page = index >= 0 && index < int(moveObjs.size()) ? moveObjs[size_t(index)].get() : nullptr;
    rc::RectTransform* rect = page ? page->getComponent<rc::RectTransform>() : nullptr;
    if (!rect) {
        rc::logError("LevelSelection on \"" + object().path() + "\": page " + std::to_string(index) +
                     (page ? " has no RectTransform" : " is not set"));
        return;
    }
    // The tween runs on after this call returns, so its callbacks hold a handle and not the raw
    // pointer. Once the rectangle is gone, reading gives 0 and writing does nothing.
    rc::Handle<rc::RectTransform> target = rect->handleAs<rc::RectTransform>();
    runtime().tweens().floatTo(
        rect->weak_from_this(),
        [target] {
            rc::RectTransform* r = target.get();
            return r ? r->anchoredPosition.x : 0.0f;
        },
        [target](float value) {
            if (rc::RectTransform* r = target.get()) r->anchoredPosition.x = value;
        },
        x, kPageSeconds);
}

void LevelSelection::describe(rc::TypeBuilder<LevelSelection>& t) {
    t.field("modeSelection", &LevelSelection::modeSelection);
    t.field("levelSelection", &LevelSelection::levelSelection);
    t.field("loadingPanel", &LevelSelection::loadingPanel);
    t.field("levels", &LevelSelection::levels);
    t.field("moveObjs", &LevelSelection::moveObjs);
    t.op("btn_back", &LevelSelection::btn_back);
    t.op("btnSelectLevel", &LevelSelection::btnSelectLevel);
    t.op("Right", &LevelSelection::Right);
    t.op("Left", &LevelSelection::Left);
    t.op("UnlockNextLevel", &LevelSelection::UnlockNextLevel);
}
