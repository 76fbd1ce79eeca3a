/*
 * Switches listed scene objects on and off and plays out the dropping of a load as a timed
 * routine. Handles are resolved through requiredRef, and an element that resolves to null is
 * passed over while the rest of its list still runs. The loadN ops share activateAll; the paired
 * lists are read through entry, because their index comes from dumperObjects and may run past
 * their end. Progress of the routine leaves through the two event lists.
 */
#include "machines/levelLoad.h"

#include "flow/RequiredRef.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"

#include <string>

rc::Handle<levelLoad> levelLoad::instance;

void levelLoad::onFirstRun() {
    instance = handleAs<levelLoad>();
}

void levelLoad::activateAll(const ObjectList& set, const char* field) {
    for (const auto& ref : set)
        if (rc::Object* o = requiredRef(ref, *this, field)) o->setActive(true);
}

void levelLoad::load1() {
    activateAll(load1st, "load1st");
}
void levelLoad::load2() {
    activateAll(load2nd, "load2nd");
}
void levelLoad::load3() {
    activateAll(load3rd, "load3rd");
}
void levelLoad::load4() {
    activateAll(load4th, "load4th");
}
void levelLoad::load5() {
    activateAll(load5th, "load5th");
}
void levelLoad::load6() {
    activateAll(load6th, "load6th");
}
void levelLoad::load7() {
    activateAll(load7th, "load7th");
}
void levelLoad::load8() {
    activateAll(load8th, "load8th");
}

// Checks the range before resolving the handle: with 3 entries, index 3 is logged and gives
// nullptr, so callers need only a null test.
rc::Object* levelLoad::entry(const ObjectList& list, size_t index, const char* field) const {
    if (index >= list.size()) {
        rc::logError("levelLoad on " + object().path() + ": \"" + field + "\" has no entry " +
                     std::to_string(index) + " (it has " + std::to_string(list.size()) + "); skipped");
        return nullptr;
    }
    return requiredRef(list[index], *this, field);
}

// The length of dumperObjects sets the number of passes. With 3 dumper objects and 2 drop objects,
// the third pass still switches its dumper object off and then logs the absent entry.
void levelLoad::objectsOnOffindumper() {
    for (size_t i = 0; i < dumperObjects.size(); ++i) {
        if (rc::Object* o = requiredRef(dumperObjects[i], *this, "dumperObjects")) o->setActive(false);
        if (rc::Object* o = entry(dropObjects, i, "dropObjects")) o->setActive(true);
    }
}

void levelLoad::dropedableObjects() {
    startRoutine(dropeddelay());
}

rc::Routine levelLoad::dropeddelay() {
    // The list is read afresh after every wait: code may have changed it meanwhile.
    for (size_t i = 0; i < dumperObjects.size(); ++i) {
        // The wait comes before each index, the first included: with a delay of 2, three objects
        // are handled at about 2, 4 and 6 seconds.
        co_await rc::WaitSeconds{delay};
        // Both pointers are fetched after the wait and used before the next one, so no raw pointer
        // is held across a suspension.
        rc::Object* from = entry(dropObjects, i, "dropObjects");
        rc::Object* to = entry(dropedObjects, i, "dropedObjects");
        if (from && to) {
            runtime().tweens().move(*from, to->transform().position(), delay);
            to->setActive(true);
            from->setActive(false);
        }
        // Counting from i + 1 makes the last index report 100: four objects give 25, 50, 75, 100.
        // The zero test avoids a division by zero if the list was emptied during the wait.
        const size_t total = dumperObjects.size();
        onDropping.invoke(total > 0 ? 100.0f * float(i + 1) / float(total) : 100.0f);
    }
    // An empty dumperObjects list gets here at once, with no wait and no onDropping call.
    onDropped.invoke();
}

void levelLoad::describe(rc::TypeBuilder<levelLoad>& t) {
    t.field("load1st", &levelLoad::load1st);
    t.field("load2nd", &levelLoad::load2nd);
    t.field("load3rd", &levelLoad::load3rd);
    t.field("load4th", &levelLoad::load4th);
    t.field("load5th", &levelLoad::load5th);
    t.field("load6th", &levelLoad::load6th);
    t.field("load7th", &levelLoad::load7th);
    t.field("load8th", &levelLoad::load8th);
    t.field("loadingRoadParts", &levelLoad::loadingRoadParts);
    t.field("dumperPosition", &levelLoad::dumperPosition);
    t.field("dumperObjects", &levelLoad::dumperObjects);
    t.field("dropObjects", &levelLoad::dropObjects);
    t.field("dropedObjects", &levelLoad::dropedObjects);
    t.field("delay", &levelLoad::delay);
    t.field("onDropping", &levelLoad::onDropping);
    t.field("onDropped", &levelLoad::onDropped);
    t.op("load1", &levelLoad::load1);
    t.op("load2", &levelLoad::load2);
    t.op("load3", &levelLoad::load3);
    t.op("load4", &levelLoad::load4);
    t.op("load5", &levelLoad::load5);
    t.op("load6", &levelLoad::load6);
    t.op("load7", &levelLoad::load7);
    t.op("load8", &levelLoad::load8);
    t.op("objectsOnOffindumper", &levelLoad::objectsOnOffindumper);
    t.op("dropedableObjects", &levelLoad::dropedableObjects);
}
