/// StaticProbe: rays against the still world — how far a camera can go along a
/// line before it meets solid ground or a wall, and where the ground is under a
/// point (static solid colliders; moving bodies such as stones or
/// the followed machine do not count, nor do triggers).
///
/// Runs a Bullet ray test on the runtime's physics world; without a physics
/// world everything is clear. Main thread only, outside the physics step.
#pragma once

#include <glm/glm.hpp>

namespace rc {
class Runtime;
}

namespace rc::vehicle_detail {

/// The share (0..1) of the segment from `from` to `to` that is clear: 1 when
/// nothing static and solid lies on it, else the fraction at the first hit.
float clearShare(Runtime& runtime, const glm::vec3& from, const glm::vec3& to);
/// The first static solid surface straight below `point` within `depth` metres
/// (searching from `rise` metres above it): true and its height in `groundY`.
bool groundBelow(Runtime& runtime, const glm::vec3& point, float rise, float depth, float& groundY);

} // namespace rc::vehicle_detail
