/*
 * Keeps the state and timing of sounds and passes what should be heard to a replaceable backend.
 * Sources and listeners register with the runtime's AudioSystem when created and unregister when
 * destroyed. At the end of a frame the system advances the playing sources in unscaled time, then
 * hands the backend those that are still playing. The end of a sound is worked out here from its
 * clip length, not asked of the backend, so isPlaying() also works without a sound device.
 */
#include "platform/audio/Audio.h"

#include "platform/audio/AnimationSound.h"
#include "platform/audio/OpenAlClips.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeBuilder.h"

#include <algorithm>
#include <cmath>

namespace rc {

namespace {
// Can be empty because AudioSource::advance() does the timing. It stands in whenever no other
// backend is set, so backend_ is not null and callers use it unchecked.
class SilentBackend final : public AudioBackend {
  public:
    void play(const AudioSource&) override {}
    void stop(const AudioSource&) override {}
    void update(const AudioSource&, float, bool) override {}
    void forget(const AudioSource&) override {}
};
} // namespace

AudioSystem::AudioSystem(Runtime& runtime) : runtime_(runtime), backend_(std::make_unique<SilentBackend>()) {
    runtime_.addSystem(this);
}

AudioSystem::~AudioSystem() {
    runtime_.removeSystem(this);
}

AudioSystem& AudioSystem::of(Runtime& runtime) {
    return runtime.service<AudioSystem>();
}

void AudioSystem::setPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    if (runtime_.tracing()) runtime_.emit("sound", "", paused ? "pause-all" : "resume-all");
}

float AudioSystem::clipLength(const std::string& clip) const {
    auto it = clipLengths_.find(clip);
    return it == clipLengths_.end() ? 1.0f : it->second;
}

// The old backend is destroyed here, so pointers taken from backend() before the call dangle.
// Sources already playing are not started on the new one; they reach it at their next play().
void AudioSystem::setBackend(std::unique_ptr<AudioBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<SilentBackend>();
}

bool AudioSystem::listening() const {
    for (auto* l : listeners_)
        if (l->isActiveAndEnabled()) return true;
    return false;
}

void AudioSystem::add(AudioSource& s) {
    if (std::find(sources_.begin(), sources_.end(), &s) == sources_.end()) sources_.push_back(&s);
}

void AudioSystem::remove(AudioSource& s) {
    std::erase(sources_, &s);
    // Backends may key their voices by the source's address, so the entry has to go before the
    // source does.
    backend_->forget(s);
}

void AudioSystem::addListener(AudioListener& l) {
    listeners_.push_back(&l);
}
void AudioSystem::removeListener(AudioListener& l) {
    std::erase(listeners_, &l);
}

void AudioSystem::endFrame() {
    const float dt = runtime_.time().unscaledDeltaTime;
    const bool ear = listening();
    // Iterates over a copy, so a change to sources_ during the loop does not invalidate the
    // iteration.
    const auto sources = sources_;
    for (auto* s : sources) {
        if (!s->playing_) continue;
        s->advance(dt, paused_);
        // Checked again because advance() may just have ended the clip and stopped its voice.
        if (s->playing_) backend_->update(*s, ear ? s->audibleVolume() : 0.0f, paused_);
    }
}

// --- AudioSource

void AudioSource::onCreate() {
    system_ = &AudioSystem::of(runtime());
    system_->add(*this);
}

void AudioSource::onDestroy() {
    if (!system_) return;
    if (playing_) system_->backend()->stop(*this);
    playing_ = false;
    system_->remove(*this);
    system_ = nullptr;
}

void AudioSource::onDisable() {
    // A source on an inactive object falls silent, as sounds do in engines.
    if (playing_) stop();
}

void AudioSource::onEnable() {
    // Enabled right after creation, and again each time its object is switched back on.
    if (playPending_ || playOnAwake) {
        // Cleared first, so a pending request and playOnAwake together start the sound once and
        // the request is not repeated at the next enable.
        playPending_ = false;
        play();
    }
}

void AudioSource::play() {
    if (!created()) {
        // Its object is becoming active and this source's turn has not come yet.
        bool goingLive = object().activeSelf();
        // An inactive ancestor keeps the object from going live, so the request is then dropped
        // instead of being left for a later onEnable().
        for (Object* p = object().parent(); p && goingLive; p = p->parent())
            goingLive = p->activeSelf();
        playPending_ = goingLive && enabled();
        return;
    }
    if (!isActiveAndEnabled()) return;
    // Calling play() on a source that is already playing restarts it from zero.
    playing_ = true;
    elapsed_ = 0.0;
    system_->backend()->play(*this);
    Runtime& rt = runtime();
    if (rt.tracing()) rt.emit("sound", object().path(), "play " + clip);
}

void AudioSource::stop() {
    if (!playing_) return;
    playing_ = false;
    if (system_) system_->backend()->stop(*this);
    Runtime& rt = runtime();
    if (rt.tracing()) rt.emit("sound", object().path(), "stop " + clip);
}

bool AudioSource::isPlaying() const {
    return playing_;
}

float AudioSource::playbackTime() const {
    return float(elapsed_);
}

void AudioSource::setVolume(float v) {
    // The finite check is needed because std::clamp passes NaN through. For example 1.7 becomes 1,
    // and NaN becomes 0.
    volume = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

void AudioSource::setGain(float g) {
    gain = std::isfinite(g) ? std::clamp(g, 0.0f, 1.0f) : 0.0f;
}

float AudioSource::audibleVolume() const {
    if (mute) return 0.0f;
    const float v = volume * gain;
    // Clamped again because volume and gain are public fields and can be set without going through
    // the setters.
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

// Counts in clip seconds: at pitch 2 a 1 s clip ends after half a real second. A negative pitch
// counts as 0, which holds the position.
void AudioSource::advance(float realSeconds, bool paused) {
    if (paused || !system_) return;
    elapsed_ += double(realSeconds) * double(std::max(0.0f, pitch));
    const double len = system_->clipLength(clip);
    if (elapsed_ < len) return;
    if (loop && len > 0.0) {
        // Keeps the overshoot so that loops do not drift: with a 2 s clip, 2.1 becomes 0.1. A loop
        // of length 0 takes the other branch and ends, which avoids fmod by zero.
        elapsed_ = std::fmod(elapsed_, len);
    } else {
        playing_ = false;
        system_->backend()->stop(*this);
    }
}

void AudioSource::describe(TypeBuilder<AudioSource>& t) {
    // A clip name the game has no sound for is a content error, named at load.
    t.custom("clip", [](AudioSource& a, const nlohmann::json& j, LoadContext& ctx) {
        std::string name;
        if (Status s = FieldCodec<std::string>::read(j, name, ctx); !s) return s;
        if (!name.empty() && OpenAlClips::resolve(name).empty())
            return Status::failure("unknown sound clip \"" + name + "\" (see OpenAlClips.h for the names)");
        // Stores the name as written, even if it is an alias; resolve() is used here only to check
        // that it exists. An empty name is accepted.
        a.clip = name;
        return Status{};
    });
    t.field("volume", &AudioSource::volume);
    t.field("pitch", &AudioSource::pitch);
    t.field("loop", &AudioSource::loop);
    t.field("playOnAwake", &AudioSource::playOnAwake);
    t.field("mute", &AudioSource::mute);
}

// --- AudioListener

void AudioListener::onCreate() {
    system_ = &AudioSystem::of(runtime());
    system_->addListener(*this);
}

void AudioListener::onDestroy() {
    if (system_) system_->removeListener(*this);
    system_ = nullptr;
}

void AudioListener::describe(TypeBuilder<AudioListener>&) {}

void registerAudioTypes(TypeRegistry& registry) {
    registry.add<AudioSource>("AudioSource");
    registry.add<AudioListener>("AudioListener");
    registry.add<AnimationSound>("AnimationSound");
}

} // namespace rc
