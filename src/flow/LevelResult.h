// LevelResult: the completion panel's result: the level's time against its par
// time, as stars, and the best result of each level, kept in the store.
//
// - `Record(level, seconds)`: three stars within the level's par time
//   (`parSeconds`, entry level - 1), two within one and a half times it, one
//   otherwise. The best stars and the best time of the level are kept in the
//   store (PrefKeys::kLevelStarsPrefix / kLevelBestPrefix followed by the
//   level number) and persisted; the labels show the stars, the time against
//   the par, and the best time (or that this one is the best).
// - `BestStars(store, level)`: the stars kept for a level, 0 when it was never
//   completed (the level selection marks its cards with them).
// A level without a par entry is logged as an error and counts as one star.
//
// Scene contract (fields): "parSeconds" (array of floats, game seconds, one per
// level), "starsText", "timeText", "bestText" (Text, each optional).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <string>
#include <vector>

namespace rc {
class PreferenceStore;
class Text;
template <class T> class TypeBuilder;
} // namespace rc

class LevelResult : public rc::Component {
  public:
    static constexpr int kMaxStars = 3;
    static constexpr double kTwoStarFactor = 1.5; ///< two stars within this many par times

    std::vector<float> parSeconds;
    rc::Handle<rc::Text> starsText;
    rc::Handle<rc::Text> timeText;
    rc::Handle<rc::Text> bestText;
    int stars = 0; ///< the stars of the last result recorded

    void Record(int level, double seconds);

    /// Stars for `seconds` against `par` (a par of 0 or less gives one star).
    static int starsFor(double seconds, double par);
    /// "★ ★ ☆" for two of three stars.
    static std::string starsLabel(int stars);
    /// Minutes and seconds, "1:05" (whole seconds, rounded up).
    static std::string clockText(double seconds);
    static std::string starsKey(int level);
    static std::string bestKey(int level);
    static int BestStars(const rc::PreferenceStore& store, int level);

    static void describe(rc::TypeBuilder<LevelResult>& t);
};
