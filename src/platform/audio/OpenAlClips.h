/// OpenAlClips: the game's sound clips, made by code (no sound files).
///
/// Clips, by name (the names AudioSource `clip` fields use), and their aliases:
///   "engine"      1 s loop, a diesel hum; the game pitches it by speed ("engineHum")
///   "click"       60 ms button click ("buttonClick")
///   "stoneBreak"  0.45 s crunch of breaking stone
///   "jingle"      1.6 s completion jingle ("complete", "levelComplete", "level_complete")
///   "failure"     1.4 s falling "failed" tune ("fail", "gameOver", "level_failed")
///   "siren"       2 s loop, a wailing warning siren
///   "water"       3 s loop, running water ("waterFlow")
///   "music"       16 s loop of light background music ("backgroundMusic", "bgMusic",
///                 "game_music", "menu_music")
///   "drill"       1 s loop, a hammering rock drill
///   "tick"        40 ms soft typewriter key ("type_click")
///   "splash"      0.7 s splash of water on the ground ("waterSplash")
/// Loops start and end on the same waveform, so they repeat without a click.
/// Samples are 16-bit mono; the same name always gives the same samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rc {

struct ClipData {
    std::string name;
    int sampleRate = 44100;
    bool loopable = false;
    std::vector<int16_t> samples;

    float seconds() const { return sampleRate > 0 ? float(samples.size()) / float(sampleRate) : 0.0f; }
};

class OpenAlClips {
  public:
    /// The clip names (not the aliases), in the order above.
    static const std::vector<std::string>& names();
    /// Every alias with the name it stands for.
    static const std::vector<std::pair<std::string, std::string>>& aliases();
    /// The clip name a name or alias stands for ("" when it is neither).
    static std::string resolve(const std::string& nameOrAlias);
    /// The samples of a clip (empty samples for an unknown name).
    static ClipData generate(const std::string& nameOrAlias);
    static constexpr int kSampleRate = 44100;
};

} // namespace rc
