// The physics world's bookkeeping between components and Bullet.
// Sections: helpers (poses, signatures, the narrow-phase callback) · registration (components join and
// leave) · bodies (build, configure, mass, shape, pose) · colliders (owner,
// place, unplace, pose) · the step (prepare, simulate, write-back).
#include "platform/physics/detail/BulletState.h"

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rc::physics_detail {

// --- helpers

namespace {

uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

/// Bullet's damping is the fraction of velocity lost per second.
btScalar dampingFromDrag(float perSecond) {
    return btScalar(std::clamp(1.0f - std::exp(-std::max(perSecond, 0.0f)), 0.0f, 1.0f));
}

btVector3 axisFactors(uint32_t flags, uint32_t x, uint32_t y, uint32_t z) {
    return btVector3((flags & x) ? 0 : 1, (flags & y) ? 0 : 1, (flags & z) ? 0 : 1);
}

template <class T> void eraseValue(std::vector<T*>& v, T* value) {
    v.erase(std::remove(v.begin(), v.end(), value), v.end());
}

glm::vec3 absScale(const Object& o) {
    return glm::abs(o.transform().lossyScale());
}

/// World pose of a collider's shape: its object's pose, moved by the scaled centre.
btTransform colliderWorld(const ColliderState& c) {
    const Object& o = c.component->object();
    const glm::vec3 offset = c.component->center() * o.transform().lossyScale();
    btTransform t = worldPoseOf(o);
    t.setOrigin(t.getOrigin() + t.getBasis() * toBt(offset));
    return t;
}

/// Bullet keeps a pair's contact points from step to step and drops one only when the two
/// sides move apart along the point's normal or slide past each other. That suits solid
/// contacts, which the solver keeps shallow, but not a trigger: nothing stops it, and once a
/// collider has gone more than half way through it the points' normals face the other way.
/// Pulled back out the way it came, the old points then only look deeper, and they are kept
/// (a full manifold keeps its deepest point) while the broadphase still pairs the two: the
/// pair would stay "touching" for good. So a pair with a trigger in it starts each narrow-phase
/// pass with no points and holds only what that pass finds. Pairs the narrow phase skips
/// (both sides asleep or static) keep their points, as their records carry over.
void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (pair.m_algorithm && (!o0->hasContactResponse() || !o1->hasContactResponse()) &&
        dispatcher.needsCollision(o0, o1)) {
        thread_local btManifoldArray manifolds;
        manifolds.resize(0);
        pair.m_algorithm->getAllContactManifolds(manifolds);
        for (int i = 0; i < manifolds.size(); ++i)
            manifolds[i]->clearManifold();
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

/// Wakes the sleeping bodies next to a static collider that goes away or moves: Bullet does
/// not, and a body resting on it would otherwise hang in the air where it was.
void wakeBodiesAround(btDiscreteDynamicsWorld& world, const btCollisionObject& object) {
    struct Wake : btBroadphaseAabbCallback {
        const btCollisionObject* self;
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (o != self && o->getUserIndex() == kUserBody && !o->isStaticOrKinematicObject() &&
                !o->isActive())
                o->activate(true);
            return true;
        }
    } wake;
    wake.self = &object;
    btVector3 lo, hi;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
    const btVector3 margin(btScalar(0.05), btScalar(0.05), btScalar(0.05));
    world.getBroadphase()->aabbTest(lo - margin, hi + margin, wake);
}

} // namespace

btTransform worldPoseOf(const Object& object) {
    return btTransform(toBt(object.transform().rotation()), toBt(object.transform().position()));
}

uint64_t chainSignature(const Object& object, const Object* stopAt) {
    uint64_t h = 0xcbf29ce484222325ull;
    bool below = true;
    for (const Object* o = &object; o; o = o->parent()) {
        if (o == stopAt) below = false;
        h = mix(h, uint64_t(reinterpret_cast<uintptr_t>(o)));
        if (below) h = mix(h, o->transform().version());
    }
    return h;
}

ColliderState* colliderAt(const btCollisionObject* object, int index) {
    switch (object->getUserIndex()) {
    case kUserCollider:
        return static_cast<ColliderState*>(object->getUserPointer());
    case kUserBody: {
        auto* b = static_cast<BodyState*>(object->getUserPointer());
        if (b->direct) return b->solids.size() == 1 ? b->solids.front() : nullptr;
        return index >= 0 && size_t(index) < b->solids.size() ? b->solids[size_t(index)] : nullptr;
    }
    default:
        return nullptr;
    }
}

bool BodyState::dynamic() const {
    return component->bodyType() == BodyType::Dynamic;
}
bool BodyState::simulatedDynamic() const {
    return dynamic() && !component->isFrozen();
}

WorldState::WorldState(PhysicsWorld& o) : facade(o) {
    world.setGravity(toBt(settings.gravity));
    dispatcher.setNearCallback(&nearCallback);
    // Bullet moves only awake objects; every other move (teleports, static colliders, compound
    // children, moves to a target) updates its bounds here. Sleeping bodies keep theirs.
    world.setForceUpdateAllAabbs(false);
}

WorldState::~WorldState() {
    for (ColliderState* c : colliders) {
        unplace(*c);
        c->world = nullptr;
    }
    colliders.clear();
    for (BodyState* b : bodies) {
        if (b->inWorld) world.removeRigidBody(b->body.get());
        b->inWorld = false;
        b->world = nullptr;
    }
    bodies.clear();
    contacts.clear();
}

// --- registration

void SettlingWorld::updateAabbs() {
    // As Bullet's own pass (awake objects only: forced updates are off), with the same bounds:
    // the shape's box at the pose, grown by the contact threshold, and for a moving body joined
    // with its box at the predicted pose; the same guard against a body grown too large.
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                              gContactBreakingThreshold);
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        if (!m_forceUpdateAllAabbs && !o->isActive()) continue;
        btBroadphaseProxy* proxy = o->getBroadphaseHandle();
        if (!proxy) continue;
        btVector3 lo, hi;
        o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
        lo -= threshold;
        hi += threshold;
        if (getDispatchInfo().m_useContinuous && o->getInternalType() == btCollisionObject::CO_RIGID_BODY &&
            !o->isStaticOrKinematicObject()) {
            btVector3 lo2, hi2;
            o->getCollisionShape()->getAabb(o->getInterpolationWorldTransform(), lo2, hi2);
            lo.setMin(lo2 - threshold);
            hi.setMax(hi2 + threshold);
        }
        if (lo == proxy->m_aabbMin && hi == proxy->m_aabbMax) continue;
        if (o->isStaticObject() || (hi - lo).length2() < btScalar(1e12)) {
            m_broadphasePairCache->setAabb(proxy, lo, hi, m_dispatcher1);
        } else {
            updateSingleAabb(o); // Bullet's own handling of an object grown too large (it stops it)
        }
    }
}

template <class T> void PreparedSolver::prefill(btAlignedObjectArray<T>& pool, int count) {
    if (pool.capacity() >= count || pool.size() > 0) return;
    pool.resizeNoInitialize(count);
    std::memset(static_cast<void*>(&pool[0]), 0, sizeof(T) * size_t(count));
    pool.resizeNoInitialize(0);
}

void PreparedSolver::makeRoom(int bodies, int contacts) {
    prefill(m_tmpSolverBodyPool, bodies);
    prefill(m_tmpSolverContactConstraintPool, contacts);
    prefill(m_tmpSolverContactFrictionConstraintPool, contacts);
    prefill(m_orderTmpConstraintPool, contacts);
    prefill(m_orderFrictionConstraintPool, contacts);
}

void WorldState::addBody(BodyState& b) {
    b.world = this;
    if (b.id == 0) b.id = nextBodyId++;
    bodies.push_back(&b);
    // Room in the solver for every body resting on a few points, made when bodies come
    // (at load) rather than in the first step; doubling keeps the cost per body constant.
    if (int(bodies.size()) + 1 > solver.roomForBodies()) {
        constexpr int kMostBodies = 4096; // beyond it the solver grows in the step as it needs
        const int room = std::min(std::max(64, 2 * int(bodies.size())), kMostBodies);
        if (room > solver.roomForBodies()) solver.makeRoom(room + 1, 8 * room);
    }
    b.needsRebuild = true;
    b.lastOwnVersion = UINT64_MAX; // joins at its object's pose of this moment
    b.joinPose = worldPoseOf(b.component->object());
    b.joinVersion = b.component->object().transform().version();
    ++epoch;
}

void WorldState::removeBody(BodyState& b) {
    if (b.inWorld) wakeBodiesAround(world, *b.body); // what rested on it
    detachAll(b);
    if (b.inWorld) world.removeRigidBody(b.body.get());
    b.inWorld = false;
    b.hasMoveTarget = false;
    eraseValue(bodies, &b);
    b.world = nullptr;
    ++epoch;
}

void WorldState::addCollider(ColliderState& c) {
    c.world = this;
    if (c.id == 0) c.id = nextColliderId++;
    ++c.generation;
    colliders.push_back(&c);
    c.needsPlace = true;
}

void WorldState::removeCollider(ColliderState& c) {
    unplace(c);
    eraseValue(colliders, &c);
    c.world = nullptr;
}

void WorldState::detachAll(BodyState& b) {
    const auto solids = b.solids;
    const auto triggers = b.triggers;
    for (ColliderState* c : solids) {
        unplace(*c);
        c->needsPlace = true;
    }
    for (ColliderState* c : triggers) {
        unplace(*c);
        c->needsPlace = true;
    }
}

// --- bodies

btTransform WorldState::bodyFrameOf(const BodyState& b) const {
    return worldPoseOf(b.component->object()) * b.comOffset;
}

void WorldState::buildBody(BodyState& b) {
    if (!b.body) {
        b.compound = std::make_unique<btCompoundShape>(true, 0);
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b.compound.get(), btVector3(1, 1, 1));
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserPointer(&b);
        b.body->setUserIndex(kUserBody);
    }
    if (b.inWorld) world.removeRigidBody(b.body.get());
    b.inWorld = false;
    const bool joining = b.lastOwnVersion == UINT64_MAX;
    const btTransform com(btQuaternion::getIdentity(), toBt(b.component->centerOfMass()));
    if (!(com == b.comOffset)) {
        b.comOffset = com;
        for (ColliderState* c : b.solids)
            c->signature = 0; // child poses move with the body frame
        for (ColliderState* c : b.triggers)
            c->signature = 0;
    }
    configureBody(b);
    // A joining body enters the world at the end of `prepare`, once its colliders are placed
    // and its shape chosen: entering now would mean leaving and entering again then.
    b.joinsWorld = joining;
    if (!joining) addToWorld(b);
    b.needsRebuild = false;
    if (joining) {
        // Where the object was when the body was enabled, unless its pose was set since.
        Object& o = b.component->object();
        teleport(b, o.transform().version() == b.joinVersion ? b.joinPose : worldPoseOf(o));
        b.body->setLinearVelocity(b.initialVelocity * b.body->getLinearFactor());
        b.body->setAngularVelocity(b.initialAngularVelocity * b.body->getAngularFactor());
        // A body that joins at rest has been still once already: if its first step leaves it
        // still too (it rests on something), it may sleep then. One unsupported falls at once
        // and is not still after that step.
        b.stillSteps = b.initialVelocity.isZero() && b.initialAngularVelocity.isZero() ? 1 : 0;
        b.sentToSleep = false;
        b.initialVelocity.setZero();
        b.initialAngularVelocity.setZero();
        b.lastOwnVersion = o.transform().version();
        b.lastChainSignature = chainSignature(o, nullptr);
    }
}

void WorldState::configureBody(BodyState& b) {
    const BodySettings& s = b.component->bodySettings();
    b.moving = s.type != BodyType::Static;
    b.dynamicType = s.type == BodyType::Dynamic;
    btRigidBody& body = *b.body;
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (s.type == BodyType::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (s.type == BodyType::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
    body.setCollisionFlags(flags);
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setDamping(dampingFromDrag(s.linearDrag), dampingFromDrag(s.angularDrag));
    using namespace BodyConstraints;
    const btVector3 lin = axisFactors(s.constraints, kFreezePositionX, kFreezePositionY, kFreezePositionZ);
    const btVector3 ang = axisFactors(s.constraints, kFreezeRotationX, kFreezeRotationY, kFreezeRotationZ);
    body.setLinearFactor(lin);
    body.setAngularFactor(ang);
    body.setLinearVelocity(body.getLinearVelocity() * lin);
    body.setAngularVelocity(body.getAngularVelocity() * ang);
    updateMass(b);
    applyGravity(b);
    if (s.type == BodyType::Kinematic || (s.type == BodyType::Dynamic && s.keepAwake)) {
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else if (s.type == BodyType::Dynamic) {
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0);
    }
}

void WorldState::updateMass(BodyState& b) {
    btRigidBody& body = *b.body;
    if (b.dynamic()) {
        const btScalar mass = b.component->mass();
        btVector3 inertia(0, 0, 0);
        if (b.solids.empty()) {
            inertia.setValue(mass * btScalar(0.1), mass * btScalar(0.1), mass * btScalar(0.1));
        } else {
            b.body->getCollisionShape()->calculateLocalInertia(mass, inertia);
        }
        body.setMassProps(mass, inertia);
        // Continuous collision for fast bodies: sweep a sphere inside the smallest extent.
        btScalar minHalf = btScalar(0.05);
        if (!b.solids.empty()) {
            btVector3 lo, hi;
            b.body->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 half = (hi - lo) * btScalar(0.5);
            minHalf = std::max(btScalar(0.005), std::min(half.x(), std::min(half.y(), half.z())));
        }
        body.setCcdMotionThreshold(minHalf * btScalar(0.5));
        body.setCcdSweptSphereRadius(minHalf * btScalar(0.8));
    } else {
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setCcdMotionThreshold(0);
    }
    body.updateInertiaTensor();
    if (!b.solids.empty()) {
        const Collider& first = *b.solids.front()->component;
        body.setFriction(first.friction());
        body.setRestitution(first.restitution());
    }
    b.massDirty = false;
}

void WorldState::applyGravity(BodyState& b) {
    const bool on = b.dynamic() && b.component->useGravity();
    b.body->setGravity(on ? toBt(settings.gravity) : btVector3(0, 0, 0));
}

void WorldState::teleport(BodyState& b, const btTransform& objectWorld) {
    const btTransform t = objectWorld * b.comOffset;
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    b.body->updateInertiaTensor();
    b.lastPose = t;
    b.hasMoveTarget = false;
    if (b.inWorld) {
        world.updateSingleAabb(b.body.get());
        if (b.dynamic()) b.body->activate(true);
    }
}

void WorldState::chooseShape(BodyState& b) {
    // One collider at the body's own frame: use its shape directly. Cheaper to
    // collide, and Bullet sweeps only convex shapes for continuous collision.
    bool direct = false;
    if (b.solids.size() == 1) {
        const btTransform& t = b.solids.front()->localPose;
        direct = t.getOrigin().length2() < btScalar(1e-10) &&
                 std::abs(t.getRotation().getW()) > btScalar(1 - 1e-6);
    }
    b.shapeDirty = false;
    setBodyShape(b, direct ? b.solids.front()->shape.get() : b.compound.get());
}

void WorldState::setBodyShape(BodyState& b, btCollisionShape* shape) {
    if (shape == b.body->getCollisionShape()) return;
    b.direct = shape != b.compound.get();
    // Out of the world and back: the broadphase pairs and their cached algorithms belong to the old shape.
    const bool wasIn = b.inWorld;
    if (wasIn) world.removeRigidBody(b.body.get());
    b.body->setCollisionShape(shape);
    if (wasIn) addToWorld(b);
    b.massDirty = true;
}

void WorldState::addToWorld(BodyState& b) {
    const bool isStatic = b.component->bodyType() == BodyType::Static;
    world.addRigidBody(b.body.get(), isStatic ? kGroupStatic : kGroupBody,
                       isStatic ? kGroupBody : (kGroupBody | kGroupStatic));
    b.inWorld = true;
    if (b.dynamic()) b.body->activate(true);
}

void WorldState::syncBodyPose(BodyState& b) {
    Object& o = b.component->object();
    if (!b.simulatedDynamic()) {
        const uint64_t sig = chainSignature(o, nullptr);
        if (sig != b.lastChainSignature) teleport(b, worldPoseOf(o));
        b.lastChainSignature = sig;
    } else if (o.transform().version() != b.lastOwnVersion) {
        teleport(b, worldPoseOf(o));
        b.lastChainSignature = 0;
    }
    b.lastOwnVersion = o.transform().version();
}

// --- colliders

BodyState* WorldState::findOwner(const ColliderState& c) const {
    for (const Object* o = &c.component->object(); o; o = o->parent()) {
        for (auto& comp : o->components()) {
            auto* rb = dynamic_cast<Rigidbody*>(comp.get());
            if (rb && rb->state() && rb->state()->world == this && rb->state()->body) return rb->state();
        }
    }
    return nullptr;
}

void WorldState::place(ColliderState& c) {
    Collider& comp = *c.component;
    Object& obj = comp.object();
    BodyState* owner = findOwner(c);
    c.shapeScale = absScale(obj);
    c.shape = buildShape(comp.shape(), c.shapeScale);
    c.owner = owner;
    c.trigger = comp.isTrigger();
    if (owner && !c.trigger) {
        c.localPose = bodyFrameOf(*owner).inverse() * colliderWorld(c);
        c.childIndex = int(owner->solids.size());
        owner->solids.push_back(&c);
        owner->compound->addChildShape(c.localPose, c.shape.get());
        owner->massDirty = true;
        owner->shapeDirty = true;
        if (owner->inWorld) {
            owner->body->activate(true);
            world.updateSingleAabb(owner->body.get());
        }
    } else {
        if (!c.standalone) {
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, c.shape.get());
            c.standalone = std::make_unique<btRigidBody>(info);
            c.standalone->setUserPointer(&c);
            c.standalone->setUserIndex(kUserCollider);
        }
        btRigidBody& body = *c.standalone;
        body.setCollisionShape(c.shape.get());
        int flags = c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
        btTransform pose = colliderWorld(c);
        if (owner) {
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            c.localPose = bodyFrameOf(*owner).inverse() * pose;
            pose = owner->body->getWorldTransform() * c.localPose;
            owner->triggers.push_back(&c);
            body.setIgnoreCollisionCheck(owner->body.get(), true);
            owner->body->setIgnoreCollisionCheck(&body, true);
        } else {
            flags |= btCollisionObject::CF_STATIC_OBJECT;
        }
        body.setCollisionFlags(flags);
        body.setWorldTransform(pose);
        body.setInterpolationWorldTransform(pose);
        body.setFriction(comp.friction());
        body.setRestitution(comp.restitution());
        if (owner) {
            body.forceActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(&body, kGroupBody, kGroupBody | kGroupStatic);
        } else {
            world.addRigidBody(&body, kGroupStatic, kGroupBody);
        }
    }
    c.signature = chainSignature(obj, owner ? &owner->component->object() : nullptr);
    c.onOwnerObject = owner && &owner->component->object() == &obj;
    c.shapeSeen = sceneShape;
    c.placed = true;
    ++c.placement;
    c.needsPlace = false;
    // A static collider is awake for its first step, so that it meets sleeping bodies it overlaps.
    c.wokeForMove = !owner;
    if (c.wokeForMove) c.standalone->forceActivationState(ACTIVE_TAG);
}

void WorldState::unplace(ColliderState& c) {
    if (!c.placed) return;
    BodyState* owner = c.owner;
    if (owner && c.childIndex >= 0) {
        // The body must not keep using this collider's shape directly.
        if (owner->direct) setBodyShape(*owner, owner->compound.get());
        const int i = c.childIndex;
        owner->compound->removeChildShapeByIndex(i); // moves the last child into i
        owner->solids[size_t(i)] = owner->solids.back();
        owner->solids[size_t(i)]->childIndex = i;
        owner->solids.pop_back();
        owner->compound->recalculateLocalAabb();
        owner->massDirty = true;
        owner->shapeDirty = true;
        if (owner->inWorld) {
            owner->body->activate(true);
            world.updateSingleAabb(owner->body.get());
        }
    } else if (c.standalone) {
        if (c.standalone->isInWorld()) {
            if (!owner && !c.trigger) wakeBodiesAround(world, *c.standalone);
            world.removeRigidBody(c.standalone.get());
        }
        if (owner) {
            eraseValue(owner->triggers, &c);
            c.standalone->setIgnoreCollisionCheck(owner->body.get(), false);
            owner->body->setIgnoreCollisionCheck(c.standalone.get(), false);
        }
    }
    c.owner = nullptr;
    c.childIndex = -1;
    c.placed = false;
}

void WorldState::syncColliderPose(ColliderState& c) {
    if (c.wokeForMove && simulatedSincePrepare) {
        c.standalone->setActivationState(ISLAND_SLEEPING);
        c.wokeForMove = false;
    }
    if (c.onOwnerObject && c.shapeSeen == sceneShape) return; // nothing re-parented: same signature
    Object& obj = c.component->object();
    const uint64_t sig = chainSignature(obj, c.owner ? &c.owner->component->object() : nullptr);
    c.shapeSeen = sceneShape;
    if (sig == c.signature) return;
    // Moved, re-parented or rescaled: the owner or the shape may differ now.
    if (findOwner(c) != c.owner ||
        glm::any(glm::greaterThan(glm::abs(absScale(obj) - c.shapeScale), glm::vec3(1e-5f)))) {
        unplace(c);
        place(c);
        return;
    }
    c.signature = sig;
    if (c.owner) {
        c.localPose = bodyFrameOf(*c.owner).inverse() * colliderWorld(c);
        if (c.childIndex >= 0) {
            c.owner->compound->updateChildTransform(c.childIndex, c.localPose, true);
            c.owner->shapeDirty = true;
            if (c.owner->inWorld) {
                c.owner->body->activate(true);
                world.updateSingleAabb(c.owner->body.get());
            }
        }
    } else {
        const btTransform pose = colliderWorld(c);
        if (!c.trigger) wakeBodiesAround(world, *c.standalone); // what rested on it
        c.standalone->setWorldTransform(pose);
        c.standalone->setInterpolationWorldTransform(pose);
        world.updateSingleAabb(c.standalone.get());
        if (!c.trigger) wakeBodiesAround(world, *c.standalone); // what it moved into
        c.standalone->forceActivationState(ACTIVE_TAG); // awake for one step: it may meet sleeping bodies
        c.wokeForMove = true;
    }
}

// --- the step

void WorldState::prepare() {
    sceneShape = facade.runtime().scene().shapeVersion();
    for (BodyState* b : bodies)
        if (b->needsRebuild) buildBody(*b);
    if (epoch != epochApplied) {
        epochApplied = epoch;
        for (ColliderState* c : colliders)
            if (c->placed && findOwner(*c) != c->owner) c->needsPlace = true;
    }
    for (ColliderState* c : colliders) {
        if (c->needsPlace) {
            unplace(*c);
            place(*c);
        } else {
            syncColliderPose(*c);
        }
    }
    simulatedSincePrepare = false;
    busy.clear();
    for (BodyState* b : bodies) {
        if (b->shapeDirty) chooseShape(*b);
        if (b->massDirty) updateMass(*b);
        if (b->joinsWorld) {
            b->joinsWorld = false;
            addToWorld(*b);
        }
        syncBodyPose(*b);
        b->velocityBeforeStep = b->body->getLinearVelocity();
        b->wasActive = b->body->isActive();
        if (b->hasPending || b->hasMoveTarget || !b->triggers.empty()) busy.push_back(b);
    }
}

void WorldState::warm() {
    prepare();
    world.performDiscreteCollisionDetection();
    // The broadphase moves a proxy into its tree of still objects once it has gone a few of its
    // passes unmoved: those passes run here, so that what came with the load and rests does
    // not move there in the middle of the first steps.
    for (int pass = 1; pass < btDbvtBroadphase::STAGECOUNT; ++pass)
        broadphase.calculateOverlappingPairs(&dispatcher);
    contacts.makeRoom(size_t(broadphase.getOverlappingPairCache()->getNumOverlappingPairs()));
}

void WorldState::simulate(float stepSeconds) {
    simulatedSincePrepare = true;
    const int n = std::max({1, settings.substeps, requestedSubsteps});
    requestedSubsteps = 1;
    lastSubsteps = n;
    const btScalar sub = btScalar(stepSeconds / float(n));
    for (int i = 0; i < n; ++i) {
        for (BodyState* b : busy) {
            btRigidBody& body = *b->body;
            if (b->hasPending && b->simulatedDynamic()) {
                if (!b->pendingForce.isZero()) body.applyCentralForce(b->pendingForce);
                if (!b->pendingTorque.isZero()) body.applyTorque(b->pendingTorque);
                for (auto& [force, point] : b->pendingForcesAt)
                    body.applyForce(force, point - body.getCenterOfMassPosition());
            } else if (b->hasMoveTarget) {
                btTransform t;
                t.setOrigin(
                    b->moveFrom.getOrigin().lerp(b->moveTarget.getOrigin(), btScalar(i + 1) / btScalar(n)));
                t.setRotation(b->moveFrom.getRotation().slerp(b->moveTarget.getRotation(),
                                                              btScalar(i + 1) / btScalar(n)));
                body.setWorldTransform(t);
                if (!body.isActive()) world.updateSingleAabb(&body);
            }
            for (ColliderState* c : b->triggers) {
                const btTransform pose = body.getWorldTransform() * c->localPose;
                c->standalone->setWorldTransform(pose);
                c->standalone->setInterpolationWorldTransform(pose);
                if (!c->standalone->isActive()) world.updateSingleAabb(c->standalone.get());
            }
        }
        world.stepSimulation(sub, 0, sub);
    }
    for (BodyState* b : busy) {
        b->hasPending = false;
        b->pendingForce.setZero();
        b->pendingTorque.setZero();
        b->pendingForcesAt.clear();
    }
}

void WorldState::settle(float stepSeconds) {
    const btScalar speed2 = btScalar(settings.stillSpeed) * btScalar(settings.stillSpeed);
    const btScalar angular2 = btScalar(settings.stillAngularSpeed) * btScalar(settings.stillAngularSpeed);
    const btScalar moved2 = speed2 * btScalar(stepSeconds) * btScalar(stepSeconds);
    const btScalar turned = btScalar(settings.stillAngularSpeed) * btScalar(stepSeconds);
    // Bodies per simulation island of the step just taken, counted when first asked.
    bool islandsCounted = false;
    auto aloneInIsland = [&](const btRigidBody& body) {
        const btCollisionObjectArray& all = world.getCollisionObjectArray();
        if (!islandsCounted) {
            islandsCounted = true;
            islandSizes.assign(size_t(all.size()), 0);
            for (int i = 0; i < all.size(); ++i)
                if (const int tag = all[i]->getIslandTag(); tag >= 0 && tag < all.size())
                    ++islandSizes[size_t(tag)];
        }
        const int tag = body.getIslandTag();
        return tag >= 0 && size_t(tag) < islandSizes.size() && islandSizes[size_t(tag)] == 1;
    };
    for (BodyState* b : bodies) {
        btRigidBody& body = *b->body;
        const int state = body.getActivationState();
        if (!b->inWorld || !b->dynamicType || state == ISLAND_SLEEPING || state == DISABLE_DEACTIVATION) {
            b->stillSteps = 0;
            b->sentToSleep = false;
            continue;
        }
        const btTransform& pose = body.getWorldTransform();
        const bool still = body.getLinearVelocity().length2() < speed2 &&
                           body.getAngularVelocity().length2() < angular2 &&
                           (pose.getOrigin() - b->lastPose.getOrigin()).length2() < moved2 &&
                           pose.getRotation().angleShortestPath(b->lastPose.getRotation()) < turned;
        b->lastPose = pose;
        if (still) {
            if (++b->stillSteps < settings.stillSteps || b->sentToSleep) continue;
            if (aloneInIsland(body)) {
                // Touching nothing but static things: Bullet would put it to sleep at the next
                // step before moving it, and stop it. It sleeps now, sparing that step's contact
                // pass over it.
                body.setActivationState(ISLAND_SLEEPING);
                body.setLinearVelocity(btVector3(0, 0, 0));
                body.setAngularVelocity(btVector3(0, 0, 0));
                b->stillSteps = 0;
                continue;
            }
            // Bullet lets a body sleep once it has been slow for its deactivation time: say it
            // has been. Its island sleeps at the next step if everything in it agrees.
            b->sentToSleep = true;
            body.setDeactivationTime(btScalar(1e6));
            body.setActivationState(WANTS_DEACTIVATION);
        } else {
            b->stillSteps = 0;
            if (b->sentToSleep) {
                // Moving again before its island slept: back to Bullet's own count.
                b->sentToSleep = false;
                body.setDeactivationTime(0);
                body.setActivationState(ACTIVE_TAG);
            }
        }
    }
}

void WorldState::writeBack() {
    struct Item {
        int depth;
        BodyState* body;
    };
    std::vector<Item> items;
    int deepest = 0;
    for (BodyState* b : bodies) {
        if (!b->inWorld) continue;
        const bool moved = b->hasMoveTarget;
        b->hasMoveTarget = false;
        if (!moved && !((b->wasActive || b->body->isActive()) && b->simulatedDynamic())) continue;
        int depth = 0;
        for (const Object* o = b->component->object().parent(); o; o = o->parent())
            ++depth;
        deepest = std::max(deepest, depth);
        items.push_back({depth, b});
    }
    if (deepest > 0)
        std::stable_sort(items.begin(), items.end(),
                         [](const Item& l, const Item& r) { return l.depth < r.depth; });
    for (const Item& item : items) {
        BodyState& b = *item.body;
        const btTransform t = b.body->getWorldTransform() * b.comOffset.inverse();
        Transform& tr = b.component->object().transform();
        tr.setPosition(toGlm(t.getOrigin()));
        tr.setRotation(toGlm(t.getRotation()));
        b.lastOwnVersion = tr.version();
        if (!b.simulatedDynamic()) b.lastChainSignature = chainSignature(b.component->object(), nullptr);
    }
}

} // namespace rc::physics_detail
