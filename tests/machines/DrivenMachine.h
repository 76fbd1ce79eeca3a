// DrivenMachine: builders for the driven-machine tests — a flat ground, a machine
// with its vehicle controller, the level manager with the level being played,
// a follow camera, and helpers that run the frame loop to a game-time moment or
// to the next physics step.
#pragma once

#include "flow/LevelManager.h"
#include "flow/Preferences.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/FollowCamera.h"
#include "platform/vehicle/VehicleController.h"

#include "support/RuntimeTestContext.h"

#include <string>

namespace drivetest {

inline rc::Object& makeGround(rc::Scene& scene) {
    rc::Object& g = scene.createObject("Ground");
    g.transform().setPosition({0.0f, -1.0f, 0.0f});
    g.addComponent<rc::BoxCollider>()->setSize({400.0f, 2.0f, 400.0f});
    return g;
}

/// A 2 × 1.2 × 4 m machine (chassis collider on its own object) built inactive at
/// `position`, with its vehicle controller as the first component, so that the
/// controllers added later read the throttle of the same physics step. The caller
/// adds its components and then activates it. `floating`: no gravity, for tests
/// that set the speed by hand.
inline rc::Object& makeMachine(rc::Scene& scene, const std::string& name, glm::vec3 position,
                               bool floating = false, bool tracked = false) {
    rc::Object& o = scene.createInactiveObject(name);
    o.setTag("Player");
    o.transform().setPosition(position);
    auto* chassis = o.addComponent<rc::BoxCollider>();
    chassis->setSize({2.0f, 1.2f, 4.0f});
    chassis->setCenter({0.0f, 0.6f, 0.0f});
    auto* vehicle = o.addComponent<rc::VehicleController>();
    vehicle->setTracked(tracked);
    auto& body = rc::Rigidbody::ensure(o, vehicle->settings().mass);
    if (floating) {
        body.setUseGravity(false);
        body.setKeepAwake(true);
    }
    return o;
}

inline rc::VehicleController& vehicleOf(rc::Object& machine) {
    return *machine.getComponent<rc::VehicleController>();
}
inline rc::Rigidbody& bodyOf(rc::Object& machine) {
    return *machine.getComponent<rc::Rigidbody>();
}

/// A camera rig with the vehicle's follow camera.
inline rc::FollowCamera& makeFollowCamera(rc::Scene& scene) {
    return *scene.createObject("FollowCamera").addComponent<rc::FollowCamera>();
}

/// The scene's LevelManager playing `level` (ten empty level roots), with its
/// instruction panel hidden. Made before the machine, so that it is the
/// `LevelManager::instance` by the time the machine first runs.
inline LevelManager& makeLevelManager(rc::Scene& scene, int level) {
    Preferences::Instance().Level(level);
    rc::Object& o = scene.createInactiveObject("LevelManager");
    auto* lm = o.addComponent<LevelManager>();
    lm->envirnment = scene.createObject("Environment").handle();
    lm->levelNumber = scene.createObject("LevelNumber").addComponent<rc::Text>()->handleAs<rc::Text>();
    for (int i = 1; i <= 10; ++i) {
        rc::Object& root = scene.createObject("Level" + std::to_string(i));
        root.setActive(false);
        lm->Levels.push_back(root.handle());
    }
    rc::Object& panel = scene.createObject("InstructionPanel");
    panel.setActive(false);
    lm->instructionPanel = panel.handle();
    o.setActive(true);
    return *lm;
}

/// Runs frames until the next physics step has run.
inline void stepPhysics(rc::test::RuntimeTestContext& ctx) {
    const double before = ctx.time().fixedTime;
    while (ctx.time().fixedTime == before)
        ctx.stepFrame();
}

/// Runs frames until game time has reached `start + seconds` (within rounding).
inline void runUntilGameTime(rc::test::RuntimeTestContext& ctx, double start, double seconds) {
    while (ctx.time().time + 1e-6 < start + seconds)
        ctx.stepFrame();
}

} // namespace drivetest
