/*
 * Computes one camera pose per late update from a followed object. lateUpdate() smooths the
 * target's heading into yaw_, eases the free look back, builds the chase pose and, if another view
 * is shown, replaces it with the work or cab pose, then blends and writes the result to the
 * transform. The setters only store state that the next late update reads. placed_ and
 * focusPlaced_ tell the smoothing whether it has an earlier value to start from; while they are
 * false, values are taken over at once.
 */
#include "platform/vehicle/FollowCamera.h"

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/detail/StaticProbe.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace rc {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float radians(float degrees) {
    return degrees * kPi / 180.0f;
}

// The angle is 0 facing +Z and grows towards +X, which is why (sin, 0, cos) of a heading gives
// back its direction throughout the pose code.
float headingOf(const Transform& t, float fallback) {
    const glm::vec3 f = t.forward();
    if (f.x * f.x + f.z * f.z < 1e-8f) return fallback; // looking straight up or down
    return std::atan2(f.x, f.z);
}

// Brings an angle into −π..π. fmod keeps the sign of its first argument, hence the correction for
// negatives: −4 becomes −0.86, then 5.42, then 2.28.
float wrapPi(float a) {
    a = std::fmod(a + kPi, 2.0f * kPi);
    if (a < 0.0f) a += 2.0f * kPi;
    return a - kPi;
}

// Share of a gap to close in this step; damping 5 over 0.02 s gives 1 − e^(−0.1), about 0.095.
// Negative damping counts as 0 and closes nothing.
float closeShare(float damping, float dt) {
    return 1.0f - std::exp(-std::max(damping, 0.0f) * dt);
}

glm::quat lookRotation(const glm::vec3& look) {
    if (glm::dot(look, look) < 1e-8f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::vec3 dir = glm::normalize(look);
    // Near the vertical the world up is almost parallel to the look direction and would leave the
    // sideways axis undefined, so Z takes its place.
    const glm::vec3 up = std::abs(dir.y) > 0.999f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    return glm::quatLookAtLH(dir, up);
}

/// `arm` turned by the free look: about the world up by `yaw`, then up or down by `pitch` (degrees).
glm::vec3 turnArm(const glm::vec3& arm, const glm::vec2& look) {
    glm::vec3 a = glm::angleAxis(radians(look.x), glm::vec3(0.0f, 1.0f, 0.0f)) * arm;
    const glm::vec3 flat(a.x, 0.0f, a.z);
    // The pitch axis is horizontal and square to the yawed arm, so pitching adds no roll. A
    // vertical arm has no such axis and keeps only its yaw.
    if (look.y != 0.0f && glm::dot(flat, flat) > 1e-8f) {
        const glm::vec3 side = glm::normalize(glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), flat));
        a = glm::angleAxis(radians(look.y), side) * a;
    }
    return a;
}

// Searches depth first and returns the first match; the root's own name is not tested.
Object* descendantNamed(Object& root, std::string_view name) {
    for (const auto& child : root.children()) {
        if (child->name() == name) return child.get();
        if (Object* deeper = descendantNamed(*child, name)) return deeper;
    }
    return nullptr;
}

} // namespace

Object* FollowCamera::currentTarget() {
    if (Object* t = target.get()) return t;
    VehicleController* v = followed_.get();
    // The vehicle found earlier is kept while it stays active and enabled, so the registry is
    // searched only after it drops out.
    if (!v || !v->isActiveAndEnabled()) {
        v = VehicleController::activePlayer(scene());
        followed_ = v ? v->handleAs<VehicleController>() : Handle<VehicleController>();
    }
    return v ? &v->object() : nullptr;
}

void FollowCamera::setView(CameraView view) {
    view_ = view;
    if (working_) choseDuringWork_ = true;
}

void FollowCamera::cycleView() {
    // Counts from the view on screen, not the stored choice: with Chase chosen but Work shown by
    // the work phase, the next view is Cab.
    setView(CameraView((int(shownView()) + 1) % kViewCount));
}

CameraView FollowCamera::shownView() const {
    return working_ && !choseDuringWork_ ? CameraView::Work : view_;
}

void FollowCamera::setWork(bool working, Handle<Object> focus) {
    // An empty handle leaves the earlier focus in place.
    if (focus.get()) focus_ = std::move(focus);
    // Repeating the same state must not clear choseDuringWork_, or a caller reporting the phase
    // every frame would undo the player's choice of view.
    if (working == working_) return;
    working_ = working;
    choseDuringWork_ = false;
}

void FollowCamera::setCab(Handle<Object> cab, const glm::vec3& eye) {
    cab_ = std::move(cab);
    eye_ = eye;
    // From here on cabOf() stops searching by name, even if the handle given is empty or its
    // object goes away.
    cabGiven_ = true;
}

void FollowCamera::look(float yawDegrees, float pitchDegrees) {
    // A zero look must not restart the return delay, so that input code may call this every frame.
    if (yawDegrees == 0.0f && pitchDegrees == 0.0f) return;
    // The yaw is wrapped to ±180 degrees, so 170 + 20 is stored as −170 and the return to straight
    // takes the short way round.
    look_.x = wrapPi(radians(look_.x + yawDegrees)) * 180.0f / kPi;
    look_.y = std::clamp(look_.y + pitchDegrees, -kMaxLookPitch, kMaxLookPitch);
    sinceLook_ = 0.0f;
}

void FollowCamera::holdLook(float yawDegrees, float pitchDegrees) {
    look_ = {wrapPi(radians(yawDegrees)) * 180.0f / kPi,
             std::clamp(pitchDegrees, -kMaxLookPitch, kMaxLookPitch)};
    sinceLook_ = 0.0f;
}

void FollowCamera::easeLookBack(float dt) {
    sinceLook_ += dt;
    if (sinceLook_ < lookReturnDelay) return;
    look_ *= 1.0f - closeShare(lookReturnRate, dt);
    // Exponential easing never quite reaches zero, so the last hundredth of a degree is dropped.
    if (std::abs(look_.x) < 0.01f && std::abs(look_.y) < 0.01f) look_ = glm::vec2(0.0f);
}

glm::vec3 FollowCamera::keepClear(const glm::vec3& from, const glm::vec3& wanted) {
    const float length = glm::length(wanted - from);
    if (length < 1e-4f) return wanted;
    const float share = vehicle_detail::clearShare(runtime(), from, wanted);
    if (share >= 1.0f) return wanted;
    // With a length of 8 m, a clear share of 0.5 and a clearance of 0.4 m the camera sits 3.6 m
    // out. The floor of a tenth of the length keeps it off the point looked at, where the look
    // direction would vanish.
    const float kept = std::max(share * length - clearance, 0.1f * length);
    return from + (wanted - from) * (kept / length);
}

FollowCamera::Pose FollowCamera::chasePose(const Transform& tt, float dt) {
    const glm::vec3 targetPos = tt.position();
    const glm::vec3 lookAt = targetPos + glm::vec3(0.0f, lookAtHeight, 0.0f);
    // Points from the look-at point back to the camera. The height is reduced by lookAtHeight
    // because lookAt already contains it: 3.5 − 1 leaves 2.5 m here.
    const glm::vec3 arm = glm::vec3(-std::sin(yaw_), 0.0f, -std::cos(yaw_)) * distance +
                          glm::vec3(0.0f, height - lookAtHeight, 0.0f);
    const glm::vec3 wanted = lookAt + turnArm(arm, look_);
    position_ = placed_ ? position_ + (wanted - position_) * closeShare(positionDamping, dt) : wanted;
    Pose p;
    // position_ keeps the smoothed place from before this correction, so an obstacle does not feed
    // into the smoothing of later frames.
    p.position = keepClear(lookAt, position_);
    p.rotation = lookRotation(lookAt - p.position);
    return p;
}

void FollowCamera::setMachineBounds(const glm::vec3& min, const glm::vec3& max) {
    boundsMin_ = glm::min(min, max);
    boundsMax_ = glm::max(min, max);
    hasBounds_ = true;
}

void FollowCamera::setLens(float verticalFovDegrees, float aspect) {
    // Values out of range are ignored and the earlier lens stays, which keeps the tangent in
    // workPose() finite and positive.
    if (verticalFovDegrees > 1.0f && verticalFovDegrees < 179.0f) fovDegrees_ = verticalFovDegrees;
    if (aspect > 0.01f) aspect_ = aspect;
}

// Collects the corners to frame, takes the middle of their box as the look-at point, works out the
// distance at which they fit the lens, then smooths middle, distance and heading separately.
FollowCamera::Pose FollowCamera::workPose(const Transform& tt, float dt) {
    const Object* focus = focus_.get();
    const glm::vec3 machine = tt.position();
    const glm::vec3 flatForward(std::sin(yaw_), 0.0f, std::cos(yaw_));
    const glm::vec3 tool = focus ? focus->transform().position() : machine + flatForward * 3.0f;
    const glm::vec3 reach(tool.x - machine.x, 0.0f, tool.z - machine.z);
    const float heading = followsReach_ && glm::length(reach) > 1.5f ? std::atan2(reach.x, reach.z) : yaw_;

    // What is framed: the machine's box and a cube round the tool.
    std::array<glm::vec3, 16> corners;
    const glm::vec3 lo = hasBounds_ ? boundsMin_ : glm::vec3(0.0f);
    const glm::vec3 hi = hasBounds_ ? boundsMax_ : glm::vec3(0.0f);
    const glm::quat turn = tt.rotation();
    for (int c = 0; c < 8; ++c) {
        // The three bits of c choose low or high on x, y and z: c = 5 is high x, low y, high z.
        // Machine corners go to even slots and tool corners to odd ones.
        const glm::vec3 local(c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z);
        const glm::vec3 sign(c & 1 ? 1.0f : -1.0f, c & 2 ? 1.0f : -1.0f, c & 4 ? 1.0f : -1.0f);
        corners[size_t(2 * c)] = machine + turn * local;
        corners[size_t(2 * c + 1)] = tool + sign * workMargin;
    }
    glm::vec3 boxLo = corners.front(), boxHi = corners.front();
    for (const glm::vec3& p : corners) {
        boxLo = glm::min(boxLo, p);
        boxHi = glm::max(boxHi, p);
    }
    const glm::vec3 point = (boxLo + boxHi) * 0.5f;

    // Far enough along the view's axis that every corner lies within the framed share of the picture.
    const float round = heading + kPi + radians(workSideDegrees);
    const glm::vec3 out = glm::normalize(glm::vec3(std::sin(round) * workDistance, workHeight,
                                                   std::cos(round) * workDistance)); // focus to camera
    const glm::vec3 ahead = -out;
    const glm::vec3 side = glm::normalize(glm::cross(ahead, glm::vec3(0.0f, 1.0f, 0.0f)));
    const glm::vec3 up = glm::cross(side, ahead);
    // workFill narrows the half-picture that counts as usable: 60 degrees and 0.75 give 0.577 ×
    // 0.75 = 0.433, and at 16:9 a tanH of 0.770.
    const float tanV = std::tan(radians(fovDegrees_) * 0.5f) * std::clamp(workFill, 0.1f, 1.0f);
    const float tanH = tanV * aspect_;
    float away = std::hypot(workDistance, workHeight);
    for (const glm::vec3& p : corners) {
        const glm::vec3 q = p - point;
        const float depth = glm::dot(q, ahead);
        // A corner fits when its sideways offset divided by (away + depth) is at most the tangent,
        // hence offset / tangent − depth. For 2 m to the side and 1 m nearer than the middle, 2 /
        // 0.770 + 1 = 3.6 m. The last term keeps every corner at least 1 m in front of the camera.
        away = std::max({away, std::abs(glm::dot(q, side)) / tanH - depth,
                         std::abs(glm::dot(q, up)) / tanV - depth, 1.0f - depth});
    }

    if (!focusPlaced_) {
        focusPoint_ = point;
        workYaw_ = heading;
        workAway_ = away;
    } else {
        const float share = closeShare(positionDamping, dt);
        focusPoint_ += (point - focusPoint_) * share;
        workAway_ += (away - workAway_) * share;
        workYaw_ = wrapPi(workYaw_ + wrapPi(heading - workYaw_) * closeShare(rotationDamping, dt));
    }
    focusPlaced_ = true;
    const float smoothRound = workYaw_ + kPi + radians(workSideDegrees);
    // The direction is rebuilt from the smoothed heading, so the camera swings round on an arc
    // instead of cutting across towards the machine.
    const glm::vec3 arm = glm::normalize(glm::vec3(std::sin(smoothRound) * workDistance, workHeight,
                                                   std::cos(smoothRound) * workDistance)) *
                          workAway_;
    Pose p;
    p.position = keepClear(focusPoint_, focusPoint_ + turnArm(arm, look_));
    p.rotation = lookRotation(focusPoint_ - p.position);
    return p;
}

Object* FollowCamera::cabOf(Object& machine) {
    if (cabGiven_) return cab_.get();
    // The search runs once per machine and its result is kept even when nothing was found; a cab
    // added later is noticed only after the target has changed.
    if (cabOwner_.get() != &machine) {
        Object* cab = descendantNamed(machine, "Cab");
        if (!cab) cab = descendantNamed(machine, "Seat");
        cab_ = cab ? cab->handle() : Handle<Object>();
        cabOwner_ = machine.handle();
    }
    return cab_.get();
}

FollowCamera::Pose FollowCamera::cabPose(const Transform& tt) {
    Pose p;
    glm::quat frame = tt.rotation();
    if (Object* cab = cabOf(tt.object())) {
        const Transform& ct = cab->transform();
        frame = ct.rotation();
        p.position = ct.position() + frame * eye_;
    } else {
        p.position = tt.position() + tt.up() * (height * 0.4f) + tt.forward();
    }
    const glm::vec3 forward = frame * glm::vec3(0.0f, 0.0f, 1.0f);
    // A cab facing straight up or down has no heading, so world forward stands in and normalize()
    // is spared a zero vector.
    const glm::vec3 flat = glm::length(glm::vec2(forward.x, forward.z)) > 1e-4f
                               ? glm::normalize(glm::vec3(forward.x, 0.0f, forward.z))
                               : glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 pitched =
        glm::normalize(flat - glm::vec3(0.0f, std::tan(radians(cabPitchDegrees)), 0.0f));
    // The cab's heading with a level horizon: the view does not rock with the suspension.
    p.rotation = lookRotation(turnArm(pitched, look_));
    return p;
}

// The order matters: yaw_ and look_ are brought up to date before the poses that read them, and
// the old transform is saved for the blend before it is overwritten.
void FollowCamera::lateUpdate() {
    Object* t = currentTarget();
    if (!t) return;
    const Transform& tt = t->transform();
    const float heading = headingOf(tt, yaw_);
    const float dt = runtime().time().deltaTime;
    if (!placed_) {
        yaw_ = heading;
        focusPlaced_ = false;
    } else {
        yaw_ = wrapPi(yaw_ + wrapPi(heading - yaw_) * closeShare(rotationDamping, dt));
    }
    easeLookBack(dt);

    const CameraView shown = shownView();
    Transform& me = transform();
    // The start is taken from the transform itself, so a change in the middle of a blend continues
    // from where the camera is. Before the first placement there is nothing to blend from.
    if (shown != lastShown_ && placed_) {
        blendFrom_ = Pose{me.position(), me.rotation()};
        blend_ = 0.0f;
    }
    lastShown_ = shown;

    // The chase position keeps following in every view, so that coming back to it is smooth.
    Pose pose = chasePose(tt, dt);
    if (shown == CameraView::Work) pose = workPose(tt, dt);
    if (shown == CameraView::Cab) pose = cabPose(tt);
    // Forgets the work framing on leaving that view, so the next visit starts from the machine's
    // present place and not from an old one.
    if (shown != CameraView::Work) focusPlaced_ = false;
    placed_ = true;

    if (blend_ < 1.0f) {
        blend_ = blendSeconds > 0.0f ? std::min(1.0f, blend_ + dt / blendSeconds) : 1.0f;
        const float s = blend_ * blend_ * (3.0f - 2.0f * blend_);
        // Blends towards this frame's fresh pose, so a moving target is followed during the
        // change. A quarter of the way through, s is 0.0625 × 2.5 = 0.156.
        pose.position = glm::mix(blendFrom_.position, pose.position, s);
        pose.rotation = glm::slerp(blendFrom_.rotation, pose.rotation, s);
    }
    me.setPosition(pose.position);
    me.setRotation(pose.rotation);
}

void FollowCamera::describe(TypeBuilder<FollowCamera>& t) {
    t.field("distance", &FollowCamera::distance);
    t.field("height", &FollowCamera::height);
    t.field("lookAtHeight", &FollowCamera::lookAtHeight);
    t.field("positionDamping", &FollowCamera::positionDamping);
    t.field("rotationDamping", &FollowCamera::rotationDamping);
    t.field("workDistance", &FollowCamera::workDistance);
    t.field("workHeight", &FollowCamera::workHeight);
    t.field("workSideDegrees", &FollowCamera::workSideDegrees);
    t.field("workMargin", &FollowCamera::workMargin);
    t.field("workFill", &FollowCamera::workFill);
    t.field("cabPitchDegrees", &FollowCamera::cabPitchDegrees);
    t.field("clearance", &FollowCamera::clearance);
    t.field("blendSeconds", &FollowCamera::blendSeconds);
    t.field("lookReturnDelay", &FollowCamera::lookReturnDelay);
    t.field("lookReturnRate", &FollowCamera::lookReturnRate);
    t.field("target", &FollowCamera::target);
}

} // namespace rc
