/*
 * Joins journal entries with single spaces and counts whole-entry matches, so "A.create" does not
 * count "AA.create"; an empty journal gives "" and 0.
 */
#include "support/Recorder.h"

namespace rc::test {

std::string Journal::joined() const {
    std::string s;
    for (auto& e : entries) {
        if (!s.empty()) s += " ";
        s += e;
    }
    return s;
}

int Journal::count(const std::string& entry) const {
    int n = 0;
    for (auto& e : entries)
        if (e == entry) ++n;
    return n;
}

} // namespace rc::test
