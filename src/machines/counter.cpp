/*
 * Keeps a running count of tagged objects entering the trigger and passes it on to the level flow.
 * An entry goes through counting, the completion test and the bar update in that order, so both
 * later steps see the new total; an exit only affects the particle object.
 */
#include "machines/counter.h"

#include "flow/GameManager.h"
#include "flow/RequiredRef.h"
#include "flow/levelMission.h"
#include "machines/VehicleLinks.h"
#include "platform/audio/Audio.h"
#include "platform/core/Object.h"
#include "platform/core/TypeBuilder.h"

void counter::onTriggerEnter(const rc::Contact& contact) {
    // A stone switched off by an earlier event of this same physics step is gone already.
    if (!vehiclelinks::otherIsLive(contact)) return;
    rc::Object* other = contact.otherObject();
    if (other->compareTag(kStoneTag)) {
        count += 1.0f;
        if (rc::Object* p = requiredRef(particle, *this, "particle")) p->setActive(true);
        if (rc::AudioSource* s = requiredRef(stoneBreak, *this, "stoneBreak")) s->play();
    }
    // Standing outside the tag branch, this also runs for entries that add nothing. From 99 one
    // stone gives 100 and completes the level; a scene value of 100 completes it on the first live
    // entry of anything.
    if (count >= kCompleteCount) {
        if (GameManager* gm = requiredRef(GameManager::instance, *this, "GameManager::instance"))
            gm->LevelComplete();
    }
    if (levelMission* mission = requiredRef(levelMission::instance, *this, "levelMission::instance"))
        mission->UpdateMe(count);
}

// There is no live test here, so an exit delivered for a stone already switched off still hides
// the effect.
void counter::onTriggerExit(const rc::Contact& contact) {
    rc::Object* other = contact.otherObject();
    if (!other || !other->compareTag(kStoneTag)) return;
    if (rc::Object* p = requiredRef(particle, *this, "particle")) p->setActive(false);
}

void counter::describe(rc::TypeBuilder<counter>& t) {
    t.field("count", &counter::count);
    t.field("particle", &counter::particle);
    t.field("stoneBreak", &counter::stoneBreak);
}
