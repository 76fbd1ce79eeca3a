/*
 * Prepares the level's objects once, then turns pushed progress values into the bar, the label and
 * a single stage event. Other code reaches it through the static instance, where the first live
 * component keeps its place. Missing references are logged and skip only their own step, so the
 * rest of the set-up continues.
 */
#include "flow/levelMission.h"

#include "flow/RequiredRef.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeBuilder.h"
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

rc::Handle<levelMission> levelMission::instance;

void levelMission::onFirstRun() {
    if (instance.empty()) instance = handleAs<levelMission>();
    for (auto& on : levelObjectsOn)
        if (rc::Object* o = requiredRef(on, *this, "levelObjectsOn")) o->setActive(true);
    // Runs second, so an object listed in both arrays ends up inactive.
    for (auto& off : levelObjectsOff)
        if (rc::Object* o = requiredRef(off, *this, "levelObjectsOff")) o->setActive(false);
    if (rc::Object* player = requiredRef(workingPalyer, *this, "workingPalyer")) {
        player->setActive(true);
        // Nested under the player check: without a start object the player is still activated, but
        // stays where it was placed.
        if (rc::Object* start = requiredRef(levelPos, *this, "levelPos")) {
            player->transform().setPosition(start->transform().position());
            player->transform().setRotation(start->transform().rotation());
        }
    }
    if (rc::Text* text = requiredRef(levelInstructionText, *this, "levelInstructionText"))
        text->object().setActive(true);
}

std::string levelMission::percentText(float value) {
    // Only the top is capped: 250 becomes 100, while -5 passes through and reads "-5%".
    const float p = std::min(value / 100.0f, 1.0f) * 100.0f;
    // nearbyint follows the default rounding mode: to nearest, halves to even.
    const float whole = std::nearbyint(p) + 0.0f; // + 0 turns -0 into 0
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f%%", static_cast<double>(whole));
    return buf;
}

void levelMission::UpdateMe(float value) {
    // Must come first, because NaN would pass through the cap in percentText and fail the stage
    // comparison.
    if (std::isnan(value)) {
        rc::logError("levelMission.UpdateMe: progress is not a number; ignored");
        return;
    }
    if (rc::Image* bar = requiredRef(fillBar, *this, "fillBar")) bar->setFillAmount(value / 100.0f);
    if (rc::Text* label = requiredRef(percentage, *this, "percentage")) label->setText(percentText(value));
    // With stagePercent 50, a jump from 40 to 60 fires the stage; falling to 30 and rising again
    // does not.
    if (stagePercent > 0.0f && value >= stagePercent && !stageReached_) {
        // Set before the events run, so an event that calls UpdateMe again cannot fire the stage
        // twice.
        stageReached_ = true;
        onStage.invoke();
    }
}

void levelMission::describe(rc::TypeBuilder<levelMission>& t) {
    t.field("fillBar", &levelMission::fillBar);
    t.field("percentage", &levelMission::percentage);
    t.field("healthBar", &levelMission::healthBar);
    t.field("levelInstructionText", &levelMission::levelInstructionText);
    t.field("workingPalyer", &levelMission::workingPalyer);
    t.field("levelPos", &levelMission::levelPos);
    t.field("levelObjectsOn", &levelMission::levelObjectsOn);
    t.field("levelObjectsOff", &levelMission::levelObjectsOff);
    t.field("onLevelComplete", &levelMission::onLevelComplete);
    t.field("stagePercent", &levelMission::stagePercent);
    t.field("onStage", &levelMission::onStage);
    t.op("UpdateMe", &levelMission::UpdateMe);
}
