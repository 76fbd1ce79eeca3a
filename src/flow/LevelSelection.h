// LevelSelection: the level selection panel.
//
// When it first runs it sets the time scale to 1, logs `LevelUnlock` and shows
// which levels can be chosen: the first `LevelUnlock` buttons of `levels` are
// enabled with their "Lock" child hidden; the others are disabled (the lock stays
// as authored). A level button saves `Level` and opens the loading panel.
// A button's child named "Stars" (a Text) shows the best stars kept for its level
// (LevelResult) and is hidden while the level was never completed.
//
// `UnlockNextLevel()` (the reward of the panel's rewarded-ad counter) raises
// `LevelUnlock` by one, up to the last level, saves it and shows the buttons anew.
//
// Paging: the pages in `moveObjs` lie side by side, 3000 canvas units apart; the
// one at index `i` is in view. `Right`/`Left` slide the page in view and its
// neighbour by tweening their anchored x over 1 s, and change `i` at once, so a
// second tap during the slide moves the next pair. Taps past either end do nothing.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/ui/Widgets.h"

#include <vector>

namespace rc {
class Object;
template <class T> class TypeBuilder;
} // namespace rc

class LevelSelection : public rc::Component {
  public:
    static constexpr float kPageOffset = 3000.0f; ///< canvas units between pages
    static constexpr float kPageSeconds = 1.0f;
    static constexpr const char* kLockName = "Lock";
    static constexpr const char* kStarsName = "Stars";
    static constexpr int kLastLevel = 10;

    rc::Handle<rc::Object> modeSelection;
    rc::Handle<rc::Object> levelSelection;
    rc::Handle<rc::Object> loadingPanel;
    std::vector<rc::Handle<rc::Button>> levels;
    std::vector<rc::Handle<rc::Object>> moveObjs;
    int i = 0; ///< page in view; 0 whenever the panel is created

    void onCreate() override;
    void onFirstRun() override;

    void btn_back();
    void btnSelectLevel(int levelNum);
    void Right();
    void Left();
    void UnlockNextLevel();

    static void describe(rc::TypeBuilder<LevelSelection>& t);

  private:
    void applyUnlockDisplay();
    /// Shows the best stars of `level` on its button's "Stars" label.
    void showStars(rc::Button& button, int level);
    /// Tweens the anchored x of page `index` to `x` (logged and skipped when it has no rectangle).
    void slidePage(int index, float x);
};
