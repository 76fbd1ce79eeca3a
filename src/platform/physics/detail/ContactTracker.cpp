/*
 * Turns Bullet's contact points into trigger and collision events. `collect` reduces the manifolds
 * to one sorted entry per collider pair in found_; `dispatch` merges that list with previous_, the
 * records of the last step, and sends what follows from the difference. Both lists must be sorted
 * by key and free of duplicates for the merge to work. Events go out only after previous_ holds
 * the new state, and a collider that ends its pairs during that time is queued until the sending
 * is over.
 */
#include "platform/physics/detail/ContactTracker.h"

#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/BulletState.h"

#include <algorithm>

namespace rc::physics_detail {

namespace {

bool onMovingBody(const ColliderState& c) {
    return c.owner && c.owner->moving;
}

// Narrower than onMovingBody: a kinematic body moves but is not dynamic, so it can set off a
// trigger against a static collider yet makes no collision pair with one.
bool onDynamicBody(const ColliderState& c) {
    return c.owner && c.owner->dynamicType;
}

/// Not simulated in this step: a body asleep before and after it, or a static collider.
bool objectAsleep(const btCollisionObject* o) {
    if (o->isActive()) return false;
    return o->getUserIndex() != kUserBody || !static_cast<const BodyState*>(o->getUserPointer())->wasActive;
}

/// A body made of several colliders: its contact points can belong to different ones.
bool isCompound(const btCollisionObject* o) {
    return o->getUserIndex() == kUserBody && !static_cast<const BodyState*>(o->getUserPointer())->direct;
}

// A collider without an owner counts as standing still.
btVector3 velocityOf(const ColliderState& c) {
    return c.owner ? c.owner->velocityBeforeStep : btVector3(0, 0, 0);
}

} // namespace

void ContactTracker::collect(WorldState& w) {
    found_.clear();
    const float slop = w.settings.contactSlop;
    const int manifolds = w.dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = w.dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (objectAsleep(o0) && objectAsleep(o1)) continue; // its record carries over
        // Points of a compound can belong to different colliders; others to one pair only.
        const bool perPoint = isCompound(o0) || isCompound(o1);
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            // Bullet reports a gap as a positive distance and penetration as a negative one. With
            // a slop of 0.01, points up to 0.01 apart still count as touching.
            if (pt.getDistance() > slop) continue;
            ColliderState* a = colliderAt(o0, pt.m_index0);
            ColliderState* b = colliderAt(o1, pt.m_index1);
            // Colliders of one body never pair with each other. The owner is tested for null
            // first, because two colliders without owners would otherwise look like parts of the
            // same body.
            if (!a || !b || a == b || (a->owner && a->owner == b->owner)) continue;
            PairKind kind = PairKind::Collision;
            if (a->trigger || b->trigger) {
                if (!onMovingBody(*a) && !onMovingBody(*b)) continue;
                kind = PairKind::Trigger;
            } else if (!onDynamicBody(*a) && !onDynamicBody(*b)) {
                continue;
            }
            glm::vec3 normal = toGlm(pt.m_normalWorldOnB); // on b, towards a
            // Bullet may list the two objects in either order. Putting the lower id first gives a
            // pair the same key in each step: ids 7 and 3 become a = 3, b = 7, and the normal
            // flips so that it still points towards a.
            if (a->id > b->id) {
                std::swap(a, b);
                normal = -normal;
            }
            Found f{PairKey{a->id, a->generation, b->id, b->generation, kind},
                    a,
                    b,
                    toGlm((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * btScalar(0.5)),
                    normal,
                    0.0f};
            // The simulation has already run, so the current velocities include the bounce; the
            // ones kept from before the step give the speed of the impact.
            if (kind == PairKind::Collision) f.speed = (velocityOf(*a) - velocityOf(*b)).length();
            found_.push_back(f);
            if (!perPoint) break;
        }
    }
    // Several points of a compound can name the same pair. Sorting brings them together so that
    // `unique` leaves one, and gives `dispatch` the order its merge relies on.
    std::sort(found_.begin(), found_.end(), [](const Found& l, const Found& r) { return l.key < r.key; });
    found_.erase(std::unique(found_.begin(), found_.end(),
                             [](const Found& l, const Found& r) { return l.key == r.key; }),
                 found_.end());
}

namespace {
// A collider that is not placed is never asleep, so its record cannot carry over. One in its
// owner's shape follows the body's state before and after the step; a standalone one is judged by
// its own object, which must be in the world.
bool asleep(const ColliderState& c) {
    if (!c.placed) return false;
    if (c.owner && c.childIndex >= 0) return !c.owner->wasActive && !c.owner->body->isActive();
    return c.standalone && c.standalone->isInWorld() && objectAsleep(c.standalone.get());
}
} // namespace

// A changed placement number means the collider was put into Bullet anew since it was last seen
// touching. A record made at placement 4 does not carry over at 5, even if both parties sleep.
bool ContactTracker::carriesOver(const Record& r) {
    for (int s = 0; s < 2; ++s)
        if (r.state[s]->placement != r.placement[s] || !asleep(*r.state[s])) return false;
    return true;
}

// The first loop gathers the handles of both sides and the second crosses them over, so each
// side's Contact names the other party. relativeSpeed is set here only: it stays the speed at
// entry however long the pair lasts.
ContactTracker::Record ContactTracker::makeRecord(const Found& f) {
    Record r;
    r.key = f.key;
    ColliderState* sides[2] = {f.a, f.b};
    Handle<Object> objects[2];
    Handle<Component> colliders[2];
    for (int s = 0; s < 2; ++s) {
        Collider& c = *sides[s]->component;
        objects[s] = c.object().handle();
        // Without an owner the handle stays empty, and `send` then has only the collider's own
        // object to tell.
        if (sides[s]->owner) r.body[s] = sides[s]->owner->component->object().handle();
        colliders[s] = Handle<Component>(c.shared_from_this());
        r.state[s] = sides[s];
        r.placement[s] = sides[s]->placement;
    }
    for (int s = 0; s < 2; ++s) {
        Contact& c = r.contact[s];
        c.self = objects[s];
        c.other = objects[1 - s];
        c.otherBody = r.body[1 - s];
        c.otherCollider = colliders[1 - s];
        c.relativeSpeed = f.speed;
    }
    refresh(r, f);
    return r;
}

// Relies on side 0 being a in both arguments, which equal keys ensure. Each side gets the normal
// that points towards itself. Renewing the placements lets the pair carry over later if its
// parties fall asleep.
void ContactTracker::refresh(Record& r, const Found& f) {
    r.contact[0].point = f.point;
    r.contact[1].point = f.point;
    r.contact[0].normal = f.normal;
    r.contact[1].normal = -f.normal;
    r.placement[0] = f.a->placement;
    r.placement[1] = f.b->placement;
}

void ContactTracker::dispatch() {
    enters_.clear();
    stays_.clear();
    exits_.clear();
    // Merge this step's pairs with the last step's, in key order. Pairs whose
    // parties both slept through the step carry over unchanged.
    ops_.clear();
    bool changed = false;
    size_t i = 0;
    size_t j = 0;
    while (i < found_.size() || j < previous_.size()) {
        const bool haveFound = i < found_.size();
        const bool havePrev = j < previous_.size();
        // With last keys {A, C} and found keys {A, B}, A gives Match, B gives Enter, and C gives
        // Keep if both its parties slept, otherwise Exit.
        if (havePrev && (!haveFound || previous_[j].key < found_[i].key)) {
            const Record& r = previous_[j];
            const bool carried = carriesOver(r);
            ops_.push_back({carried ? Op::Keep : Op::Exit, j++, 0});
            changed = changed || !carried;
        } else if (haveFound && (!havePrev || found_[i].key < previous_[j].key)) {
            ops_.push_back({Op::Enter, 0, i++});
            changed = true;
        } else {
            ops_.push_back({Op::Match, j++, i++});
        }
    }
    // Here ops_ holds only Keep and Match, so previous_ already has the right records in the right
    // order and nothing needs to move.
    if (!changed) {
        // The same pairs as last step: update in place.
        for (const Op& op : ops_) {
            Record& r = previous_[op.prev];
            if (op.kind == Op::Match) refresh(r, found_[op.found]);
            if (r.key.kind == PairKind::Trigger) stays_.push_back(op.prev);
        }
    } else {
        next_.clear();
        if (next_.capacity() < ops_.size()) next_.reserve(2 * ops_.size()); // room to gain pairs
        for (const Op& op : ops_) {
            switch (op.kind) {
            case Op::Enter:
                // The indices in enters_ and stays_ count positions in next_. They become valid
                // for previous_ with the swap below, which therefore has to come before the
                // sending.
                enters_.push_back(next_.size());
                next_.push_back(makeRecord(found_[op.found]));
                break;
            case Op::Exit:
                // Moved out, because the exit event still needs the record after the old list has
                // been cleared.
                exits_.push_back(std::move(previous_[op.prev]));
                break;
            case Op::Match:
                refresh(previous_[op.prev], found_[op.found]);
                [[fallthrough]];
            case Op::Keep:
                if (previous_[op.prev].key.kind == PairKind::Trigger) stays_.push_back(next_.size());
                next_.push_back(std::move(previous_[op.prev]));
                break;
            }
        }
        previous_.swap(next_);
        next_.clear();
        if (next_.capacity() < previous_.size()) {
            // The spare list gets room for as many records as the live one, written once
            // now: a later change of pairs (a first trigger entry) then builds into memory
            // already in use instead of taking fresh pages in the middle of a run.
            next_.resize(previous_.capacity());
            next_.clear();
        }
    }
    found_.clear();

    // While this is set, `endPairsOf` only queues ids. Erasing from previous_ during a callback
    // would shift the records that enters_ and stays_ refer to.
    dispatching_ = true;
    for (size_t k : enters_)
        send(previous_[k],
             previous_[k].key.kind == PairKind::Trigger ? Event::TriggerEnter : Event::CollisionEnter);
    // A pair that entered in this step is not in stays_, so its first stay event comes one step
    // later at the earliest. Collision pairs send an enter event only.
    for (size_t k : stays_)
        send(previous_[k], Event::TriggerStay);
    for (const Record& r : exits_)
        if (r.key.kind == PairKind::Trigger) send(r, Event::TriggerExit);
    dispatching_ = false;
    exits_.clear();
    // The flag must be down before this point, or `endPairsOf` would queue the same ids again
    // instead of removing their pairs.
    const auto ended = std::move(endedWhileDispatching_);
    endedWhileDispatching_.clear();
    for (uint64_t id : ended)
        endPairsOf(id, true);
}

void ContactTracker::send(const Record& r, Event e) {
    for (int s = 0; s < 2; ++s) {
        const Contact& c = r.contact[s];
        if (!c.other) continue; // the other party is gone: nothing to tell about
        Object* targets[2] = {c.self.get(), r.body[s].get()};
        // A collider on the same object as its body would otherwise get the event twice. A
        // collider on a different object passes it to both, its own object first.
        if (targets[1] == targets[0]) targets[1] = nullptr;
        for (Object* o : targets) {
            if (!o) continue;
            switch (e) {
            case Event::TriggerEnter:
                o->sendTriggerEnter(c);
                break;
            case Event::TriggerStay:
                o->sendTriggerStay(c);
                break;
            case Event::TriggerExit:
                o->sendTriggerExit(c);
                break;
            case Event::CollisionEnter:
                o->sendCollisionEnter(c);
                break;
            }
        }
    }
}

void ContactTracker::endPairsOf(uint64_t colliderId, bool silently) {
    if (dispatching_) {
        // Only an immediate scene load destroys colliders inside a contact callback: drop them afterwards.
        endedWhileDispatching_.push_back(colliderId);
        return;
    }
    std::vector<Record> ended;
    // The partition has to be stable: the remaining records must stay in key order for the next
    // merge.
    auto it = std::stable_partition(previous_.begin(), previous_.end(), [&](const Record& r) {
        return r.key.a != colliderId && r.key.b != colliderId;
    });
    for (auto e = it; e != previous_.end(); ++e)
        ended.push_back(std::move(*e));
    // The ended records leave the list before their exits are sent, so a callback that ends
    // further pairs can change previous_ without disturbing the loop below.
    previous_.erase(it, previous_.end());
    if (silently) return;
    for (const Record& r : ended)
        if (r.key.kind == PairKind::Trigger) send(r, Event::TriggerExit);
}

namespace {
template <class T> void prepareList(std::vector<T>& list, size_t count) {
    if (list.capacity() >= count) return;
    if (!list.empty()) {
        // Elements in use are kept, so this path only reserves; the resize and clear below would
        // lose them.
        list.reserve(count);
        return;
    }
    list.resize(count); // writes every element's memory once
    list.clear();
}
} // namespace

void ContactTracker::makeRoom(size_t pairs) {
    // For 100 pairs the lists get room for 200 and ops_ for 400, the number of operations when 200
    // old and 200 new pairs have no key in common.
    const size_t room = 2 * pairs;
    prepareList(found_, room);
    prepareList(previous_, room);
    prepareList(next_, room);
    prepareList(ops_, 2 * room); // last step's pairs and this step's
    prepareList(enters_, room);
    prepareList(stays_, room);
}

// Clearing a vector keeps its capacity, so room made earlier stays available.
void ContactTracker::clear() {
    found_.clear();
    previous_.clear();
    next_.clear();
    ops_.clear();
    enters_.clear();
    stays_.clear();
    exits_.clear();
    endedWhileDispatching_.clear();
}

} // namespace rc::physics_detail
