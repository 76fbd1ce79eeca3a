// TaskStage: the game-flow pieces a machine task reports to — a GameManager with
// its driving controls and music, and a levelMission with its bar — plus the
// physics builders the machine tests share (zones, stones, bodies).
//
// Completion is observed the way a player would notice it: the first
// LevelComplete sets `levelselectioncheck`, and every call stops the music, so
// `armMusic()` before a contact and `musicStopped()` after it tell whether that
// contact completed the level (again).
#pragma once

#include "flow/GameManager.h"
#include "flow/levelMission.h"
#include "platform/audio/Audio.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/VehicleController.h"

#include "support/RuntimeTestContext.h"

#include <string>

namespace machinetest {

inline rc::Object& makeObject(rc::Scene& scene, const std::string& name, rc::Object* parent = nullptr,
                              bool active = true) {
    rc::Object& o = scene.createObject(name, parent);
    o.setActive(active);
    return o;
}

/// A static box collider (a trigger when `trigger`) of full edge lengths `size` at world `position`.
inline rc::Object& makeBoxAt(rc::Scene& scene, const std::string& name, const std::string& tag,
                             const glm::vec3& position, const glm::vec3& size, bool trigger,
                             rc::Object* parent = nullptr) {
    rc::Object& o = scene.createObject(name, parent);
    o.setTag(tag);
    o.transform().setPosition(position);
    auto* box = o.addComponent<rc::BoxCollider>();
    box->setSize(size);
    box->setIsTrigger(trigger);
    return o;
}

/// Runs frames until `steps` more physics steps (and their contacts) have happened.
inline void stepPhysics(rc::test::RuntimeTestContext& ctx, int steps = 1) {
    for (int i = 0; i < steps; ++i) {
        const double before = ctx.time().fixedTime;
        while (ctx.time().fixedTime == before)
            ctx.stepFrame();
    }
}

/// A body that floats (no gravity), so a test can place it or drive it at a set velocity.
inline rc::Rigidbody& makeFloatingBody(rc::Object& o) {
    auto* body = o.addComponent<rc::Rigidbody>();
    body->setUseGravity(false);
    body->setKeepAwake(true);
    return *body;
}

/// A player vehicle controller on `o` (after any body already there). No input
/// source is installed, so a test drives it by writing its input record.
inline rc::VehicleController& makeVehicle(rc::Object& o) {
    auto* vehicle = o.addComponent<rc::VehicleController>();
    vehicle->setIsPlayer(true);
    return *vehicle;
}

struct TaskStage {
    rc::test::RuntimeTestContext& ctx;
    rc::Object& flow;
    rc::Object& controls;
    GameManager* gm;
    rc::AudioSource* music;
    rc::Object& healthBar;
    rc::Image* fill;
    rc::Text* percent;
    levelMission* mission;

    explicit TaskStage(rc::test::RuntimeTestContext& context)
        : ctx(context), flow(makeObject(ctx.scene(), "Flow")),
          controls(makeObject(ctx.scene(), "Controls", &flow)),
          gm(makeObject(ctx.scene(), "GameManager", &flow).addComponent<GameManager>()),
          music(makeObject(ctx.scene(), "Music", &flow).addComponent<rc::AudioSource>()),
          healthBar(makeObject(ctx.scene(), "MissionBar", &flow, false)),
          fill(makeObject(ctx.scene(), "Fill", &healthBar).addComponent<rc::Image>()),
          percent(makeObject(ctx.scene(), "Percent", &healthBar).addComponent<rc::Text>()),
          mission(makeObject(ctx.scene(), "Mission", &flow).addComponent<levelMission>()) {
        music->clip = "music";
        gm->gamePlayControls = controls.handle();
        gm->bgSource = music->handleAs<rc::AudioSource>();
        gm->BlackScreen =
            makeObject(ctx.scene(), "Black", &flow).addComponent<rc::Image>()->handleAs<rc::Image>();
        mission->fillBar = fill->handleAs<rc::Image>();
        mission->percentage = percent->handleAs<rc::Text>();
        mission->healthBar = healthBar.handle();
        rc::Object& start = makeObject(ctx.scene(), "StartPoint", &flow);
        mission->workingPalyer = start.handle();
        mission->levelPos = start.handle();
        mission->levelInstructionText = makeObject(ctx.scene(), "Instruction", &flow, false)
                                            .addComponent<rc::Text>()
                                            ->handleAs<rc::Text>();
        auto* cheer = makeObject(ctx.scene(), "Cheer", &flow).addComponent<rc::AudioSource>();
        gm->levelCompleteSound = cheer->handleAs<rc::AudioSource>();
        gm->completePan = makeObject(ctx.scene(), "CompletePanel", &flow, false).handle();
    }

    /// Lines of the log that name `component` ("frontLoader on ...") at warning level or above.
    int problemsOf(const std::string& component) const {
        int n = 0;
        for (const auto& line : ctx.log().lines())
            if (line.level >= rc::LogLevel::Warning && line.text.rfind(component + " on ", 0) == 0) ++n;
        return n;
    }

    bool completed() const { return gm->levelselectioncheck; }
    /// Starts the music, so that the next LevelComplete shows by stopping it.
    void armMusic() { music->play(); }
    bool musicStopped() const { return !music->isPlaying(); }
    const std::string& shownPercent() const { return percent->text; }
};

} // namespace machinetest
