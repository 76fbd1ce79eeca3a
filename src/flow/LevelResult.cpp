/*
 * Rates a finished level against its par time, keeps the best stars and best time per level in the
 * preference store, and fills the result labels. Record does the whole job in one call, using the
 * static helpers for rating, store keys and text. Stars and time are kept independently, and each
 * is replaced only by a better value.
 */
#include "flow/LevelResult.h"

#include "flow/Preferences.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/PreferenceStore.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// The labels are optional, so an unset one is skipped without a log.
void show(const rc::Handle<rc::Text>& label, const std::string& text) {
    if (rc::Text* t = label.get()) t->setText(text);
}
} // namespace

int LevelResult::starsFor(double seconds, double par) {
    // A level without a usable par time still earns one star for being finished.
    if (par <= 0.0) return 1;
    // Both limits are inclusive: with a par of 60, exactly 60 s still earns full stars.
    if (seconds <= par) return kMaxStars;
    if (seconds <= par * kTwoStarFactor) return 2;
    return 1;
}

std::string LevelResult::starsLabel(int count) {
    std::string out;
    for (int i = 0; i < kMaxStars; ++i) {
        if (i > 0) out += ' ';
        // A count of 2 gives two filled stars and one hollow one when the maximum is 3.
        out += i < count ? "\u2605" : "\u2606";
    }
    return out;
}

std::string LevelResult::clockText(double seconds) {
    // Rounded up, so 60.3 s against a par of 60 reads 1:01 and not as a par that was met. The
    // small subtraction keeps rounding noise just above a whole second from adding one, and
    // negative times show as 0:00.
    const long whole = std::max(0L, static_cast<long>(std::ceil(seconds - 1e-6)));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld:%02ld", whole / 60, whole % 60);
    return buf;
}

std::string LevelResult::starsKey(int level) {
    return PrefKeys::kLevelStarsPrefix + std::to_string(level);
}
std::string LevelResult::bestKey(int level) {
    return PrefKeys::kLevelBestPrefix + std::to_string(level);
}

int LevelResult::BestStars(const rc::PreferenceStore& store, int level) {
    // A level never finished reads as 0, and a stored value outside the range is clamped to it.
    return std::clamp(store.getInt(starsKey(level), 0), 0, kMaxStars);
}

void LevelResult::Record(int level, double seconds) {
    double par = 0.0;
    if (level >= 1 && level <= static_cast<int>(parSeconds.size())) {
        par = parSeconds[size_t(level - 1)];
    } else {
        rc::logError("LevelResult on " + object().path() + ": no par time for level " +
                     std::to_string(level) + " (\"parSeconds\" has " + std::to_string(parSeconds.size()) +
                     ")");
    }
    stars = starsFor(seconds, par);
    rc::PreferenceStore& store = runtime().store();
    // Read before anything is written, since the write below would make every run look like a
    // repeat. The 0 default for best is never compared, because first already decides that case.
    const bool first = !store.hasKey(bestKey(level));
    const double best = store.getFloat(bestKey(level), 0.0f);
    const bool newBest = first || seconds < best;
    if (stars > BestStars(store, level)) store.setInt(starsKey(level), stars);
    if (newBest) store.setFloat(bestKey(level), static_cast<float>(seconds));
    store.save();

    show(starsText, starsLabel(stars));
    show(timeText, "TIME " + clockText(seconds) + "   PAR " + clockText(par));
    // With a stored best of 50 s, a run of 45 s shows the new-best text, while 55 s or an equal 50
    // s shows BEST 0:50.
    show(bestText, newBest ? (first ? "FIRST CLEAR" : "NEW BEST TIME!") : "BEST " + clockText(best));
}

void LevelResult::describe(rc::TypeBuilder<LevelResult>& t) {
    t.field("parSeconds", &LevelResult::parSeconds);
    t.field("starsText", &LevelResult::starsText);
    t.field("timeText", &LevelResult::timeText);
    t.field("bestText", &LevelResult::bestText);
    t.field("stars", &LevelResult::stars);
}
