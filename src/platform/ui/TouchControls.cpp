/*
 * Turns presses, drags and releases into state that others read: a pressed amount, a wheel angle,
 * a stick offset, or a number written to a named input axis. The two button types pass pointers,
 * the key and code through a private press/release pair over a HoldSet, so overlapping holders
 * make one hold. The wheel and the stick instead latch a single pointer and store the geometry of
 * the rectangle at press time, which later drags rely on. Per-frame updates do the ramps and the
 * repeated axis writes, and onDisable drops whatever was held.
 */
#include "platform/ui/TouchControls.h"

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeBuilder.h"
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rc {

namespace {

// Without a RectTransform the rectangle is empty; the press handlers below keep a minimum size of
// 1e-3 for that case.
glm::vec4 ownRect(const Component& c) {
    if (auto* r = c.object().getComponent<RectTransform>()) return r->canvasRect();
    return {0.0f, 0.0f, 0.0f, 0.0f};
}

/// Moves `current` towards `target` by at most `step` (a step of 0 or less jumps).
float approach(float current, float target, float step) {
    if (step <= 0.0f) return target;
    // min and max stop the value at the target: from 0.9 towards 1 with a step of 0.25 gives 1,
    // not 1.15.
    if (current < target) return std::min(current + step, target);
    return std::max(current - step, target);
}

// Counter-clockwise from +x, in -180..180, so the result jumps where the circle closes;
// differences of two results must be wrapped.
float degreesOf(glm::vec2 v) {
    return std::atan2(v.y, v.x) * 180.0f / std::numbers::pi_v<float>;
}

} // namespace

// --- HoldSet

bool HoldSet::press(int pointerId) {
    // An id is stored once however often it presses, so a single release undoes it.
    if (holds(pointerId)) return false;
    ids_.push_back(pointerId);
    return ids_.size() == 1;
}

bool HoldSet::release(int pointerId) {
    auto it = std::find(ids_.begin(), ids_.end(), pointerId);
    // A stray release reports false even on an empty set, so it is not mistaken for the end of a
    // hold.
    if (it == ids_.end()) return false;
    ids_.erase(it);
    return ids_.empty();
}

bool HoldSet::holds(int pointerId) const {
    return std::find(ids_.begin(), ids_.end(), pointerId) != ids_.end();
}

// --- TouchButton

bool TouchButton::acceptsPointers() const {
    return interactable && isActiveAndEnabled();
}

void TouchButton::press(int id) {
    if (!acceptsPointers()) return;
    holders_.press(id);
    // Without a ramp the amount changes here instead of in the next update, so a reader sees 1
    // straight after the press.
    if (pressSeconds <= 0.0f) amount_ = 1.0f;
}

// Unlike press, this does not ask acceptsPointers(), so a holder can still let go after
// `interactable` was switched off.
void TouchButton::release(int id) {
    holders_.release(id);
    if (holders_.empty() && releaseSeconds <= 0.0f) amount_ = 0.0f;
}

// Code holds under its own id, so setHeld(false) cannot end a hold that a finger or the key still
// has.
void TouchButton::setHeld(bool held) {
    held ? press(HoldSet::kCode) : release(HoldSet::kCode);
}
void TouchButton::onKeyHeld(bool held) {
    held ? press(HoldSet::kKey) : release(HoldSet::kKey);
}
void TouchButton::pointerDown(int pointerId, glm::vec2) {
    press(pointerId);
}
void TouchButton::pointerDrag(int, glm::vec2) {}
void TouchButton::pointerUp(int pointerId) {
    release(pointerId);
}

void TouchButton::update() {
    const float dt = runtime().time().unscaledDeltaTime;
    if (held()) {
        // dt / pressSeconds is the share of the range covered this frame: 0.1 s of a 0.5 s ramp
        // adds 0.2. Testing for 0 first avoids the division.
        amount_ = pressSeconds <= 0.0f ? 1.0f : approach(amount_, 1.0f, dt / pressSeconds);
    } else {
        amount_ = releaseSeconds <= 0.0f ? 0.0f : approach(amount_, 0.0f, dt / releaseSeconds);
    }
}

void TouchButton::onDisable() {
    holders_.clear();
    amount_ = 0.0f;
}

// holders_ and amount_ are left out: they are run-time state, not settings.
void TouchButton::describe(TypeBuilder<TouchButton>& t) {
    t.field("interactable", &TouchButton::interactable);
    t.field("pressSeconds", &TouchButton::pressSeconds);
    t.field("releaseSeconds", &TouchButton::releaseSeconds);
}

// --- SteeringWheel

float SteeringWheel::value() const {
    if (maximumSteeringAngle <= 0.0f) return 0.0f;
    // The angle was limited when it was dragged; this clamp keeps the range if the maximum has
    // been lowered since. An angle of 135 with a maximum of 270 gives 0.5.
    return std::clamp(angle_ / maximumSteeringAngle, -1.0f, 1.0f);
}

bool SteeringWheel::acceptsPointers() const {
    return interactable && isActiveAndEnabled();
}

bool SteeringWheel::usable(glm::vec2 position) const {
    // Relies on the centre and half size stored by pointerDown. With a half size of 100 and a
    // radius of 0.1, points up to 10 units from the centre are refused.
    return glm::length(position - centre_) > innerDeadRadius * halfSize_;
}

void SteeringWheel::pointerDown(int pointerId, glm::vec2 position) {
    pointerDown(pointerId, position, ownRect(*this));
}

void SteeringWheel::pointerDown(int pointerId, glm::vec2 position, const glm::vec4& rect) {
    // A second pointer is ignored while one holds. angle_ is not touched, so a wheel caught on its
    // way back goes on from where it is.
    if (!acceptsPointers() || held()) return;
    pointer_ = pointerId;
    centre_ = {rect.x + rect.z * 0.5f, rect.y + rect.w * 0.5f};
    halfSize_ = std::max(0.5f * std::min(rect.z, rect.w), 1e-3f);
    // A press in the dead centre holds the wheel but has no reference angle; the first usable drag
    // then supplies one without turning the wheel.
    hasLastAngle_ = usable(position);
    if (hasLastAngle_) lastPointerAngle_ = degreesOf(position - centre_);
}

void SteeringWheel::pointerDrag(int pointerId, glm::vec2 position) {
    if (pointerId != pointer_ || !usable(position)) return;
    // Only the change since the last usable position counts, so gripping the rim anywhere causes
    // no jump. From 170 to -170 the raw difference is -340, which wraps to 20 and turns the wheel
    // by -20.
    const float now = degreesOf(position - centre_);
    if (hasLastAngle_) {
        // Counter-clockwise on screen raises the pointer's angle; the wheel counts clockwise.
        const float turned = -wrapDegrees180(now - lastPointerAngle_);
        // std::clamp needs ordered bounds, so a negative maximum counts as 0.
        const float limit = std::max(maximumSteeringAngle, 0.0f);
        angle_ = std::clamp(angle_ + turned, -limit, limit);
    }
    // Stored even when the wheel is at its limit, so turning back works at once instead of first
    // unwinding the excess.
    lastPointerAngle_ = now;
    hasLastAngle_ = true;
}

void SteeringWheel::pointerUp(int pointerId) {
    if (pointerId == pointer_) pointer_ = kNoPointer;
}

void SteeringWheel::update() {
    if (held()) return;
    angle_ = approach(angle_, 0.0f, returnSpeed * runtime().time().unscaledDeltaTime);
    if (returnSpeed <= 0.0f) angle_ = 0.0f;
}

void SteeringWheel::onDisable() {
    pointer_ = kNoPointer;
    angle_ = 0.0f;
}

void SteeringWheel::describe(TypeBuilder<SteeringWheel>& t) {
    t.field("interactable", &SteeringWheel::interactable);
    t.field("maximumSteeringAngle", &SteeringWheel::maximumSteeringAngle);
    t.field("returnSpeed", &SteeringWheel::returnSpeed);
    t.field("innerDeadRadius", &SteeringWheel::innerDeadRadius);
}

// --- Joystick

bool Joystick::acceptsPointers() const {
    return interactable && isActiveAndEnabled();
}

void Joystick::pointerDown(int pointerId, glm::vec2 position) {
    pointerDown(pointerId, position, ownRect(*this));
}

void Joystick::pointerDown(int pointerId, glm::vec2 position, const glm::vec4& rect) {
    if (!acceptsPointers() || held()) return;
    pointer_ = pointerId;
    origin_ = {rect.x + rect.z * 0.5f, rect.y + rect.w * 0.5f};
    // Fixed for the whole hold: a changed `range` or layout takes effect at the next press.
    reach_ = range > 0.0f ? range : 0.5f * std::min(rect.z, rect.w);
    reach_ = std::max(reach_, 1e-3f);
    follow(position);
}

void Joystick::pointerDrag(int pointerId, glm::vec2 position) {
    if (pointerId == pointer_) follow(position);
}

void Joystick::pointerUp(int pointerId) {
    if (pointerId == pointer_) centre();
}

void Joystick::follow(glm::vec2 position) {
    glm::vec2 offset = position - origin_;
    const float length = glm::length(offset);
    // Shortens the offset but keeps its direction: (30, 40) has length 50, so a reach of 25 makes
    // it (15, 20) and the amounts 0.6 and 0.8.
    if (length > reach_) offset *= reach_ / length;
    knob_ = offset;
    const float fraction = std::min(length / reach_, 1.0f);
    // The dead zone tests the length, not each axis, and the knob still moves inside it. The
    // amount is not rescaled, so just past a zone of 0.1 it starts near 0.1.
    amount_ = fraction <= deadZone ? glm::vec2(0.0f) : offset / reach_;
}

void Joystick::centre() {
    pointer_ = kNoPointer;
    knob_ = glm::vec2(0.0f);
    amount_ = glm::vec2(0.0f);
}

void Joystick::onDisable() {
    centre();
}

void Joystick::describe(TypeBuilder<Joystick>& t) {
    t.field("interactable", &Joystick::interactable);
    t.field("range", &Joystick::range);
    t.field("deadZone", &Joystick::deadZone);
}

// --- AxisButton

bool AxisButton::acceptsPointers() const {
    return interactable && isActiveAndEnabled();
}

void AxisButton::press(int id) {
    if (!acceptsPointers() || axis.empty()) return;
    holders_.press(id);
    runtime().input().set(axis, value);
}

void AxisButton::release(int id) {
    // True only when the last holder left, so earlier or stray releases do not touch the axis.
    if (holders_.release(id)) writeReleased();
}

void AxisButton::writeReleased() {
    if (axis.empty()) return;
    float other = 0.0f;
    // With buttons for -1 and 1 held on one axis, letting go of the second writes -1. If several
    // others are held, the last one found decides.
    for (AxisButton* b : scene().findComponents<AxisButton>())
        if (b != this && b->held() && b->axis == axis) other = b->value;
    runtime().input().set(axis, other);
}

void AxisButton::setHeld(bool held) {
    held ? press(HoldSet::kCode) : release(HoldSet::kCode);
}
void AxisButton::onKeyHeld(bool held) {
    held ? press(HoldSet::kKey) : release(HoldSet::kKey);
}
void AxisButton::pointerDown(int pointerId, glm::vec2) {
    press(pointerId);
}
void AxisButton::pointerUp(int pointerId) {
    release(pointerId);
}

void AxisButton::update() {
    if (held() && !axis.empty()) runtime().input().set(axis, value);
}

void AxisButton::onDisable() {
    // A button that was not held must not write, or disabling it would overwrite an axis that
    // something else drives.
    if (holders_.empty()) return;
    holders_.clear();
    // Going away with the scene: nothing else to ask, the axis simply ends at 0.
    if (object().isDestroying()) {
        if (!axis.empty()) runtime().input().set(axis, 0.0f);
        return;
    }
    writeReleased();
}

void AxisButton::describe(TypeBuilder<AxisButton>& t) {
    t.field("interactable", &AxisButton::interactable);
    t.field("axis", &AxisButton::axis);
    t.field("value", &AxisButton::value);
}

void registerTouchControlTypes(TypeRegistry& registry) {
    registry.add<TouchButton>("TouchButton");
    registry.add<SteeringWheel>("SteeringWheel");
    registry.add<Joystick>("Joystick");
    registry.add<AxisButton>("AxisButton");
}

} // namespace rc
