/// Internal to the physics and vehicle implementation files: the Bullet side of
/// bodies, colliders and the world. Game code never includes this.
///
/// Ownership: a Rigidbody owns its BodyState, a Collider its ColliderState; the
/// WorldState lists the registered ones (raw pointers, removed when they leave)
/// and owns the Bullet world. A BodyState owns its btRigidBody and compound; a
/// ColliderState owns its shape and, when it stands alone (static, or a trigger
/// following a body), its own btRigidBody.
#pragma once

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/ContactTracker.h"

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace rc {
class Collider;
class Object;
class Rigidbody;
} // namespace rc

namespace rc::physics_detail {

inline btVector3 toBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 toGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::quat toGlm(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}

/// btCollisionObject::getUserIndex() tells which kind of state its user pointer is.
enum UserKind : int { kUserNone = 0, kUserBody = 1, kUserCollider = 2 };

/// Broadphase groups: static colliders meet bodies only (static pairs never reach the narrow phase).
constexpr int kGroupStatic = 1 << 6;
constexpr int kGroupBody = 1 << 7;

struct BodyState;
struct WorldState;

/// Bullet's solver with its work arrays made ready ahead of the step: they grow on demand,
/// and the first step after bodies came (a scene load) would otherwise spend most of its time
/// taking fresh memory pages from the system while it fills them.
class PreparedSolver : public btSequentialImpulseConstraintSolver {
  public:
    /// Makes room for `bodies` solver bodies and `contacts` contact points (and their
    /// friction rows), writing the memory once so that the step finds it mapped.
    void makeRoom(int bodies, int contacts);
    int roomForBodies() const { return m_tmpSolverBodyPool.capacity(); }

  private:
    template <class T> static void prefill(btAlignedObjectArray<T>& pool, int count);
};

struct ColliderState {
    Collider* component = nullptr;
    WorldState* world = nullptr; ///< set while registered
    uint64_t id = 0;             ///< registration order in its world (stable sort key)
    uint32_t generation = 0;     ///< bumps on every registration: a re-enabled collider is a new party
    uint32_t placement = 0;      ///< bumps every time it is placed in Bullet
    std::unique_ptr<btCollisionShape> shape;
    glm::vec3 shapeScale{1.0f}; ///< object scale the shape was built for
    /// Own collision object: static colliders and triggers that follow a body.
    std::unique_ptr<btRigidBody> standalone;
    BodyState* owner = nullptr;
    int childIndex = -1;      ///< in the owner's compound (solid colliders)
    bool trigger = false;     ///< role it was placed with
    bool placed = false;      ///< in Bullet (compound child or standalone in the world)
    bool needsPlace = true;   ///< (re)place at the next sync
    bool wokeForMove = false; ///< static collider moved: awake for one step
    btTransform localPose = btTransform::getIdentity(); ///< in the owner's body frame
    uint64_t signature = 0;
    /// On its body's own object: its signature is the chain's identity alone, which only a
    /// change of the scene's shape (Scene::shapeVersion) can alter.
    bool onOwnerObject = false;
    uint64_t shapeSeen = UINT64_MAX; ///< the scene's shape when `signature` was last worked out
};

struct BodyState {
    Rigidbody* component = nullptr;
    WorldState* world = nullptr;
    uint64_t id = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderState*> solids; ///< compound order
    std::vector<ColliderState*> triggers;
    bool inWorld = false;
    bool joinsWorld = false;  ///< built this step, enters the world when `prepare` ends
    bool moving = true;       ///< dynamic or kinematic (copied from the component when configured)
    bool dynamicType = true;  ///< dynamic
    bool direct = false;      ///< the body uses its one collider's shape itself (no compound)
    bool shapeDirty = true;   ///< colliders changed: choose between direct shape and compound
    bool needsRebuild = true; ///< type, groups or flags changed: re-add to the world
    bool massDirty = true;
    btTransform comOffset = btTransform::getIdentity(); ///< body frame in object frame
    uint64_t lastOwnVersion = UINT64_MAX;
    btTransform joinPose = btTransform::getIdentity(); ///< object's world pose when it was enabled
    uint64_t joinVersion = 0;
    uint64_t lastChainSignature = 0;
    bool hasPending = false; ///< forces or torques wait for the next step
    btVector3 pendingForce{0, 0, 0};
    btVector3 pendingTorque{0, 0, 0};
    std::vector<std::pair<btVector3, btVector3>> pendingForcesAt; ///< force, world point
    bool hasMoveTarget = false;
    btTransform moveFrom = btTransform::getIdentity();
    btTransform moveTarget = btTransform::getIdentity();
    btVector3 velocityBeforeStep{0, 0, 0};
    btVector3 initialVelocity{0, 0, 0};
    btVector3 initialAngularVelocity{0, 0, 0};
    bool wasActive = false;
    int stillSteps = 0;                                ///< steps in a row slower than the still speeds
    btTransform lastPose = btTransform::getIdentity(); ///< after the last step (settle compares)
    bool sentToSleep = false; ///< told Bullet it may sleep (before its own two seconds)

    bool dynamic() const;
    bool simulatedDynamic() const; ///< dynamic and not fully frozen
};

/// Bullet's world, with one difference in how awake objects' bounds reach the broadphase:
/// bounds that come out bit-equal to the ones the broadphase holds are not handed to it again.
/// Handing them over would move a resting object out of the broadphase's tree of still objects
/// into its tree of moving ones, and back two steps later (a whole heap of boxes that settled
/// together pays that move in one step); pairs and contacts do not change either way.
class SettlingWorld : public btDiscreteDynamicsWorld {
  public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override;
};

struct WorldState {
    explicit WorldState(PhysicsWorld& world);
    ~WorldState();
    WorldState(const WorldState&) = delete;
    WorldState& operator=(const WorldState&) = delete;

    PhysicsWorld& facade;
    PhysicsSettings settings;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    PreparedSolver solver;
    SettlingWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<BodyState*> bodies;
    std::vector<ColliderState*> colliders;
    std::vector<BodyState*> busy; ///< bodies with work in every sub-step (forces, moves, triggers)
    uint64_t epoch = 1;           ///< bumps when a body comes or goes: colliders look for their owner again
    uint64_t epochApplied = 0;
    uint64_t nextColliderId = 1;
    uint64_t nextBodyId = 1;
    ContactTracker contacts;
    bool unloading = false; ///< a scene load is destroying content: overlaps end silently
    uint64_t sceneShape = 0; ///< the scene's shape version as `prepare` began
    std::vector<int>
        islandSizes; ///< `settle`'s count of bodies per Bullet island (kept: no allocation a step)

    bool stepping = false;             ///< inside `PhysicsWorld::physicsStep` (contact callbacks included)
    bool simulatedSincePrepare = true; ///< a step has run since the last `prepare`
    int requestedSubsteps = 1;         ///< asked for the coming step (PhysicsWorld::requestSubsteps)
    int lastSubsteps = 1;              ///< of the last simulated step

    // --- registration (components call these from onEnable / onDisable)
    void addBody(BodyState& b);
    void removeBody(BodyState& b);
    void addCollider(ColliderState& c);
    void removeCollider(ColliderState& c);

    // --- the step
    /// Brings Bullet up to date with components and transforms; cheap when nothing changed.
    void prepare();
    /// `prepare`, then the broadphase and narrow phase of the current poses without a step:
    /// new bodies' pairs, their collision algorithms and contact points are made now (when a
    /// scene has loaded) rather than in the first step, which only refreshes them. Nothing
    /// moves and no contact is reported: the step does that as it would have.
    void warm();
    void simulate(float stepSeconds);
    /// Lets bodies that have been still for a few steps sleep.
    void settle(float stepSeconds);
    void writeBack();

    // --- helpers used across files
    void configureBody(BodyState& b);
    void updateMass(BodyState& b);
    void teleport(BodyState& b, const btTransform& objectWorld);
    void applyGravity(BodyState& b);
    btTransform bodyFrameOf(const BodyState& b) const; ///< body world pose from the object's transform

  private:
    void buildBody(BodyState& b);
    void place(ColliderState& c);
    void unplace(ColliderState& c);
    void syncColliderPose(ColliderState& c);
    void syncBodyPose(BodyState& b);
    BodyState* findOwner(const ColliderState& c) const;
    void detachAll(BodyState& b);
    void chooseShape(BodyState& b);
    void setBodyShape(BodyState& b, btCollisionShape* shape);
    void addToWorld(BodyState& b);
};

/// World pose of an object (no scale) as a Bullet transform.
btTransform worldPoseOf(const Object& object);
/// Parent chain identity, plus transform versions from `object` up to (not including) `stopAt`.
uint64_t chainSignature(const Object& object, const Object* stopAt);

/// Builds the Bullet shape of a collider for the object's world scale.
std::unique_ptr<btCollisionShape> buildShape(const ShapeDesc& desc, const glm::vec3& scale);

/// The collider a contact point on `object` belongs to (child `index` of a compound), or nullptr.
ColliderState* colliderAt(const btCollisionObject* object, int index);

} // namespace rc::physics_detail
