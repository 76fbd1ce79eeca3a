/*
 * Reduces the machine's orientation to a single yaw angle and writes it back through the
 * transform, which drops pitch and roll, then clears the motion of the body if there is one.
 */
#include "platform/vehicle/VehicleRecovery.h"

#include "platform/core/Object.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/detail/StaticProbe.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

namespace rc {

bool placeUpright(VehicleController& vehicle, float lift) {
    Transform& t = vehicle.transform();
    glm::vec3 nose = t.forward();
    // The limit is a squared length: a horizontal part under 0.1, a nose within about 6 degrees of
    // vertical, gives atan2 too little to work with.
    if (nose.x * nose.x + nose.z * nose.z < 0.01f) nose = t.up(); // standing on its nose or tail
    const float heading = std::atan2(nose.x, nose.z);
    glm::vec3 at = t.position();
    float groundY = 0.0f;
    const bool found = vehicle_detail::groundBelow(vehicle.runtime(), at, 30.0f, 100.0f, groundY);
    if (found) at.y = groundY + lift;
    t.setPosition(at);
    t.setRotation(glm::angleAxis(heading, glm::vec3(0.0f, 1.0f, 0.0f)));
    if (Rigidbody* body = vehicle.rigidbody()) {
        body->setVelocity(glm::vec3(0.0f));
        body->setAngularVelocity(glm::vec3(0.0f));
    }
    return found;
}

} // namespace rc
