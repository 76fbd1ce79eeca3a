// LevelStage: loads one of the machine levels' scene pieces the way the gameplay
// scene includes it — under a level object, next to the game-flow objects whose
// ids the piece refers to ("missionBar", "missionFill", "missionPercent", and a
// GameManager with its driving controls "hud") — and goes live with real
// physics, so a test can play the level through as a player would.
#pragma once

#include "flow/GameManager.h"
#include "flow/LevelFlowTypes.h"
#include "machines/MachineTypesA.h"
#include "platform/audio/Audio.h"
#include "platform/core/AnimationTypes.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneLoader.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/TouchControls.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleTypes.h"

#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <string>

namespace machinetest {

struct LevelStage {
    rc::test::RuntimeTestContext ctx;
    rc::Object* holder = nullptr;

    rc::Status load(const std::string& piece) {
        rc::TypeRegistry& types = ctx.runtime().types();
        rc::registerUiTypes(types);
        rc::registerAudioTypes(types);
        rc::registerPhysicsTypes(types);
        rc::registerVehicleTypes(types);
        rc::registerRenderTypes(types);
        rc::registerTouchControlTypes(types);
        rc::registerAnimationTypes(types);
        registerLevelFlowTypes(types);
        registerMachineTypesA(types);
        holder = &ctx.scene().createInactiveObject("GamePlay");
        const std::string text = R"({"objects": [
          {"name": "Flow", "children": [
            {"name": "HUD", "id": "hud", "children": [{"name": "DrivingControls", "id": "drivingControls"}]},
            {"name": "HintCanvas", "id": "hintCanvas"},
            {"name": "MissionBar", "id": "missionBar", "active": false, "components": [{"type": "Image"}], "children": [
              {"name": "Fill", "id": "missionFill", "components": [{"type": "Image"}]},
              {"name": "Percent", "id": "missionPercent", "components": [{"type": "Text", "fields": {"text": "0%"}}]}]},
            {"name": "Black", "id": "black", "components": [{"type": "Image"}]},
            {"name": "CompletePanel", "id": "completePanel", "active": false},
            {"name": "Environment", "id": "environment"},
            {"name": "LevelNumber", "id": "levelNumber", "components": [{"type": "Text"}]},
            {"name": "Music", "id": "music", "components": [{"type": "AudioSource", "fields": {"clip": "music"}}]},
            {"name": "Cheer", "id": "cheer", "components": [{"type": "AudioSource", "fields": {"clip": "levelComplete"}}]},
            {"name": "LevelManager", "id": "lm", "components": [{"type": "LevelManager", "fields": {
              "envirnment": {"ref": "environment"}, "Levels": [{"ref": "level"}],
              "levelNumber": {"ref": "levelNumber"}}}]},
            {"name": "GameManager", "id": "gm", "components": [{"type": "GameManager", "fields": {
              "gamePlayControls": {"ref": "hud"}, "bgSource": {"ref": "music"}, "BlackScreen": {"ref": "black"},
              "levelCompleteSound": {"ref": "cheer"}, "completePan": {"ref": "completePanel"},
              "levelManager": {"ref": "lm"}}}]}]},
          {"name": "Level", "id": "level", "active": false, "children": [{"include": ")" +
                                 piece + R"(", "id": "task"}]}]})";
        rc::SceneLoader loader(types, std::string(RC_SOURCE_DIR) + "/content");
        rc::Status s = loader.loadText(text, "level-stage.json", ctx.scene(), *holder);
        if (!s) return s;
        holder->setActive(true);
        ctx.stepFrame();
        return s;
    }

    /// The object of that name in the level, also once the completed level's task
    /// area has been set loose in the world (a failed expectation, and the holder,
    /// when there is none).
    rc::Object& find(const std::string& name) {
        rc::Object* o = holder->findInChildren(name);
        if (!o) o = ctx.scene().findObject(name);
        EXPECT_NE(o, nullptr) << "no object " << name;
        return o ? *o : *holder;
    }
    bool completed() const { return GameManager::instance && GameManager::instance->levelselectioncheck; }
    void stepPhysics() {
        const double before = ctx.time().fixedTime;
        while (ctx.time().fixedTime == before)
            ctx.stepFrame();
    }
};

} // namespace machinetest
