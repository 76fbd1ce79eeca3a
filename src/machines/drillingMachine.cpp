/*
 * Takes the drilling task from the opening drive to the work itself. onFirstRun sets up the camera
 * and panels and hides the road objects; entering the stay area freezes the machine and starts
 * ExecuteAfterTime, which moves the machine to its working pose, changes the road's look and at
 * last shows the drilling button. The body stays frozen through all of this, and drilling is the
 * step that releases it. Exhaust and siren follow the throttle in fixedUpdate, whatever the stage.
 */
#include "machines/drillingMachine.h"

#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "machines/VehicleLinks.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TweenAnimation.h"
#include "platform/core/TypeBuilder.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"

#include <string>

using vehiclelinks::setActive;

rc::Handle<drillingMachine> drillingMachine::instance;

// The handle is set at creation, so it is already in place when this component's first run begins.
void drillingMachine::onCreate() {
    instance = handleAs<drillingMachine>();
}

void drillingMachine::onFirstRun() {
    vehiclelinks::frameFollowCamera(followCamera.get(), Distance, Height, *this, "followCamera");
    setActive(playerControls, true, *this, "playerControls");
    if (LevelManager* lm = LevelManager::instance.get()) {
        setActive(lm->instructionPanel, true, *lm, "instructionPanel");
    } else {
        rc::logError("drillingMachine on " + object().path() + ": no LevelManager to show the instructions");
    }
    // Hidden here so that ExecuteAfterTime can reveal them when the road's renderer is switched
    // off.
    showRoadObjects(false);
}

// An unset entry is logged with its index and passed over, so one gap in the list does not keep
// the later objects from being switched.
void drillingMachine::showRoadObjects(bool show) {
    for (size_t i = 0; i < roadObjects.size(); ++i) {
        if (rc::Object* o = roadObjects[i].get()) {
            o->setActive(show);
        } else {
            rc::logError("drillingMachine on " + object().path() + ": \"roadObjects\" entry " +
                         std::to_string(i) + " is not set; skipped");
        }
    }
}

void drillingMachine::fixedUpdate() {
    const bool throttling =
        vehiclelinks::throttleOf(&object(), *this, "(own vehicle)", &throttleReported_) != 0.0f;
    setActive(Exhausts, throttling, *this, "Exhausts", &exhaustReported_);
    setActive(sirenLights, throttling, *this, "sirenLights", &sirenReported_);
}

void drillingMachine::onTriggerEnter(const rc::Contact& contact) {
    // A null result means the contact does not count as reaching the stay area, and nothing else
    // happens.
    rc::Object* other = vehiclelinks::stayAreaOf(contact, kStayAreaTag);
    if (!other) return;
    if (GameManager* gm = GameManager::instance.get()) {
        setActive(gm->taskComplete, true, *gm, "taskComplete");
        gm->particles();
    } else {
        rc::logError("drillingMachine on " + object().path() + ": no GameManager for the stop");
    }
    // Only the collider goes off now, so the zone cannot be entered again during the waits; the
    // object in `stayArea` is hidden later by ExecuteAfterTime.
    if (auto* box = other->getComponent<rc::BoxCollider>()) box->setEnabled(false);
    vehiclelinks::setFrozen(&object(), true, *this, "(own body)");
    setActive(arrows, false, *this, "arrows");
    startRoutine(ExecuteAfterTime());
}

// Counted from the start, the notice goes and blackScreen is called at 2 s, the machine is moved
// and the road changed at 3 s, and the button appears at 5 s. A missing reference costs only its
// own step; the later ones keep the same timing.
rc::Routine drillingMachine::ExecuteAfterTime() {
    drillingdrag = true;
    co_await rc::WaitSeconds{2.0f};
    if (GameManager* gm = GameManager::instance.get()) {
        setActive(gm->taskComplete, false, *gm, "taskComplete");
        gm->blackScreen();
    }
    // Puts a second between the blackScreen call and the jump to the new pose, so the two do not
    // fall in the same frame.
    co_await rc::WaitSeconds{1.0f};
    // The marker supplies both position and rotation; if it is not set, the machine stays where it
    // stopped and the sequence goes on.
    if (rc::Object* pose = stayPossition.get()) {
        transform().setPosition(pose->transform().position());
        transform().setRotation(pose->transform().rotation());
    } else {
        vehiclelinks::reportMissing(*this, "stayPossition");
    }
    setActive(stayArea, false, *this, "stayArea");
    setActive(stayPossition, false, *this, "stayPossition");
    showRoadObjects(true);
    // Only the renderer is disabled. The road object stays active, so its other components, such
    // as a collider, are not switched off by this.
    if (rc::Object* surface = road.get()) {
        if (auto* mesh = surface->getComponent<rc::MeshRenderer>()) mesh->setEnabled(false);
    } else {
        vehiclelinks::reportMissing(*this, "road");
    }
    co_await rc::WaitSeconds{2.0f};
    setActive(drillingBtn, true, *this, "drillingBtn");
}

// Nothing in this class calls it; it is registered as an operation so that it can be bound from
// outside. A missing drill or animation is logged without returning, so the bar still appears and
// the body is still released, without which the machine would stay frozen.
void drillingMachine::drilling() {
    if (rc::Object* drill = body.get()) {
        if (auto* anim = drill->getComponent<rc::TweenAnimation>()) {
            anim->play();
        } else {
            rc::logError("drillingMachine on " + object().path() + ": \"body\" has no TweenAnimation");
        }
    } else {
        vehiclelinks::reportMissing(*this, "body");
    }
    setActive(healthBar, true, *this, "healthBar");
    vehiclelinks::setFrozen(&object(), false, *this, "(own body)");
}

// drillingdrag is left out because it is run-time state, set when ExecuteAfterTime begins.
void drillingMachine::describe(rc::TypeBuilder<drillingMachine>& t) {
    t.field("followCamera", &drillingMachine::followCamera);
    t.field("Distance", &drillingMachine::Distance);
    t.field("Height", &drillingMachine::Height);
    t.field("body", &drillingMachine::body);
    t.field("playerControls", &drillingMachine::playerControls);
    t.field("Exhausts", &drillingMachine::Exhausts);
    t.field("sirenLights", &drillingMachine::sirenLights);
    t.field("drillingBtn", &drillingMachine::drillingBtn);
    t.field("roadObjects", &drillingMachine::roadObjects);
    t.field("road", &drillingMachine::road);
    t.field("stayPossition", &drillingMachine::stayPossition);
    t.field("stayArea", &drillingMachine::stayArea);
    t.field("arrows", &drillingMachine::arrows);
    t.field("healthBar", &drillingMachine::healthBar);
    t.op("drilling", &drillingMachine::drilling);
}
