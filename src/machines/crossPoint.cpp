/*
 * Takes tagged objects out of play as they enter and turns each into progress and a revealed
 * piece, then runs the completion test and the bar update. `count` is both the percentage and the
 * index into fracturedStock, so changing how much a stone adds also changes which pieces appear.
 */
#include "machines/crossPoint.h"

#include "flow/GameManager.h"
#include "flow/RequiredRef.h"
#include "flow/levelMission.h"
#include "machines/VehicleLinks.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeBuilder.h"

#include <cmath>
#include <string>

void crossPoint::onTriggerEnter(const rc::Contact& contact) {
    // A stone switched off by an earlier event of this same physics step is gone already.
    if (!vehiclelinks::otherIsLive(contact)) return;
    rc::Object* other = contact.otherObject();
    if (other->compareTag(kStoneTag)) {
        // Once switched off, the stone fails the live test above if another event of the same step
        // reports it, so it is not counted twice.
        other->setActive(false);
        count += 1.0f;
        count += 1.0f;
        // From a count of 0 the first stone reveals entry 2 and the second entry 4. Once the count
        // reaches the list's length no more pieces appear, but counting goes on.
        if (count < static_cast<float>(fracturedStock.size())) {
            // Halves round to even, as the count's own rounding does.
            const float index = std::nearbyint(count);
            // Rounding can leave the range the test above allowed: with 5 entries a count of 4.6
            // passes it and rounds to 5. A negative starting count can also land here.
            if (index >= 0.0f && index < static_cast<float>(fracturedStock.size())) {
                if (rc::Object* piece = requiredRef(fracturedStock[size_t(index)], *this, "fracturedStock"))
                    piece->setActive(true);
            } else {
                rc::logError("crossPoint on " + object().path() + ": count " + std::to_string(count) +
                             " rounds to " + std::to_string(long(index)) + ", outside \"fracturedStock\" (" +
                             std::to_string(fracturedStock.size()) + " entries); no piece revealed");
            }
        }
    }
    // From 0 it takes 50 stones to get here. The bar update follows, so it receives the final
    // value as well.
    if (count >= kCompleteCount) {
        if (GameManager* gm = requiredRef(GameManager::instance, *this, "GameManager::instance"))
            gm->LevelComplete();
    }
    if (levelMission* mission = requiredRef(levelMission::instance, *this, "levelMission::instance"))
        mission->UpdateMe(count);
}

void crossPoint::describe(rc::TypeBuilder<crossPoint>& t) {
    t.field("count", &crossPoint::count);
    t.field("fracturedStock", &crossPoint::fracturedStock);
}
