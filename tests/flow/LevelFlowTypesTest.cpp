// The level-flow types as scene files see them: every declared field and
// operation name loads, and button bindings reach the operations.
#include "flow/LevelFlowTypes.h"

#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "flow/MissionUI.h"
#include "flow/ProgressBar.h"
#include "flow/levelMission.h"
#include "flow/typeWritter.h"
#include "platform/audio/Audio.h"
#include "platform/core/Object.h"
#include "platform/core/SceneLoader.h"
#include "platform/ui/Widgets.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

using rc::test::RuntimeTestContext;

namespace {

// Env and Level1 are declared inactive, so the checks that they are on later pass only if
// something in the flow activated them. Each ref names an id declared in this same text; several
// components share one label, panel or image, which is enough for the names to resolve.
const char* kScene = R"({"objects": [
  {"name": "Env", "id": "env", "active": false},
  {"name": "Level1", "id": "l1", "active": false, "children": [{"name": "Machine"}]},
  {"name": "Panel", "id": "panel", "active": false},
  {"name": "Label", "id": "label", "components": [{"type": "Text", "fields": {"text": "Go"}}]},
  {"name": "Fill", "id": "fill", "components": [{"type": "Image"}]},
  {"name": "Sound", "id": "sound", "components": [{"type": "AudioSource", "fields": {"clip": "click"}}]},
  {"name": "Flow", "components": [
    {"type": "LevelManager", "id": "lm", "fields": {"envirnment": {"ref": "env"}, "Levels": [{"ref": "l1"}],
      "currentLevel": 0, "levelNumber": {"ref": "label"}, "instructionPanel": {"ref": "panel"},
      "testLevel": false, "testLevelNum": 1}},
    {"type": "GameManager", "fields": {"gamePlayControls": {"ref": "panel"}, "completePan": {"ref": "panel"},
      "gameOverPan": {"ref": "panel"}, "pausePan": {"ref": "panel"}, "nextButton": {"ref": "panel"},
      "BlackScreen": {"ref": "fill"}, "taskComplete": {"ref": "panel"}, "congratsParticles": [{"ref": "panel"}],
      "levelCompleteSound": {"ref": "sound"}, "levelFailedSound": {"ref": "sound"},
      "levelselectioncheck": false, "bgSource": {"ref": "sound"}, "levelManager": {"ref": "lm"},
      "called": false}},
    {"type": "levelMission", "fields": {"fillBar": {"ref": "fill"}, "percentage": {"ref": "label"},
      "healthBar": {"ref": "panel"}, "levelInstructionText": {"ref": "label"}, "workingPalyer": {"ref": "panel"},
      "levelPos": {"ref": "env"}, "levelObjectsOn": [], "levelObjectsOff": []}},
    {"type": "ProgressBar", "id": "bar", "fields": {"allControls": {"ref": "panel"}, "craneConstrols": {"ref": "panel"},
      "progressCount": {"ref": "label"}, "fillImage": {"ref": "fill"}, "totalObjects": 4, "percentage": 0,
      "currCount": 0}},
    {"type": "MissionUI", "fields": {"txtMission": {"ref": "label"}, "panelMission": {"ref": "panel"},
      "myCanvas": {"ref": "panel"}, "missions": ["Drill the holes"], "tapped": false}}]},
  {"name": "Story", "components": [{"type": "Text", "fields": {"text": "Hi"}},
    {"type": "typeWritter", "fields": {"txt": null, "story": "", "sound": {"ref": "sound"}, "okButton": {"ref": "panel"}}}]},
  {"name": "Buttons", "components": [
    {"type": "Button", "id": "progress", "fields": {"onClick": [{"ref": "bar", "op": "Progress", "arg": 100}]}},
    {"type": "Button", "id": "ok", "fields": {"onClick": [{"ref": "lm", "op": "Ok"}]}}]}
]})";

} // namespace

// The buttons are clicked through their onClick data instead of calling Progress or Ok directly,
// so the operation names themselves are under test along with the code behind them.
TEST(LevelFlowTypes, EveryFieldAndOperationLoadsFromASceneFile) {
    RuntimeTestContext ctx;
    rc::TypeRegistry& types = ctx.runtime().types();
    // All three registrations come before the load, because the scene text mixes Text, Image,
    // Button and AudioSource with the level-flow types and the loader builds them from this
    // registry.
    rc::registerUiTypes(types);
    rc::registerAudioTypes(types);
    registerLevelFlowTypes(types);

    // Loading under an inactive holder keeps the components from starting until their fields and
    // refs are set; setActive below then brings them up together.
    rc::Object& holder = ctx.scene().createInactiveObject("holder");
    rc::SceneLoader loader(types, {});
    const rc::Status s = loader.loadText(kScene, "flow.json", ctx.scene(), holder);
    // A failed load must end the test here, since the find calls below dereference their results
    // without a check.
    ASSERT_TRUE(s.ok) << s.error;
    holder.setActive(true);
    ctx.stepFrame();

    auto* bar = ctx.scene().findComponent<ProgressBar>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->totalObjects, 4);
    // The indexes follow the order in the scene text: buttons[0] is "progress" and buttons[1] is
    // "ok".
    auto buttons = holder.find("Buttons")->getComponents<rc::Button>();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_TRUE(buttons[0]->click());
    // One click passes 100 but moves currCount from 0 to 1, so the argument is not what gets added
    // to the count.
    EXPECT_EQ(bar->currCount, 1);

    auto* lm = ctx.scene().findComponent<LevelManager>();
    ASSERT_NE(lm, nullptr);
    // The store holds no level and testLevel is false, so level 1 opens although the scene gives
    // currentLevel as 0.
    EXPECT_TRUE(holder.find("Level1")->activeSelf());
    EXPECT_TRUE(holder.find("Env")->activeSelf());
    // The panel is declared inactive, so it is switched on by hand; otherwise the check after the
    // click could pass without Ok having hidden anything.
    holder.find("Panel")->setActive(true);
    EXPECT_TRUE(buttons[1]->click());
    EXPECT_FALSE(holder.find("Panel")->activeSelf()); // level 1: Ok hides the instruction panel
    EXPECT_EQ(ctx.scene().findComponent<MissionUI>()->missions.size(), 1u);
}
