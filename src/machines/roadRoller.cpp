/*
 * Polls the throttle each physics step and passes the resulting on/off state to the roller's
 * effect objects.
 */
#include "machines/roadRoller.h"

#include "machines/VehicleLinks.h"
#include "platform/core/Object.h"
#include "platform/core/TypeBuilder.h"

void roadRoller::fixedUpdate() {
    // Comparing with 0 makes a negative input count as on too.
    const bool on = vehiclelinks::throttleOf(player.get(), *this, "player", &throttleReported_) != 0.0f;
    // One report flag is shared by the whole list.
    for (auto& particles : silencerParticles)
        vehiclelinks::setActive(particles, on, *this, "silencerParticles", &particleReported_);
    vehiclelinks::setActive(sirenLights, on, *this, "sirenLights", &sirenReported_);
}

void roadRoller::describe(rc::TypeBuilder<roadRoller>& t) {
    t.field("player", &roadRoller::player);
    t.field("sirenLights", &roadRoller::sirenLights);
    t.field("silencerParticles", &roadRoller::silencerParticles);
}
