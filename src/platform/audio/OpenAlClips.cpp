/*
 * Synthesises the game's sound clips in code, as 16-bit mono samples. Each generator fills a
 * vector of doubles at any convenient level, and finish() scales it to a chosen peak and converts
 * it. One-shots are faded at both ends, while loops are built so that their end runs into their
 * start, and are not faded. Names and aliases are resolved to a generator in generate(). Noise
 * comes from fixed seeds, so a clip has the same samples on each run.
 */
#include "platform/audio/OpenAlClips.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace rc {

namespace {

constexpr double kTau = 2.0 * std::numbers::pi;
constexpr int kRate = OpenAlClips::kSampleRate;

/// Repeatable white noise in -1..1.
class Noise {
  public:
    // Zero is replaced because the shifts and XORs below would keep a zero state at zero for ever.
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // The divisor is half the largest 32-bit value, so 4294967295 maps to 1 and the smallest
        // state, 1, to just above -1.
        return double(state_) / 2147483647.5 - 1.0;
    }

  private:
    uint32_t state_;
};

/// A one-pole low-pass filter (cut-off in Hz).
struct LowPass {
    // y is the last output and carries over between steps, so each signal needs its own filter.
    // With a = 0.25 and a constant input of 1, the output goes 0.25, 0.4375 and on towards 1.
    double a = 0.0, y = 0.0;
    explicit LowPass(double cutoff) : a(1.0 - std::exp(-kTau * cutoff / kRate)) {}
    double step(double x) { return y += a * (x - y); }
};

/// Noise low-passed around a loop of n samples, so its end joins its start.
std::vector<double> loopedNoise(size_t n, double cutoff, uint32_t seed, int passes = 2) {
    Noise noise(seed);
    std::vector<double> raw(n);
    for (auto& v : raw)
        v = noise.next();
    std::vector<double> out(raw);
    for (int p = 0; p < passes; ++p) {
        LowPass lp(cutoff);
        // Warm the filter up with the end of the loop, then filter once round.
        for (size_t i = n - std::min<size_t>(n, kRate / 4); i < n; ++i)
            lp.step(out[i]);
        std::vector<double> next(n);
        for (size_t i = 0; i < n; ++i)
            next[i] = lp.step(out[i]);
        out.swap(next);
    }
    return out;
}

ClipData finish(const std::string& name, std::vector<double> s, bool loop, double peak = 0.8) {
    // The tiny floor avoids dividing by zero, so a silent input stays silent.
    double maxAbs = 1e-9;
    for (double v : s)
        maxAbs = std::max(maxAbs, std::abs(v));
    ClipData c;
    c.name = name;
    c.sampleRate = kRate;
    c.loopable = loop;
    c.samples.resize(s.size());
    // The loudest sample lands on peak: with peak 0.8 it becomes 26214, and one half as loud
    // 13107. A peak above 1 would not fit in 16 bits.
    for (size_t i = 0; i < s.size(); ++i)
        c.samples[i] = int16_t(std::lround(s[i] / maxAbs * peak * 32767.0));
    return c;
}

/// A short fade at both ends of a one-shot so it does not click.
void fadeEnds(std::vector<double>& s, double seconds = 0.004) {
    // Limited to half the clip so that the two fades do not overlap. If n is 0 the loop does not
    // run, so there is no division by zero.
    const size_t n = std::min(s.size() / 2, size_t(seconds * kRate));
    for (size_t i = 0; i < n; ++i) {
        const double g = double(i) / double(n);
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
}

// Twelve equal steps to the octave: 0 gives 440 Hz, 12 gives 880 Hz and -9 about 261.6 Hz.
double noteHz(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

/// A bell-like note starting at `start` seconds.
void bell(std::vector<double>& s, double start, double hz, double decay, double gain) {
    const size_t first = size_t(start * kRate);
    // After ten decay times the level is about 0.00005, so the rest is not computed. A note that
    // would run past the end of s is cut there.
    const size_t last = std::min(s.size(), first + size_t(decay * 10.0 * kRate));
    for (size_t i = first; i < last; ++i) {
        const double t = double(i - first) / kRate;
        // The 5 ms rise avoids a click at the start of the note.
        const double env = std::exp(-t / decay) * std::min(1.0, t / 0.005);
        s[i] +=
            gain * env *
            (std::sin(kTau * hz * t) + 0.35 * std::sin(kTau * 2.0 * hz * t) * std::exp(-t / (decay * 0.5)) +
             0.12 * std::sin(kTau * 3.01 * hz * t) * std::exp(-t / (decay * 0.3)));
    }
}

ClipData engine() {
    // 1 s loop: every partial has a whole number of cycles per second.
    const size_t n = kRate;
    auto rumble = loopedNoise(n, 180.0, 7u);
    std::vector<double> s(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        // A squared sine peaks twice per cycle, so 12 Hz gives 24 pulses a second, between 0.7 and
        // 1. That is a whole number per loop, as the seam requires.
        const double firing = 0.7 + 0.3 * std::pow(std::sin(kTau * 12.0 * t), 2.0);
        const double tone = 0.55 * std::sin(kTau * 48.0 * t) + 0.35 * std::sin(kTau * 96.0 * t + 0.6) +
                            0.18 * std::sin(kTau * 144.0 * t + 1.1) + 0.12 * std::sin(kTau * 24.0 * t) +
                            0.06 * std::sin(kTau * 240.0 * t);
        s[i] = firing * tone + 0.5 * rumble[i] * firing;
    }
    return finish("engine", s, true, 0.7);
}

ClipData click() {
    std::vector<double> s(size_t(0.06 * kRate));
    Noise noise(3u);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        s[i] = std::exp(-t / 0.008) * std::sin(kTau * 1800.0 * t) + 0.5 * std::exp(-t / 0.002) * noise.next();
    }
    // The noise burst decays in 2 ms, so the default 4 ms fade would swallow most of it.
    fadeEnds(s, 0.001);
    return finish("click", s, false, 0.6);
}

// Layers five bursts of filtered noise, each starting later, over a low thump. All bursts draw
// from one noise generator, so they differ from each other, and changing one changes those after
// it.
ClipData stoneBreak() {
    std::vector<double> s(size_t(0.45 * kRate));
    Noise noise(11u);
    const double grains[] = {0.0, 0.035, 0.08, 0.14, 0.21};
    for (double g : grains) {
        // Later bursts are brighter: the cut-off goes from 1400 Hz at 0 s to 2450 Hz at 0.21 s. hp
        // is a low-pass too; subtracting its output below removes the lows and leaves a band.
        LowPass lp(1400.0 + 500.0 * g * 10.0), hp(250.0);
        const size_t first = size_t(g * kRate);
        for (size_t i = first; i < s.size(); ++i) {
            const double t = double(i - first) / kRate;
            const double x = noise.next();
            const double band = lp.step(x) - hp.step(x);
            // Later bursts are also quieter: the factor falls from 1 at 0 s to 0.475 at 0.21 s. A
            // start time beyond 0.4 s would turn it negative.
            s[i] += band * std::exp(-t / (0.035 + 0.02 * g)) * (1.0 - g * 2.5);
        }
    }
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        s[i] += 0.8 * std::exp(-t / 0.06) * std::sin(kTau * 85.0 * t);
    }
    fadeEnds(s);
    return finish("stoneBreak", s, false, 0.8);
}

ClipData jingle() {
    std::vector<double> s(size_t(1.6 * kRate));
    // C5 E5 G5 C6, then the chord rings.
    const int notes[] = {3, 7, 10, 15};
    for (int k = 0; k < 4; ++k)
        bell(s, 0.13 * k, noteHz(notes[k]), k == 3 ? 0.6 : 0.25, k == 3 ? 1.0 : 0.8);
    for (int semis : {3, 7, 10})
        bell(s, 0.52, noteHz(semis), 0.5, 0.35);
    fadeEnds(s);
    return finish("jingle", s, false, 0.8);
}

ClipData failure() {
    std::vector<double> s(size_t(1.4 * kRate));
    // Four falling notes; the last one sags and wobbles.
    const int notes[] = {-2, -3, -4, -5};
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        // Each note lasts 0.28 s, and the last takes all the remaining time. At 0.7 s, k is 2 and
        // local is 0.14 s.
        const int k = std::min(3, int(t / 0.28));
        const double local = t - 0.28 * k;
        double hz = noteHz(notes[k] - 12);
        // The last note drops by 6% in its first half second, with a 1% wobble six times a second.
        if (k == 3) hz *= 1.0 - 0.06 * std::min(1.0, local / 0.5) + 0.01 * std::sin(kTau * 6.0 * local);
        // Adding up the phase sample by sample keeps the wave continuous while hz changes;
        // sin(kTau * hz * t) would jump at each change.
        phase += kTau * hz / kRate;
        const double env =
            std::min(1.0, local / 0.02) * (k == 3 ? std::exp(-local / 0.45) : std::exp(-local / 0.2));
        s[i] = env * (std::sin(phase) + 0.3 * std::sin(3.0 * phase) + 0.12 * std::sin(5.0 * phase));
    }
    fadeEnds(s);
    return finish("failure", s, false, 0.7);
}

ClipData siren() {
    // f(t) = 750 + 250 sin(2πt/2): over the 2 s loop the phase grows by exactly 1500 cycles.
    const size_t n = size_t(2 * kRate);
    std::vector<double> s(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        // This is the integral of f(t), chosen to be 0 at t = 0. The pitch moves between 500 and
        // 1000 Hz, and the third harmonic also closes the loop, with 4500 cycles.
        const double cycles = 750.0 * t - 250.0 * (2.0 / kTau) * (std::cos(kTau * t / 2.0) - 1.0);
        const double ph = kTau * cycles;
        s[i] = std::sin(ph) + 0.25 * std::sin(3.0 * ph);
    }
    return finish("siren", s, true, 0.55);
}

ClipData water() {
    const size_t n = size_t(3 * kRate);
    auto low = loopedNoise(n, 500.0, 21u);
    // A seed of its own keeps this noise independent of the low band, and a single pass leaves it
    // brighter.
    auto high = loopedNoise(n, 2500.0, 22u, 1);
    std::vector<double> s(n);
    for (size_t i = 0; i < n; ++i) {
        // The swell makes one and two full cycles in 3 s, so it joins at the seam like the noise.
        // The mix comes to 0.7 of low plus 0.3 of high.
        const double t = double(i) / kRate;
        const double swell =
            0.75 + 0.15 * std::sin(kTau * t / 3.0) + 0.1 * std::sin(kTau * 2.0 * t / 3.0 + 1.0);
        s[i] = swell * (low[i] + 0.3 * (high[i] - low[i]));
    }
    return finish("water", s, true, 0.5);
}

ClipData music() {
    // 16 s at 120 beats a minute: C, G, A minor, F — two bars each, twice.
    const size_t n = size_t(16 * kRate);
    // Room for notes that ring past the end. The last one starts at 15.75 s and rings for 1.8 s,
    // to 17.55 s, which fits in the 18 s buffer.
    const size_t tail = size_t(2 * kRate);
    std::vector<double> s(n + tail, 0.0);
    const int roots[] = {-9, -2, 0, -4}; // C4, G4, A4, F4 relative to A4
    const bool minor[] = {false, false, true, false};
    for (int bar = 0; bar < 8; ++bar) {
        // Integer division holds each chord for two bars: bar 5 gives 2, A minor, and bar 6 gives
        // 3, F.
        const int chord = (bar / 2) % 4;
        const int root = roots[chord];
        const int third = minor[chord] ? 3 : 4;
        const double barStart = bar * 2.0;
        // Bass on every beat.
        for (int beat = 0; beat < 4; ++beat) {
            const double start = barStart + beat * 0.5;
            // Two octaves below the root, with a fifth above that on the second and fourth beats.
            const double hz = noteHz(root - 24 + (beat % 2 ? 7 : 0));
            const size_t first = size_t(start * kRate), last = size_t((start + 0.45) * kRate);
            for (size_t i = first; i < last; ++i) {
                const double t = double(i - first) / kRate;
                // The bass is cut after 0.45 s, so its last 10 ms ramp down to avoid a click. It
                // also ends before the loop does and needs no tail.
                const double release = std::min(1.0, double(last - i) / (0.01 * kRate));
                s[i] +=
                    0.45 * std::exp(-t / 0.25) * std::min(1.0, t / 0.01) * release * std::sin(kTau * hz * t);
            }
        }
        // Arpeggio in eighths.
        const int arp[] = {0, third, 7, 12, 7, third, 0, 7};
        for (int e = 0; e < 8; ++e)
            bell(s, barStart + e * 0.25, noteHz(root + arp[e]), 0.18, 0.22);
    }
    // Notes ringing past the end carry on at the start, so the loop joins without a seam.
    for (size_t i = 0; i < tail; ++i)
        s[i] += s[n + i];
    // Drops the tail once it has been folded into the start, which brings the loop back to exactly
    // 16 s.
    s.resize(n);
    return finish("music", s, true, 0.5);
}

ClipData drill() {
    // 1 s loop: 20 hammer blows a second on a rotating bit, over a motor's whine
    // whose partials all have a whole number of cycles in the loop.
    const size_t n = kRate;
    auto grit = loopedNoise(n, 3200.0, 31u, 1);
    auto body = loopedNoise(n, 600.0, 32u);
    std::vector<double> s(n);
    const double blowsPerSecond = 20.0;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        // Seconds since the last blow, from 0 to 0.05. At t = 0.12 s this is 0.02 s, and blow has
        // fallen to about 0.036.
        const double sinceBlow = std::fmod(t * blowsPerSecond, 1.0) / blowsPerSecond;
        const double blow = std::exp(-sinceBlow / 0.006);
        const double whine = 0.35 * std::sin(kTau * 170.0 * t) + 0.2 * std::sin(kTau * 340.0 * t + 0.4) +
                             0.1 * std::sin(kTau * 510.0 * t + 0.9);
        // The 120 Hz tone makes six cycles per blow, so each blow starts it at the same phase.
        s[i] = blow * (grit[i] * 2.5 + 0.6 * std::sin(kTau * 120.0 * t)) + 0.5 * body[i] + whine * 0.6;
    }
    return finish("drill", s, true, 0.6);
}

ClipData tick() {
    // A soft typewriter key: a muffled knock and a faint high tap, 40 ms.
    std::vector<double> s(size_t(0.04 * kRate));
    Noise noise(41u);
    // Takes the harshest highs off the noise, so that the tap stays faint beside the knock.
    LowPass soften(2600.0);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        const double knock = std::exp(-t / 0.005) * std::sin(kTau * 800.0 * t);
        const double tap = 0.6 * std::exp(-t / 0.0025) * soften.step(noise.next());
        s[i] = knock + tap + 0.25 * std::exp(-t / 0.004) * std::sin(kTau * 2300.0 * t);
    }
    fadeEnds(s, 0.001);
    return finish("tick", s, false, 0.5);
}

ClipData splash() {
    // 0.7 s: the slap of water on the ground, its wash, and a few drops falling back.
    std::vector<double> s(size_t(0.7 * kRate));
    Noise noise(51u);
    LowPass wash(1800.0), rumble(300.0), hiss(5000.0);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        const double x = noise.next();
        const double attack = std::min(1.0, t / 0.008);
        // Both filters get the same x, so their difference is a band of that noise, roughly 300 to
        // 5000 Hz. Separate noise values would not cancel the lows.
        const double slap = 0.9 * std::exp(-t / 0.05) * (hiss.step(x) - rumble.step(x));
        const double body = 0.7 * std::exp(-t / 0.22) * wash.step(x);
        s[i] = attack * (slap + body);
    }
    // Droplets: short rising chirps.
    const double drops[][2] = {{0.16, 900.0}, {0.23, 1300.0}, {0.31, 1050.0}, {0.42, 1500.0}, {0.5, 1200.0}};
    for (const auto& d : drops) {
        const size_t first = size_t(d[0] * kRate);
        double phase = 0.0;
        for (size_t i = first; i < std::min(s.size(), first + size_t(0.03 * kRate)); ++i) {
            const double t = double(i - first) / kRate;
            // The pitch rises by 75% over the drop's 30 ms, for example from 900 to 1575 Hz. The
            // phase is summed so that the rise is smooth.
            phase += kTau * d[1] * (1.0 + 25.0 * t) / kRate;
            s[i] += 0.35 * std::exp(-t / 0.008) * std::min(1.0, t / 0.001) * std::sin(phase);
        }
    }
    fadeEnds(s);
    return finish("splash", s, false, 0.75);
}

} // namespace

// The clips that OpenAlBackend uploads at start. A name added here also needs a branch in
// generate(), or it yields a clip without samples.
const std::vector<std::string>& OpenAlClips::names() {
    static const std::vector<std::string> kNames = {"engine",  "click", "stoneBreak", "jingle",
                                                    "failure", "siren", "water",      "music",
                                                    "drill",   "tick",  "splash"};
    return kNames;
}

// Each target must be a name from names(): resolve() does not follow an alias to another alias,
// and the backend looks up the target's buffer directly.
const std::vector<std::pair<std::string, std::string>>& OpenAlClips::aliases() {
    static const std::vector<std::pair<std::string, std::string>> kAliases = {
        {"engineHum", "engine"},     {"buttonClick", "click"},     {"complete", "jingle"},
        {"levelComplete", "jingle"}, {"fail", "failure"},          {"gameOver", "failure"},
        {"waterFlow", "water"},      {"backgroundMusic", "music"}, {"bgMusic", "music"},
        {"game_music", "music"},     {"menu_music", "music"},      {"level_complete", "jingle"},
        {"level_failed", "failure"}, {"type_click", "tick"},       {"waterSplash", "splash"}};
    return kAliases;
}

// Matching is exact, including case, and real names are tried before aliases: "gameOver" gives
// "failure". An empty result means unknown, which scene loading reports as an error.
std::string OpenAlClips::resolve(const std::string& name) {
    for (auto& n : names())
        if (n == name) return n;
    for (auto& [alias, target] : aliases())
        if (alias == name) return target;
    return "";
}

// A clip made from an alias carries the real name, so "fail" returns one named "failure".
ClipData OpenAlClips::generate(const std::string& nameOrAlias) {
    const std::string name = resolve(nameOrAlias);
    if (name == "engine") return engine();
    if (name == "click") return click();
    if (name == "stoneBreak") return stoneBreak();
    if (name == "jingle") return jingle();
    if (name == "failure") return failure();
    if (name == "siren") return siren();
    if (name == "water") return water();
    if (name == "music") return music();
    if (name == "drill") return drill();
    if (name == "tick") return tick();
    if (name == "splash") return splash();
    // An unknown name is not an error here: the result carries the name as it was asked for and no
    // generated sound.
    ClipData none;
    none.name = nameOrAlias;
    return none;
}

} // namespace rc
