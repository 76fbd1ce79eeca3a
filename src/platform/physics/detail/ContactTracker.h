/// Internal: turns each step's overlapping collider pairs into enter / stay /
/// exit events by comparing them with the last step's (see PhysicsWorld.h).
///
/// `collect` reads Bullet's contact manifolds right after the simulation;
/// `dispatch` then sends the events. Pairs are kept sorted by the colliders'
/// registration ids, so the order of events is the same on every run. Events
/// reach objects through weak handles: a side whose object is gone is skipped.
///
/// Pairs of two sleeping parties (asleep before and after the step, or static)
/// cannot have changed, so their manifolds are not read again: the last step's
/// record carries over. A record also points at the colliders' states; a
/// collider that is destroyed removes its records first (`endPairsOf`).
#pragma once

#include "platform/core/Contact.h"
#include "platform/core/Handle.h"

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace rc {
class Component;
class Object;
} // namespace rc

namespace rc::physics_detail {

struct ColliderState;
struct WorldState;

enum class PairKind : uint8_t { Trigger = 0, Collision = 1 };

struct PairKey {
    uint64_t a = 0; ///< lower collider id
    uint32_t genA = 0;
    uint64_t b = 0;
    uint32_t genB = 0;
    PairKind kind = PairKind::Trigger;

    friend bool operator<(const PairKey& l, const PairKey& r) {
        if (l.a != r.a) return l.a < r.a;
        if (l.b != r.b) return l.b < r.b;
        if (l.genA != r.genA) return l.genA < r.genA;
        if (l.genB != r.genB) return l.genB < r.genB;
        return l.kind < r.kind;
    }
    friend bool operator==(const PairKey& l, const PairKey& r) {
        return l.a == r.a && l.b == r.b && l.genA == r.genA && l.genB == r.genB && l.kind == r.kind;
    }
};

class ContactTracker {
  public:
    /// Reads this step's touching pairs from the world's manifolds.
    void collect(WorldState& world);
    /// Compares with the last step and sends enter, stay and exit events.
    void dispatch();
    /// Ends every pair of a collider that is being destroyed, at once, while the
    /// objects still exist (trigger exits are sent unless `silently`).
    void endPairsOf(uint64_t colliderId, bool silently);
    /// Forgets every pair without events (world teardown).
    void clear();
    /// Gives the step's lists room for `pairs` pairs and as many again, written once now: the
    /// first step after a scene load then fills memory already mapped instead of taking fresh
    /// pages from the system while it runs. Lists in use keep their contents.
    void makeRoom(size_t pairs);

    size_t pairCount() const { return previous_.size(); }

  private:
    struct Record {
        PairKey key;
        /// What each side is told (kept ready: only point and normal change between steps).
        Contact contact[2];
        Handle<Object> body[2]; ///< object carrying each side's body (empty: static)
        ColliderState* state[2] = {nullptr, nullptr};
        uint32_t placement[2] = {0, 0}; ///< of each collider when last seen touching
    };
    struct Found {
        PairKey key;
        ColliderState* a;
        ColliderState* b;
        glm::vec3 point;
        glm::vec3 normal;
        float speed;
    };
    enum class Event { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };

    static Record makeRecord(const Found& f);
    static void refresh(Record& r, const Found& f);
    static void send(const Record& r, Event e);
    static bool carriesOver(const Record& r);

    struct Op {
        enum Kind : uint8_t { Keep, Exit, Enter, Match } kind;
        size_t prev;
        size_t found;
    };
    std::vector<Op> ops_;
    bool dispatching_ = false;
    std::vector<uint64_t>
        endedWhileDispatching_; ///< colliders destroyed by a callback (an immediate scene load)
    std::vector<Found> found_;
    std::vector<Record> previous_;
    std::vector<Record> next_;
    std::vector<size_t> enters_;
    std::vector<size_t> stays_;
    std::vector<Record> exits_;
};

} // namespace rc::physics_detail
