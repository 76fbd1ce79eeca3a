/// Audio: sound sources, the scene's listener, the global pause, and the
/// backend that makes them heard.
///
/// `AudioSource` is a component with a clip name, volume (0..1), pitch, loop and
/// play-on-awake flags. `play()` starts the clip from its beginning; `stop()`
/// ends it; `isPlaying()` is true from `play()` until the clip ends (non-looping)
/// or `stop()`. Sound runs in real time: the time scale does not slow it.
/// A source falls silent when it is disabled or its object goes inactive; one
/// with `playOnAwake` starts again from the beginning each time it is enabled
/// (so a looping sound on an object that is switched on and off plays exactly
/// while the object is on).
///
/// What is heard is `volume × gain`: `volume` is the level the scene or the
/// player's settings give the source, `gain` (0..1, not a scene field) is for
/// code that shapes the sound as it plays (an engine's revs), so the two never
/// overwrite each other.
///
/// `AudioSystem` (a RuntimeSystem, one per runtime: `AudioSystem::of(runtime)`)
/// keeps the global pause (`setPaused`: every source is held, `isPlaying` stays
/// true) and the clip library (clip name → length in seconds; unknown clips last
/// 1 s). Its backend does the hearing: the silent backend (default, headless)
/// only keeps time; the desktop installs an OpenAL backend.
///
/// A `play()` that reaches a source whose object is going live in the same
/// activation pass, before the source itself was created, plays when it is.
///
/// `AudioListener` marks the scene's ear; while no listener is enabled, nothing
/// is heard (sources still keep time).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Runtime.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rc {

template <class T> class TypeBuilder;
class AudioSource;

/// What a backend is asked to do. Voices are identified by their source.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual void play(const AudioSource& source) = 0;
    virtual void stop(const AudioSource& source) = 0;
    /// Called every frame for each playing source (volume, pitch, pause may change).
    virtual void update(const AudioSource& source, float effectiveVolume, bool paused) = 0;
    virtual void forget(const AudioSource& source) = 0;
};

class AudioSystem : public RuntimeSystem {
  public:
    explicit AudioSystem(Runtime& runtime);
    ~AudioSystem() override;

    /// The audio system of a runtime (a runtime service, made on first use).
    static AudioSystem& of(Runtime& runtime);

    bool paused() const { return paused_; }
    void setPaused(bool paused);

    void setClipLength(const std::string& clip, float seconds) { clipLengths_[clip] = seconds; }
    float clipLength(const std::string& clip) const;

    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend* backend() const { return backend_.get(); }

    /// True when an enabled listener is on an active object.
    bool listening() const;

    void endFrame() override;

    // --- used by sources and listeners
    void add(AudioSource& s);
    void remove(AudioSource& s);
    void addListener(class AudioListener& l);
    void removeListener(AudioListener& l);
    Runtime& runtime() const { return runtime_; }
    const std::vector<AudioSource*>& sources() const { return sources_; }

  private:
    Runtime& runtime_;
    bool paused_ = false;
    std::map<std::string, float> clipLengths_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
};

class AudioSource : public Component {
  public:
    std::string clip;
    float volume = 1.0f; ///< 0..1
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = false; ///< plays each time it is enabled (first at creation)
    bool mute = false;
    float gain = 1.0f; ///< 0..1, on top of `volume`; set by code, not by scene files

    void play();
    void stop();
    bool isPlaying() const;
    /// Real seconds since the clip started (within the clip for loops).
    float playbackTime() const;
    void setVolume(float v);
    void setGain(float g);
    /// What the listener should hear: volume × gain, 0 when muted.
    float audibleVolume() const;

    void onCreate() override;
    void onEnable() override;
    void onDestroy() override;
    void onDisable() override;

    static void describe(TypeBuilder<AudioSource>& t);

  private:
    friend class AudioSystem;
    void advance(float realSeconds, bool paused);
    AudioSystem* system_ = nullptr;
    bool playing_ = false;
    bool playPending_ = false; // play() before this source was created in the same activation
    double elapsed_ = 0.0;
};

class AudioListener : public Component {
  public:
    void onCreate() override;
    void onDestroy() override;
    static void describe(TypeBuilder<AudioListener>& t);

  private:
    AudioSystem* system_ = nullptr;
};

/// Registers "AudioSource", "AudioListener" and "AnimationSound" (AnimationSound.h).
void registerAudioTypes(TypeRegistry& registry);

} // namespace rc
