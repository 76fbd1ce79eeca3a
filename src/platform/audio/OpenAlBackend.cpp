/*
 * Plays the sources of an AudioSystem through OpenAL. Opening the device generates the built-in
 * clips and uploads each to a buffer, with aliases sharing the buffer of their target. A source
 * gets one voice, an OpenAL source, at its first play() and keeps it until forget(). A voice is
 * silenced by pausing for two separate reasons, the game's pause and the app being in the
 * background, and it resumes only when neither holds. The voice map is keyed by source address, so
 * forget() must be called before a source is destroyed.
 */
#include "platform/audio/OpenAlBackend.h"

#include "platform/audio/OpenAlClips.h"
#include "platform/core/Log.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>

namespace rc {

OpenAlBackend::OpenAlBackend(Runtime& runtime, const OpenAlSettings& settings)
    : runtime_(runtime), settings_(settings) {}

std::unique_ptr<OpenAlBackend> OpenAlBackend::create(Runtime& runtime, const OpenAlSettings& settings) {
    // Owning the object before open() means that a failed start is cleaned up by the destructor,
    // which copes with a backend that has no context.
    std::unique_ptr<OpenAlBackend> b(new OpenAlBackend(runtime, settings));
    if (!b->open()) return nullptr;
    return b;
}

// Returns a pointer that the AudioSystem owns; it is valid until another backend is set. On
// failure it returns null and leaves the current backend in place.
OpenAlBackend* OpenAlBackend::install(Runtime& runtime, const OpenAlSettings& settings) {
    auto backend = create(runtime, settings);
    if (!backend) return nullptr;
    AudioSystem& audio = AudioSystem::of(runtime);
    // Clip lengths follow the generated samples exactly.
    for (auto& [name, seconds] : backend->clipSeconds_)
        audio.setClipLength(name, seconds);
    OpenAlBackend* raw = backend.get();
    audio.setBackend(std::move(backend));
    return raw;
}

bool OpenAlBackend::open() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        logWarning("No sound device could be opened; the game plays without sound");
        return false;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        // Both handles are released here because device_ and context_ are still unset, and the
        // destructor returns early without a context.
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        logWarning("The sound device has no usable OpenAL context; the game plays without sound");
        return false;
    }
    device_ = device;
    context_ = context;
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    deviceName_ = name ? name : "";
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    alListenerf(AL_GAIN, 1.0f);
    for (const std::string& clip : OpenAlClips::names()) {
        const ClipData data = OpenAlClips::generate(clip);
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        // OpenAL copies the samples, so data may go out of scope afterwards. The size is in bytes:
        // 1000 samples are passed as 2000.
        alBufferData(buffer, AL_FORMAT_MONO16, data.samples.data(),
                     ALsizei(data.samples.size() * sizeof(int16_t)), data.sampleRate);
        buffers_[clip] = buffer;
        clipSeconds_[clip] = data.seconds();
    }
    for (auto& [alias, target] : OpenAlClips::aliases()) {
        // Runs after the clips are uploaded, since operator[] would insert a buffer id of 0 for a
        // target that is not there yet.
        buffers_[alias] = buffers_[target];
        clipSeconds_[alias] = clipSeconds_[target];
    }
    if (alGetError() != AL_NO_ERROR) logWarning("OpenAL reported an error while uploading the sound clips");
    appListener_ = runtime_.addAppStateListener([this](bool background) { onAppState(background); });
    // The listener reports changes, so the state at start has to be read once.
    background_ = runtime_.appInBackground();
    return true;
}

OpenAlBackend::~OpenAlBackend() {
    // The callback captures this, so it is removed before anything it uses is torn down.
    if (appListener_) runtime_.removeAppStateListener(appListener_);
    if (!context_) return;
    alcMakeContextCurrent(static_cast<ALCcontext*>(context_));
    // Voices go before buffers, because OpenAL refuses to delete a buffer that is still attached
    // to a source.
    for (auto& [source, voice] : voices_) {
        alSourceStop(voice);
        alDeleteSources(1, &voice);
    }
    voices_.clear();
    // Aliases repeat buffer ids, and the set makes sure each buffer is deleted once.
    std::set<unsigned> unique;
    for (auto& [name, buffer] : buffers_)
        unique.insert(buffer);
    for (unsigned buffer : unique)
        alDeleteBuffers(1, &buffer);
    // A context must not be current when it is destroyed, and the device can close only after its
    // contexts are gone.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
    alcCloseDevice(static_cast<ALCdevice*>(device_));
}

bool OpenAlBackend::held() const {
    return background_ || AudioSystem::of(runtime_).paused();
}

// Returns the source's voice, creating it on first use. The result is 0 when OpenAL cannot supply
// one; nothing is stored then, so the next play() tries again.
unsigned OpenAlBackend::voiceFor(const AudioSource& source) {
    if (auto it = voices_.find(&source); it != voices_.end()) return it->second;
    ALuint voice = 0;
    alGenSources(1, &voice);
    if (alGetError() != AL_NO_ERROR || voice == 0) {
        logWarning("OpenAL has no free voice; a sound is skipped");
        return 0;
    }
    // Position zero relative to the listener puts the sound at the ear, so distance and direction
    // do not change it.
    alSourcei(voice, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(voice, AL_POSITION, 0.0f, 0.0f, 0.0f);
    voices_[&source] = voice;
    return voice;
}

void OpenAlBackend::play(const AudioSource& source) {
    auto it = buffers_.find(source.clip);
    if (it == buffers_.end()) {
        // insert() reports whether the name is new, which limits the warning to one per clip name.
        if (unknownClips_.insert(source.clip).second)
            logWarning("Sound clip \"" + source.clip + "\" is unknown; it plays silently");
        return;
    }
    const unsigned voice = voiceFor(source);
    if (!voice) return;
    // OpenAL rejects a buffer change on a voice that is playing or paused, so the voice is stopped
    // first.
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, ALint(it->second));
    alSourcei(voice, AL_LOOPING, source.loop ? AL_TRUE : AL_FALSE);
    const bool ear = AudioSystem::of(runtime_).listening();
    alSourcef(voice, AL_GAIN, (ear ? source.audibleVolume() : 0.0f) * settings_.masterVolume);
    alSourcef(voice, AL_PITCH, std::clamp(source.pitch, 0.05f, 4.0f));
    alSourceRewind(voice);
    alSourcePlay(voice);
    // Started and then paused, not left unstarted: update() and onAppState() resume only voices in
    // the paused state.
    if (held()) alSourcePause(voice);
}

void OpenAlBackend::stop(const AudioSource& source) {
    if (auto it = voices_.find(&source); it != voices_.end()) alSourceStop(it->second);
}

void OpenAlBackend::update(const AudioSource& source, float effectiveVolume, bool paused) {
    auto it = voices_.find(&source);
    if (it == voices_.end()) return;
    const unsigned voice = it->second;
    const float gain = std::isfinite(effectiveVolume) ? std::clamp(effectiveVolume, 0.0f, 1.0f) : 0.0f;
    alSourcef(voice, AL_GAIN, gain * settings_.masterVolume);
    alSourcef(voice, AL_PITCH, std::isfinite(source.pitch) ? std::clamp(source.pitch, 0.05f, 4.0f) : 1.0f);
    ALint state = 0;
    alGetSourcei(voice, AL_SOURCE_STATE, &state);
    const bool hold = paused || background_;
    // Only playing and paused voices change state. A voice that has run to its end is stopped, and
    // is not started again here even if its source still counts as playing.
    if (hold && state == AL_PLAYING) alSourcePause(voice);
    if (!hold && state == AL_PAUSED) alSourcePlay(voice);
}

void OpenAlBackend::forget(const AudioSource& source) {
    auto it = voices_.find(&source);
    if (it == voices_.end()) return;
    alSourceStop(it->second);
    // The voice must be deleted while the map entry that holds its id still exists.
    alDeleteSources(1, &it->second);
    voices_.erase(it);
}

// Acts on the voices at once instead of waiting for the next update(). On return to the
// foreground, a game that is still paused keeps its voices paused.
void OpenAlBackend::onAppState(bool background) {
    background_ = background;
    const bool gamePaused = AudioSystem::of(runtime_).paused();
    for (auto& [source, voice] : voices_) {
        ALint state = 0;
        alGetSourcei(voice, AL_SOURCE_STATE, &state);
        if (background && state == AL_PLAYING) alSourcePause(voice);
        if (!background && !gamePaused && state == AL_PAUSED && source->isPlaying()) alSourcePlay(voice);
    }
}

// Only stores the level; voices pick it up at their next play() or update(). A value that is not
// finite gives full volume.
void OpenAlBackend::setMasterVolume(float volume) {
    settings_.masterVolume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
}

OpenAlBackend::VoiceState OpenAlBackend::voiceState(const AudioSource& source) const {
    auto it = voices_.find(&source);
    if (it == voices_.end()) return VoiceState::None;
    ALint state = 0;
    alGetSourcei(it->second, AL_SOURCE_STATE, &state);
    switch (state) {
    case AL_PLAYING:
        return VoiceState::Playing;
    case AL_PAUSED:
        return VoiceState::Paused;
    // Includes a voice that was created but not yet started, which OpenAL reports as initial.
    default:
        return VoiceState::Stopped;
    }
}

// Read back from OpenAL, so it includes the master volume. A source without a voice gives 0, the
// same as a silent one.
float OpenAlBackend::voiceGain(const AudioSource& source) const {
    auto it = voices_.find(&source);
    if (it == voices_.end()) return 0.0f;
    float g = 0.0f;
    alGetSourcef(it->second, AL_GAIN, &g);
    return g;
}

float OpenAlBackend::voicePitch(const AudioSource& source) const {
    auto it = voices_.find(&source);
    if (it == voices_.end()) return 0.0f;
    float p = 0.0f;
    alGetSourcef(it->second, AL_PITCH, &p);
    return p;
}

bool OpenAlBackend::hasClip(const std::string& name) const {
    return buffers_.count(name) > 0;
}

} // namespace rc
