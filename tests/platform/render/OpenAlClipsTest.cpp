/*
 * Checks the sounds that are generated in code rather than loaded from files. One test gathers the
 * clip names used in the JSON content and requires each to resolve; the others generate clips and
 * measure their samples for length, loudness, clean ends and rough pitch. The limits are loose on
 * purpose where only the character of a sound matters, so a clip can be retuned within them. Names
 * go through resolve, which maps aliases to real clips and gives an empty string for unknown ones.
 */
#include "platform/audio/OpenAlClips.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

using namespace rc;

namespace {

// Root mean square over [from, to), scaled so that full 16-bit range is 1: samples of 16384 and
// -16384 give 0.5. An empty range gives 0, as the divisor is kept at 1 or more.
double rms(const std::vector<int16_t>& s, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += double(s[i]) * double(s[i]);
    return std::sqrt(sum / double(std::max<size_t>(1, to - from))) / 32768.0;
}

// Largest jump between neighbouring samples, used as the yardstick for a loop's seam. Fewer than
// two samples give 0.
int maxStep(const std::vector<int16_t>& s) {
    int m = 0;
    for (size_t i = 1; i < s.size(); ++i)
        m = std::max(m, std::abs(int(s[i]) - int(s[i - 1])));
    return m;
}

/// Every string under a "clip" key, anywhere in a JSON document.
void collectClips(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "clip" && it.value().is_string()) out.insert(it.value().get<std::string>());
            // The value is searched whether or not its key was "clip", so names nested deeper are
            // found too; a plain string or number ends the descent.
            collectClips(it.value(), out);
        }
    } else if (j.is_array()) {
        for (const auto& v : j)
            collectClips(v, out);
    }
}

} // namespace

TEST(OpenAlClips, EveryClipNamedInTheContentIsOneTheLibraryMakes) {
    namespace fs = std::filesystem;
    std::set<std::string> clips;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(RC_SOURCE_DIR) / "content")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        // With exceptions switched off, a malformed file gives a discarded value, and the next
        // line can then name the file.
        const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << entry.path();
        collectClips(doc, clips);
        ++files;
    }
    // Without these minimum counts the test would pass on an empty or misplaced content folder,
    // since the loop below would check nothing.
    EXPECT_GT(files, 10);
    EXPECT_GE(clips.size(), 8u) << "the scenes and pieces name their sounds under \"clip\"";
    for (const std::string& clip : clips) {
        EXPECT_NE(OpenAlClips::resolve(clip), "") << "\"" << clip << "\" would play silently";
    }
}

TEST(OpenAlClips, EveryClipIsAudibleAndOfItsLength) {
    struct Case {
        const char* name;
        float minSeconds, maxSeconds;
        bool loop;
    };
    // Equal minimum and maximum pin a length to within 0.0001 s, about four samples at 44100 Hz;
    // one-shots get a range instead.
    const Case cases[] = {
        {"engine", 1.0f, 1.0f, true},  {"click", 0.02f, 0.1f, false},  {"stoneBreak", 0.2f, 0.6f, false},
        {"jingle", 1.0f, 2.0f, false}, {"failure", 1.0f, 2.0f, false}, {"siren", 2.0f, 2.0f, true},
        {"water", 3.0f, 3.0f, true},   {"music", 16.0f, 16.0f, true},  {"drill", 1.0f, 1.0f, true},
        {"tick", 0.02f, 0.06f, false}, {"splash", 0.4f, 1.0f, false}};
    // Matching the count makes a newly added clip fail here until it gets a row of its own.
    ASSERT_EQ(OpenAlClips::names().size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClipData d = OpenAlClips::generate(c.name);
        EXPECT_EQ(d.name, c.name);
        EXPECT_EQ(d.sampleRate, 44100);
        EXPECT_EQ(d.loopable, c.loop);
        EXPECT_GE(d.seconds(), c.minSeconds - 1e-4f);
        EXPECT_LE(d.seconds(), c.maxSeconds + 1e-4f);
        EXPECT_GT(rms(d.samples, 0, d.samples.size()), 0.05);
        int peak = 0;
        for (int16_t v : d.samples)
            peak = std::max(peak, std::abs(int(v)));
        EXPECT_GT(peak, 14000);
        // 27000 of 32768 is about 82% of full scale.
        EXPECT_LT(peak, 27000) << "headroom for mixing";
    }
}

TEST(OpenAlClips, LoopsJoinWithoutAClickAndOneShotsFadeAtTheirEnds) {
    for (const std::string& name : OpenAlClips::names()) {
        SCOPED_TRACE(name);
        const ClipData d = OpenAlClips::generate(name);
        ASSERT_GT(d.samples.size(), 100u);
        const int seam = std::abs(int(d.samples.back()) - int(d.samples.front()));
        if (d.loopable) {
            // When a clip loops, its last sample is followed by its first. That jump counts as
            // inaudible if the clip already contains one at least as large.
            EXPECT_LE(seam, maxStep(d.samples)) << "the jump from end to start is larger than any inside";
        } else {
            // A one-shot starts from and returns to silence, so its ends must stay under 200 of
            // 32768, about 0.6% of full scale.
            EXPECT_LT(std::abs(int(d.samples.front())), 200);
            EXPECT_LT(std::abs(int(d.samples.back())), 200);
        }
    }
}

TEST(OpenAlClips, EngineHumIsLowAndTheSirenWails) {
    // Zero crossings per second tell the pitch roughly.
    auto crossingsPerSecond = [](const ClipData& d, size_t from, size_t to) {
        int n = 0;
        for (size_t i = from + 1; i < to; ++i)
            n += (d.samples[i - 1] < 0) != (d.samples[i] < 0);
        // A cycle crosses zero twice, hence the division by 2: 80 crossings in 4410 samples (0.1
        // s) are 40 cycles, or 400 per second.
        return double(n) / 2.0 / (double(to - from) / d.sampleRate);
    };
    const ClipData engine = OpenAlClips::generate("engine");
    EXPECT_LT(crossingsPerSecond(engine, 0, engine.samples.size()), 400.0);
    const ClipData siren = OpenAlClips::generate("siren");
    // The siren rises in its first half second and falls in its second second.
    const double low = crossingsPerSecond(siren, 0, 4410);
    // A window of 0.1 s centred on the half-second mark, as long as the one at the start, so the
    // two rates compare fairly.
    const double high = crossingsPerSecond(siren, 22050 - 2205, 22050 + 2205);
    EXPECT_GT(high, low * 1.2);
}

TEST(OpenAlClips, AliasesAndUnknownNames) {
    EXPECT_EQ(OpenAlClips::resolve("gameOver"), "failure");
    EXPECT_EQ(OpenAlClips::resolve("levelComplete"), "jingle");
    EXPECT_EQ(OpenAlClips::resolve("engine"), "engine");
    // Lookup is case-sensitive, so a wrongly capitalised name counts as unknown.
    EXPECT_EQ(OpenAlClips::resolve("Engine"), "");
    EXPECT_TRUE(OpenAlClips::generate("nothing").samples.empty());
    // generate follows aliases itself; callers need not resolve first.
    EXPECT_EQ(OpenAlClips::generate("buttonClick").samples, OpenAlClips::generate("click").samples);
}
