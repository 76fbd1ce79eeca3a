/*
 * Reads keyframed states from scene JSON and writes their interpolated poses to objects as game
 * time passes. The readers in the lower half fill `states`. play() then selects a state, looks up
 * one target per track and poses them at time 0; update() advances `time_` and samples again until
 * the state ends, where it wraps or stops and fires onEnd. `targets_` runs parallel to the tracks
 * of the state at `current_`, so the two must change together.
 */
#include "platform/core/AnimationPlayer.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"

#include <algorithm>

namespace rc {

namespace {
using KeyValue = std::optional<glm::vec3> AnimationKey::*;

/// The value of one property of a track at `time`, or nothing when no key gives it.
std::optional<glm::vec3> valueAt(const std::vector<AnimationKey>& keys, KeyValue which, float time) {
    // Relies on keys sorted by time: it stops at the first key later than `time` and blends from
    // the last one at or before it. With x = 0 at 1 s and x = 10 at 3 s, time 1.5 gives f = 0.5 /
    // 2 = 0.25 and x = 2.5.
    const AnimationKey* before = nullptr;
    for (const AnimationKey& k : keys) {
        // Keys without this property are passed over, so a rotation-only key at 2 s does not break
        // a position blend running from 0 to 4 s.
        if (!(k.*which)) continue;
        // Of two keys at the same time, the later in the list wins once that time is reached,
        // which gives an instant jump.
        if (k.time <= time) {
            before = &k;
            continue;
        }
        if (!before) return k.*which; // ahead of the first key
        const float span = k.time - before->time;
        const float f = span > 0.0f ? (time - before->time) / span : 1.0f;
        return *(before->*which) + (*(k.*which) - *(before->*which)) * f;
    }
    if (before) return before->*which;
    return std::nullopt;
}
} // namespace

float AnimationState::duration() const {
    float last = length;
    for (const auto& t : tracks)
        for (const auto& k : t.keys)
            last = std::max(last, k.time);
    return last;
}

const AnimationState* AnimationPlayer::findState(const std::string& name) const {
    for (const auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

const std::string& AnimationPlayer::currentState() const {
    // Gives the function something to return by reference when `current_` is -1 or out of range.
    static const std::string kNone;
    return current_ >= 0 && size_t(current_) < states.size() ? states[size_t(current_)].name : kNone;
}

void AnimationPlayer::play(const std::string& stateName) {
    int index = -1;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) index = int(i);
    if (index < 0) {
        logError("AnimationPlayer on " + object().path() + ": no state \"" + stateName + "\"");
        return;
    }
    current_ = index;
    const AnimationState& state = states[size_t(index)];
    // Each track adds exactly one entry, an empty handle when its object is missing, because
    // sample() pairs targets with tracks by index.
    targets_.clear();
    for (const auto& track : state.tracks) {
        Object* target = track.path.empty() ? &object() : object().find(track.path);
        if (!target)
            logError("AnimationPlayer on " + object().path() + ": state \"" + stateName + "\" animates \"" +
                     track.path + "\", which is not there");
        targets_.push_back(target ? target->handle() : Handle<Object>());
    }
    time_ = 0.0f;
    playing_ = true;
    sample(0.0f);
}

void AnimationPlayer::stop() {
    // `current_` and `time_` stay as they are, but nothing here resumes from them: play() begins
    // at 0 again.
    playing_ = false;
}

void AnimationPlayer::sample(float time) {
    const AnimationState& state = states[size_t(current_)];
    for (size_t i = 0; i < state.tracks.size() && i < targets_.size(); ++i) {
        Object* target = targets_[i].get();
        if (!target) continue;
        const auto& keys = state.tracks[i].keys;
        Transform& tr = target->transform();
        if (auto p = valueAt(keys, &AnimationKey::position, time)) tr.setLocalPosition(*p);
        if (auto r = valueAt(keys, &AnimationKey::rotation, time)) tr.setLocalEulerAngles(*r);
        if (auto s = valueAt(keys, &AnimationKey::scale, time)) tr.setLocalScale(*s);
    }
}

void AnimationPlayer::onFirstRun() {
    if (!playOnStart.empty()) play(playOnStart);
}

void AnimationPlayer::update() {
    if (!playing_ || current_ < 0) return;
    const AnimationState& state = states[size_t(current_)];
    const float length = state.duration();
    time_ += runtime().time().deltaTime;
    if (time_ < length) {
        sample(time_);
        return;
    }
    // A frame seldom lands exactly on the end, so the final pose is written explicitly: going from
    // 2.9 to 3.1 s in a 3 s state still samples 3.0.
    sample(length);
    // A looping state of zero length takes the other branch, which avoids dividing by zero and
    // ends it after one update.
    if (state.loop && length > 0.0f) {
        // Keeps the overshoot so that loops do not drift: with length 2 and time 4.5 this
        // subtracts 2 * 2 and leaves 0.5. The pose there waits for the next update, and onEnd
        // fires once although two ends went by.
        time_ -= length * float(int(time_ / length));
    } else {
        time_ = length;
        playing_ = false;
    }
    // An end event may play another state; that one starts from its own time 0.
    state.onEnd.invoke();
}

namespace {
Status readVec3Key(const nlohmann::json& j, std::optional<glm::vec3>& out) {
    if (!j.is_array() || j.size() != 3) return Status::failure("expected [x, y, z], got " + briefJson(j));
    glm::vec3 v{0.0f};
    for (size_t i = 0; i < 3; ++i) {
        if (!j[i].is_number()) return Status::failure("expected [x, y, z], got " + briefJson(j));
        if (Status s = readJsonFloat(j[i], v[int(i)]); !s) return s;
    }
    // Assigned only after all three numbers were read, so a bad array leaves `out` as it was.
    out = v;
    return {};
}

Status readKey(const nlohmann::json& j, AnimationKey& key) {
    if (!j.is_object()) return Status::failure("a key must be an object");
    for (auto& [k, v] : j.items()) {
        Status s;
        if (k == "time") {
            if (!readJsonFloat(v, key.time) || key.time < 0.0f)
                return Status::failure("\"time\" must be a number of seconds, at least 0, got " +
                                       briefJson(v));
        } else if (k == "position") {
            s = readVec3Key(v, key.position);
        } else if (k == "rotation") {
            s = readVec3Key(v, key.rotation);
        } else if (k == "scale") {
            s = readVec3Key(v, key.scale);
        } else {
            return Status::failure("unknown key \"" + k + "\" in a key");
        }
        if (!s) return Status::failure(k + ": " + s.error);
    }
    return {};
}

Status readTrack(const nlohmann::json& j, AnimationTrack& track) {
    if (!j.is_object()) return Status::failure("a track must be an object");
    for (auto& [k, v] : j.items()) {
        if (k == "path") {
            if (!v.is_string()) return Status::failure("\"path\" must be a string");
            track.path = v.get<std::string>();
        } else if (k == "keys") {
            if (!v.is_array()) return Status::failure("\"keys\" must be an array");
            track.keys.assign(v.size(), AnimationKey{});
            for (size_t i = 0; i < v.size(); ++i)
                if (Status s = readKey(v[i], track.keys[i]); !s)
                    return Status::failure("keys[" + std::to_string(i) + "]: " + s.error);
            // valueAt() depends on this order. The sort is stable so that keys sharing a time keep
            // their file order.
            std::stable_sort(track.keys.begin(), track.keys.end(),
                             [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
        } else {
            return Status::failure("unknown key \"" + k + "\" in a track");
        }
    }
    return {};
}

// Each level puts its place in front of the error from below, so a message can read "[0]:
// tracks[1]: keys[2]: position: expected [x, y, z], got ...".
Status readState(const nlohmann::json& j, AnimationState& state, LoadContext& ctx) {
    if (!j.is_object()) return Status::failure("a state must be an object");
    // Checked before the loop, so the name branch can read the string without testing its type.
    if (!j.contains("name") || !j["name"].is_string()) return Status::failure("a state needs a \"name\"");
    for (auto& [k, v] : j.items()) {
        if (k == "name") {
            state.name = v.get<std::string>();
        } else if (k == "length") {
            if (!readJsonFloat(v, state.length) || state.length < 0.0f)
                return Status::failure("\"length\" must be a number of seconds, at least 0, got " +
                                       briefJson(v));
        } else if (k == "loop") {
            if (!v.is_boolean()) return Status::failure("\"loop\" must be true or false");
            state.loop = v.get<bool>();
        } else if (k == "tracks") {
            if (!v.is_array()) return Status::failure("\"tracks\" must be an array");
            state.tracks.assign(v.size(), AnimationTrack{});
            for (size_t i = 0; i < v.size(); ++i)
                if (Status s = readTrack(v[i], state.tracks[i]); !s)
                    return Status::failure("tracks[" + std::to_string(i) + "]: " + s.error);
        } else if (k == "onEnd") {
            if (Status s = FieldCodec<EventList>::read(v, state.onEnd, ctx); !s)
                return Status::failure("onEnd: " + s.error);
        } else {
            return Status::failure("unknown key \"" + k + "\" in a state");
        }
    }
    return {};
}
} // namespace

void AnimationPlayer::describe(TypeBuilder<AnimationPlayer>& t) {
    t.custom("states", [](AnimationPlayer& p, const nlohmann::json& j, LoadContext& ctx) -> Status {
        if (!j.is_array()) return detail::typeError("an array of states", j);
        // Sized once: the deferred bindings of each state's onEnd point into this list.
        p.states.clear();
        p.states.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            if (Status s = readState(j[i], p.states[i], ctx); !s)
                return Status::failure("[" + std::to_string(i) + "]: " + s.error);
            // play() looks states up by name, so each new name is compared with those already
            // read. On failure the list keeps what was read so far.
            for (size_t k = 0; k < i; ++k)
                if (p.states[k].name == p.states[i].name)
                    return Status::failure("[" + std::to_string(i) + "]: a second state \"" +
                                           p.states[i].name + "\"");
        }
        return {};
    });
    t.field("playOnStart", &AnimationPlayer::playOnStart);
}

} // namespace rc
