/*
 * Polls the tag of the water surfaces once a frame and takes the loss of the hazard tag as the
 * sign that a machine went in. surfaces_ and armed_ are filled together in onFirstRun, so one
 * index serves both, and update compares the remembered state with the present one to find the
 * change. The first change calls fire, which places the splash and sets the message at once and
 * leaves the timed parts to the routines stopSplash and sink. happened_ keeps this to a single
 * run.
 */
#include "machines/WaterMishap.h"

#include "machines/waterMoving.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/VehicleController.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

void WaterMishap::onFirstRun() {
    for (waterMoving* w : scene().findComponents<waterMoving>(true)) {
        surfaces_.push_back(w->handleAs<waterMoving>());
        armed_.push_back(w->object().tag() == waterMoving::kHazardTag);
    }
}

void WaterMishap::update() {
    for (size_t i = 0; i < surfaces_.size(); ++i) {
        const waterMoving* w = surfaces_[i].get();
        const bool armed = w && w->object().tag() == waterMoving::kHazardTag;
        // A handle that yields null also reads as unarmed, so the test of w keeps a vanished
        // surface from counting as a hit.
        if (armed_[i] && !armed && w && !happened_) fire(*w);
        armed_[i] = armed;
    }
}

void WaterMishap::fire(const waterMoving& surface) {
    happened_ = true;
    rc::VehicleController* vehicle = rc::VehicleController::activePlayer(scene());
    if (rc::ParticleEmitter* fx = splash.get()) {
        glm::vec3 at = vehicle ? vehicle->transform().position() : surface.transform().position();
        // X and Z come from the vehicle and the height from the surface: a vehicle at (4, 3, 7)
        // over water at height 1 puts the splash at (4, 1, 7).
        at.y = surface.transform().position().y;
        fx->transform().setPosition(at);
        fx->object().setActive(true);
        fx->play();
        startRoutine(stopSplash());
    }
    if (rc::Object* panel = gameOverPanel.get())
        if (rc::Object* message = panel->find("Message"))
            if (auto* text = message->getComponent<rc::Text>()) text->setText(waterText);
    if (vehicle) startRoutine(sink(vehicle->handleAs<rc::VehicleController>()));
}

rc::Routine WaterMishap::stopSplash() {
    co_await rc::WaitSeconds{splashSeconds};
    if (rc::ParticleEmitter* fx = splash.get()) fx->stop();
}

rc::Routine WaterMishap::sink(rc::Handle<rc::VehicleController> vehicle) {
    rc::VehicleController* v = vehicle.get();
    if (!v) co_return;
    if (rc::Rigidbody* body = v->rigidbody()) body->setKinematic(true);
    const glm::vec3 from = v->transform().position();
    const glm::quat tilt0 = v->transform().rotation();
    // Multiplying on the right pitches about the machine's own X axis, whatever its heading.
    const glm::quat tilt1 =
        tilt0 * glm::angleAxis(glm::radians(sinkPitchDegrees), glm::vec3(1.0f, 0.0f, 0.0f));
    for (float t = 0.0f; t < sinkSeconds;) {
        co_await rc::NextFrame{};
        // The vehicle may go away during the wait, so the handle is resolved again each frame
        // before the pointer is used.
        v = vehicle.get();
        if (!v) co_return;
        t += runtime().time().deltaTime;
        // The clamp makes the last frame land exactly on the full depth. With the defaults, t =
        // 0.5 gives s = 0.5 and eased = 0.75, so the machine is 1.35 down, quick at first and
        // slowing towards the end.
        const float s = std::min(t / std::max(sinkSeconds, 1e-3f), 1.0f);
        const float eased = s * (2.0f - s);
        v->transform().setPosition(from - glm::vec3(0.0f, sinkMetres * eased, 0.0f));
        v->transform().setRotation(glm::slerp(tilt0, tilt1, eased));
    }
}

void WaterMishap::describe(rc::TypeBuilder<WaterMishap>& t) {
    t.field("splash", &WaterMishap::splash);
    t.field("gameOverPanel", &WaterMishap::gameOverPanel);
    t.field("waterText", &WaterMishap::waterText);
    t.field("splashSeconds", &WaterMishap::splashSeconds);
    t.field("sinkMetres", &WaterMishap::sinkMetres);
    t.field("sinkSeconds", &WaterMishap::sinkSeconds);
    t.field("sinkPitchDegrees", &WaterMishap::sinkPitchDegrees);
}
