/// VehicleRecovery: puts a machine that lies on its side or its roof, or is
/// stuck, back on its wheels where it is.
///
/// `placeUpright` keeps the machine's heading (the direction its nose points in
/// the ground plane; for a machine standing on its nose or tail, the direction
/// its roof points) and its place in the ground plane, turns it upright and
/// sets it `lift` metres above the first static solid surface under it (the
/// ground; searched from 30 m above to 100 m below its origin), still: no
/// velocity, no spin. With no ground under it, it is set upright where it is.
/// The pose goes through the transform, so the physics body is moved there at
/// the next step (a teleport). Main thread, outside the physics step.
/// Units: metres.
#pragma once

namespace rc {

class VehicleController;

/// Returns whether ground was found under the machine.
bool placeUpright(VehicleController& vehicle, float lift = 0.5f);

} // namespace rc
