/*
 * Plays a list of pose steps on the component's own transform. prepare() turns the steps into
 * segments with absolute times and fixed end values, once, from the pose it finds. From then on
 * each playing frame goes from update() to advance(), which turns the running clock into a time
 * within one loop, and to sampleAt(), which computes the pose from that time alone. Since nothing
 * accumulates in the transform between frames, rewinding or reversing only means sampling another
 * time. describe() binds the fields and operations to scene files, with readStep() checking each
 * step.
 */
#include "platform/core/TweenAnimation.h"

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeBuilder.h"

#include <algorithm>
#include <cmath>

namespace rc {

namespace {
int indexOf(TweenProperty p) {
    return static_cast<int>(p);
}
} // namespace

// Summed from `steps` rather than read from `length_`, so it also answers before prepare() has
// run. Changing `steps` afterwards changes this sum but not the segments being played.
float TweenAnimation::loopLength() const {
    float total = 0.0f;
    for (const auto& s : steps)
        total += std::max(0.0f, s.delay) + std::max(0.0f, s.duration);
    return total;
}

bool TweenAnimation::animates(TweenProperty property) const {
    for (const auto& s : segments_)
        if (s.property == property) return true;
    return false;
}

void TweenAnimation::prepare() {
    Transform& tr = transform();
    startPose_[indexOf(TweenProperty::LocalPosition)] = tr.localPosition();
    startPose_[indexOf(TweenProperty::LocalRotation)] = tr.localEulerAngles();
    startPose_[indexOf(TweenProperty::LocalScale)] = tr.localScale();
    // A running copy: it carries each property's end value to its next step, while `startPose_`
    // stays untouched for restart().
    glm::vec3 current[3] = {startPose_[0], startPose_[1], startPose_[2]};
    segments_.clear();
    float t = 0.0f;
    for (const auto& s : steps) {
        const int i = indexOf(s.property);
        Segment seg{s.property, current[i], s.to, 0.0f, 0.0f, s.ease};
        if (s.relative) {
            seg.to = seg.from + s.to;
        } else if (s.property == TweenProperty::LocalRotation) {
            // Adds the wrapped difference to `from` instead of using `to` directly, so easing
            // takes the short way: from 350 to 10 the difference -340 wraps to 20 and the segment
            // ends at 370.
            for (int a = 0; a < 3; ++a)
                seg.to[a] = seg.from[a] + wrapDegrees180(s.to[a] - seg.from[a]);
        }
        // Delays lie on the shared timeline: delay 1 and duration 2 from t = 0 give a segment from
        // 1 to 3, and the next step counts from 3. Negative values count as 0, as in loopLength(),
        // so starts never decrease.
        seg.start = t + std::max(0.0f, s.delay);
        seg.end = seg.start + std::max(0.0f, s.duration);
        t = seg.end;
        current[i] = seg.to;
        segments_.push_back(seg);
    }
    length_ = t;
    prepared_ = true;
}

void TweenAnimation::write(TweenProperty property, const glm::vec3& value) {
    Transform& tr = transform();
    switch (property) {
    case TweenProperty::LocalPosition:
        tr.setLocalPosition(value);
        break;
    case TweenProperty::LocalRotation:
        tr.setLocalEulerAngles(value);
        break;
    case TweenProperty::LocalScale:
        tr.setLocalScale(value);
        break;
    }
}

void TweenAnimation::sampleAt(float loopTime) {
    for (TweenProperty p :
         {TweenProperty::LocalPosition, TweenProperty::LocalRotation, TweenProperty::LocalScale}) {
        const Segment* current = nullptr;
        const Segment* first = nullptr;
        // Segments are in start order, so the last one already started wins. Where two steps of a
        // property meet, the later one takes over at the value the earlier one ended on.
        for (const auto& s : segments_) {
            if (s.property != p) continue;
            if (!first) first = &s;
            if (s.start <= loopTime) current = &s;
        }
        if (!first) continue;
        if (!current) {
            write(p, first->from); // waiting for the first step of this property
            continue;
        }
        const float span = current->end - current->start;
        // The clamp holds a finished segment at its end value while other properties' steps or
        // delays run. A zero-length segment jumps straight to its end, which also avoids dividing
        // by zero.
        const float linear = span > 0.0f ? std::clamp((loopTime - current->start) / span, 0.0f, 1.0f) : 1.0f;
        write(p, current->from + (current->to - current->from) * applyEase(current->ease, linear));
    }
}

void TweenAnimation::advance(float seconds) {
    elapsed_ += seconds;
    const bool forever = loops < 0;
    const int passes = loops == 0 ? 1 : loops;
    if (length_ <= 0.0f) {
        sampleAt(0.0f);
    } else {
        if (forever) {
            // Keep the clock within one period so that precision does not drift over a long run.
            const float period = yoyo ? 2.0f * length_ : length_;
            if (elapsed_ >= period) elapsed_ = std::fmod(elapsed_, period);
        }
        if (forever || elapsed_ < length_ * float(passes)) {
            // With a length of 2 and yoyo, an elapsed time of 2.5 is pass 1 at local time 0.5; odd
            // passes are mirrored, so the pose is sampled at 1.5.
            const int loop = int(std::floor(elapsed_ / length_));
            const float local = elapsed_ - float(loop) * length_;
            sampleAt(yoyo && loop % 2 == 1 ? length_ - local : local);
            return;
        }
        // The last frame usually oversteps the end, so the exact final pose is written here. Two
        // yoyo passes finish at time 0, three at the full length.
        const bool endsReversed = yoyo && (passes - 1) % 2 == 1;
        sampleAt(endsReversed ? 0.0f : length_);
    }
    if (forever) return;
    // Both flags are set before the event is invoked, so a bound play() gets past its `playing_`
    // check and rewinds the clock.
    playing_ = false;
    complete_ = true;
    onComplete.invoke();
}

void TweenAnimation::play() {
    if (playing_) return;
    // On an inactive object the start pose is not read yet; onFirstRun() or update() reads it
    // later.
    if (!prepared_ && object().activeInHierarchy()) prepare();
    // After a finished run the clock stands at or past the end, so it has to be rewound; after a
    // pause it is kept.
    if (complete_) {
        complete_ = false;
        elapsed_ = 0.0f;
    }
    playing_ = true;
}

void TweenAnimation::pause() {
    playing_ = false;
}

void TweenAnimation::restart() {
    if (prepared_) {
        // Writes back only the properties that some step names, so values other code gave the rest
        // survive a restart.
        for (TweenProperty p :
             {TweenProperty::LocalPosition, TweenProperty::LocalRotation, TweenProperty::LocalScale})
            if (animates(p)) write(p, startPose_[indexOf(p)]);
    } else {
        prepare();
    }
    elapsed_ = 0.0f;
    complete_ = false;
    playing_ = true;
}

void TweenAnimation::onFirstRun() {
    if (!prepared_) prepare();
    if (autoplay && !playing_ && !complete_) playing_ = true;
}

void TweenAnimation::update() {
    if (!playing_) return;
    if (!prepared_) prepare();
    advance(runtime().time().deltaTime);
}

namespace {
Status readStep(const nlohmann::json& j, TweenAnimationStep& step) {
    if (!j.is_object()) return Status::failure("a step must be an object");
    for (auto& [k, v] : j.items()) {
        if (k == "property") {
            const std::string name = v.is_string() ? v.get<std::string>() : "";
            if (name == "position") {
                step.property = TweenProperty::LocalPosition;
            } else if (name == "rotation") {
                step.property = TweenProperty::LocalRotation;
            } else if (name == "scale") {
                step.property = TweenProperty::LocalScale;
            } else {
                return Status::failure("\"property\" must be \"position\", \"rotation\" or \"scale\", got " +
                                       briefJson(v));
            }
        } else if (k == "to") {
            if (!v.is_array() || v.size() != 3)
                return Status::failure("\"to\" must be [x, y, z], got " + briefJson(v));
            for (size_t i = 0; i < 3; ++i) {
                if (!v[i].is_number() || !readJsonFloat(v[i], step.to[int(i)]))
                    return Status::failure("\"to\" must be [x, y, z] of floats, got " + briefJson(v));
            }
        } else if (k == "relative") {
            if (!v.is_boolean()) return Status::failure("\"relative\" must be true or false");
            step.relative = v.get<bool>();
        } else if (k == "duration" || k == "delay") {
            float& seconds = k == "duration" ? step.duration : step.delay;
            if (!readJsonFloat(v, seconds) || seconds < 0.0f)
                return Status::failure("\"" + k + "\" must be a number of seconds, at least 0, got " +
                                       briefJson(v));
        } else if (k == "ease") {
            if (!v.is_string() || !easeFromName(v.get<std::string>(), step.ease))
                return Status::failure("unknown ease " + briefJson(v));
        } else {
            return Status::failure("unknown key \"" + k + "\" in a step");
        }
    }
    return {};
}
} // namespace

void TweenAnimation::describe(TypeBuilder<TweenAnimation>& t) {
    t.custom("steps", [](TweenAnimation& a, const nlohmann::json& j, LoadContext&) -> Status {
        if (!j.is_array()) return detail::typeError("an array of steps", j);
        // Starts from default steps, so keys left out of the JSON keep their defaults and a
        // repeated read replaces the old list.
        a.steps.assign(j.size(), TweenAnimationStep{});
        for (size_t i = 0; i < j.size(); ++i)
            if (Status s = readStep(j[i], a.steps[i]); !s)
                return Status::failure("[" + std::to_string(i) + "]: " + s.error);
        return {};
    });
    t.field("loops", &TweenAnimation::loops);
    t.field("yoyo", &TweenAnimation::yoyo);
    t.field("autoplay", &TweenAnimation::autoplay);
    t.field("onComplete", &TweenAnimation::onComplete);
    t.op("play", &TweenAnimation::play);
    t.op("pause", &TweenAnimation::pause);
    t.op("restart", &TweenAnimation::restart);
}

} // namespace rc
