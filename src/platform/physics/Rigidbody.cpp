/*
 * Turns the settings and calls of a body component into changes of a Bullet body. The Bullet body
 * does not exist from the start, so most calls have two paths: a live body is changed directly,
 * while before that velocities are kept as initial values and poses go to the transform. Forces
 * gather in the shared state as pending sums, whereas impulses on a live body act at once. Setting
 * changes either reconfigure the existing body or mark it for rebuilding. Scene-file fields are
 * read by the functions registered at the end.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/BulletState.h"
#include "platform/physics/detail/FieldReaders.h"

#include <cmath>

namespace rc {

using physics_detail::toBt;
using physics_detail::toGlm;

namespace {

// Being enabled is not enough: a state can have a world before its Bullet body is built and
// inserted. Code that touches the Bullet body's motion must pass this test first.
bool live(const physics_detail::BodyState& s) {
    return s.world && s.body && s.inWorld;
}

/// Traces a change of the body (category "physics") with the object's world position as value.
void traceBody(Rigidbody& body, std::string_view what) {
    Runtime& rt = body.runtime();
    // Leaves before the path and position are worked out, so a run without tracing does not pay
    // for them.
    if (!rt.tracing()) return;
    rt.emit("physics", body.object().path(), what, eventVector(body.object().transform().position()));
}

// Accepts one name or an array of names, whose bits are combined: ["positionX", "rotationY"] gives
// 1 | 16 = 17, and an empty array gives 0. The result is written only after every name was read,
// so a bad name leaves the caller's value as it was.
Status readConstraints(const nlohmann::json& j, uint32_t& out) {
    using namespace BodyConstraints;
    static const std::vector<std::pair<std::string, uint32_t>> names = {{"none", kNone},
                                                                        {"all", kFreezeAll},
                                                                        {"position", kFreezePosition},
                                                                        {"rotation", kFreezeRotation},
                                                                        {"positionX", kFreezePositionX},
                                                                        {"positionY", kFreezePositionY},
                                                                        {"positionZ", kFreezePositionZ},
                                                                        {"rotationX", kFreezeRotationX},
                                                                        {"rotationY", kFreezeRotationY},
                                                                        {"rotationZ", kFreezeRotationZ}};
    uint32_t acc = 0;
    if (j.is_array()) {
        for (const auto& e : j) {
            uint32_t v = 0;
            if (Status s = physics_detail::readName(e, names, v); !s) return s;
            acc |= v;
        }
    } else if (Status s = physics_detail::readName(j, names, acc); !s) {
        return s;
    }
    out = acc;
    return {};
}

} // namespace

Rigidbody::Rigidbody() : state_(std::make_shared<physics_detail::BodyState>()) {
    // The back pointer lets world code get from a state to its component. The state is shared so
    // that holders of stateHandle() can notice when it has gone.
    state_->component = this;
}

Rigidbody::~Rigidbody() {
    // The world lists bodies by raw pointer, so a state still registered must be taken out before
    // it is released.
    if (state_->world) state_->world->removeBody(*state_);
}

Rigidbody& Rigidbody::ensure(Object& object, float massIfAdded) {
    // An existing body wins and massIfAdded is ignored, even if it is invalid.
    if (auto* existing = object.getComponent<Rigidbody>()) return *existing;
    auto body = std::make_shared<Rigidbody>();
    if (massIfAdded > 0.0f && std::isfinite(massIfAdded)) {
        // Written straight to the settings: the component is not attached yet, so there is no body
        // to reconfigure.
        body->settings_.mass = massIfAdded;
    } else {
        logError("Rigidbody mass must be greater than 0; \"" + object.path() + "\" gets the default");
    }
    if (const TypeInfo* info = object.scene().runtime().types().find("Rigidbody")) body->setTypeInfo(info);
    // Taken before the move, which leaves the local pointer empty; from then on the object keeps
    // the component alive.
    Rigidbody& ref = *body;
    object.attach(std::move(body));
    return ref;
}

// Passes a setting change on to a body that is already built. With rebuild set, it only marks the
// body, so the old one stays in use until the rebuild; otherwise the new values are applied to the
// existing body immediately.
void Rigidbody::changed(bool rebuild) {
    if (!state_->world || !state_->body) return; // read when the body is built
    if (rebuild) {
        state_->needsRebuild = true;
    } else {
        state_->world->configureBody(*state_);
    }
}

void Rigidbody::setBodyType(BodyType type) {
    if (type == settings_.type) return;
    settings_.type = type;
    changed(true);
}

void Rigidbody::setMass(float kilograms) {
    // The negated comparison catches NaN, and the second test catches infinity. Impulses are
    // divided by the mass, so zero must never be stored.
    if (!(kilograms > 0.0f) || !std::isfinite(kilograms)) {
        logError("Rigidbody mass must be greater than 0; kept " + std::to_string(settings_.mass));
        return;
    }
    if (kilograms == settings_.mass) return;
    settings_.mass = kilograms;
    changed(false);
}

void Rigidbody::setLinearDrag(float perSecond) {
    // Cleaned before comparing, as in the angular version below: -1, NaN and infinity all end up
    // as 0, meaning no drag.
    perSecond = std::isfinite(perSecond) ? std::max(perSecond, 0.0f) : 0.0f;
    if (perSecond == settings_.linearDrag) return;
    settings_.linearDrag = perSecond;
    changed(false);
}

void Rigidbody::setAngularDrag(float perSecond) {
    perSecond = std::isfinite(perSecond) ? std::max(perSecond, 0.0f) : 0.0f;
    if (perSecond == settings_.angularDrag) return;
    settings_.angularDrag = perSecond;
    changed(false);
}

void Rigidbody::setUseGravity(bool use) {
    if (use == settings_.useGravity) return;
    settings_.useGravity = use;
    changed(false);
}

void Rigidbody::setConstraints(uint32_t flags) {
    // Drops bits that name no axis. kFreezeAll is 63, so flags of 71 become 7, the three position
    // locks; this also keeps the exact comparison in isFrozen() reliable.
    flags &= BodyConstraints::kFreezeAll;
    if (flags == settings_.constraints) return;
    // Must be read before the flags are overwritten. Only entering or leaving the fully frozen
    // state is traced; going from one partial lock to another is not.
    const bool wasFrozen = isFrozen();
    settings_.constraints = flags;
    changed(false);
    if (isFrozen())
        traceBody(*this, "frozen");
    else if (wasFrozen)
        traceBody(*this, "released");
}

void Rigidbody::setCenterOfMass(const glm::vec3& local) {
    if (local == settings_.centerOfMass) return;
    settings_.centerOfMass = local;
    // Needs a rebuild because Bullet places a body's origin at its centre of mass, so the shapes
    // have to be offset anew.
    changed(true);
}

void Rigidbody::setKeepAwake(bool keepAwake) {
    if (keepAwake == settings_.keepAwake) return;
    settings_.keepAwake = keepAwake;
    changed(false);
}

glm::vec3 Rigidbody::velocity() const {
    return live(*state_) ? toGlm(state_->body->getLinearVelocity()) : toGlm(state_->initialVelocity);
}

void Rigidbody::setVelocity(const glm::vec3& v) {
    if (settings_.type != BodyType::Dynamic) return;
    // Kept as the starting velocity, which velocity() reports until the body is live.
    if (!live(*state_)) {
        state_->initialVelocity = toBt(v);
        return;
    }
    btRigidBody& body = *state_->body;
    // The factor scales each world axis, so a locked axis gets no speed: with a factor of (0, 1,
    // 1), a velocity of (3, 1, 0) becomes (0, 1, 0).
    body.setLinearVelocity(toBt(v) * body.getLinearFactor());
    // Setting a velocity does not wake a Bullet body, and a sleeping one would not move.
    body.activate(true);
}

glm::vec3 Rigidbody::angularVelocity() const {
    return live(*state_) ? toGlm(state_->body->getAngularVelocity()) : toGlm(state_->initialAngularVelocity);
}

void Rigidbody::setAngularVelocity(const glm::vec3& w) {
    if (settings_.type != BodyType::Dynamic) return;
    if (!live(*state_)) {
        state_->initialAngularVelocity = toBt(w);
        return;
    }
    btRigidBody& body = *state_->body;
    body.setAngularVelocity(toBt(w) * body.getAngularFactor());
    body.activate(true);
}

// Force and Acceleration add to a sum that waits for the simulation, so several calls in one step
// combine. Impulse and VelocityChange alter the velocity now, or the initial velocity if the body
// is not live.
void Rigidbody::addForce(const glm::vec3& force, ForceMode mode) {
    if (settings_.type != BodyType::Dynamic) return;
    physics_detail::BodyState& s = *state_;
    const btVector3 f = toBt(force);
    switch (mode) {
    case ForceMode::Force:
        s.pendingForce += f;
        s.hasPending = true;
        break;
    case ForceMode::Acceleration:
        // Mass times acceleration gives the force: 2 m/s² on a 5 kg body adds 10 N.
        s.pendingForce += f * settings_.mass;
        s.hasPending = true;
        break;
    case ForceMode::Impulse:
    case ForceMode::VelocityChange: {
        // Both modes are brought to a velocity change, the form the initial velocity needs: 10 N·s
        // on 5 kg gives 2 m/s. The live path multiplies by the mass again, because Bullet expects
        // an impulse.
        const btVector3 dv = mode == ForceMode::Impulse ? f / settings_.mass : f;
        if (live(s)) {
            s.body->applyCentralImpulse(dv * settings_.mass);
        } else {
            s.initialVelocity += dv;
        }
        break;
    }
    }
    if (live(s)) s.body->activate(true);
}

void Rigidbody::addForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode) {
    if (settings_.type != BodyType::Dynamic) return;
    physics_detail::BodyState& s = *state_;
    btVector3 f = toBt(force);
    // After this line f is a plain force or impulse, so the branches below need not care about the
    // mass-independent modes.
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) f *= settings_.mass;
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
        // The point is stored in world space beside its force, since the lever arm depends on
        // where the body is when the force is applied.
        s.pendingForcesAt.emplace_back(f, toBt(worldPoint));
        s.hasPending = true;
    } else if (live(s)) {
        // Bullet takes the point relative to the centre of mass: a hit at (1, 2, 0) on a body
        // centred at (0, 2, 0) has the arm (1, 0, 0).
        s.body->applyImpulse(f, toBt(worldPoint) - s.body->getCenterOfMassPosition());
    } else {
        s.initialVelocity += f / settings_.mass;
    }
    if (live(s)) s.body->activate(true);
}

void Rigidbody::addTorque(const glm::vec3& torque, ForceMode mode) {
    if (settings_.type != BodyType::Dynamic) return;
    physics_detail::BodyState& s = *state_;
    const btVector3 t = toBt(torque);
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
        s.pendingTorque += t;
        s.hasPending = true;
    } else if (live(s)) {
        s.body->applyTorqueImpulse(t);
    }
    if (live(s)) s.body->activate(true);
}

void Rigidbody::movePosition(const glm::vec3& world) {
    physics_detail::BodyState& s = *state_;
    // Only a live kinematic body can sweep to a target; in other cases the transform is set
    // directly, which is a teleport.
    if (settings_.type != BodyType::Kinematic || !live(s)) {
        transform().setPosition(world);
        return;
    }
    // The first move request records the start pose. A later one finds the target already there
    // and edits it, so movePosition() and moveRotation() combine in either order.
    if (!s.hasMoveTarget) {
        s.moveFrom = s.body->getWorldTransform();
        s.moveTarget = s.moveFrom;
        s.hasMoveTarget = true;
    }
    // The target is a centre-of-mass pose, but the caller gives the object's position. The offset
    // is removed, the origin replaced and the offset put back: with an unrotated body and an
    // offset of (0, 1, 0), moving to (5, 0, 0) gives a target of (5, 1, 0).
    btTransform objectTarget = s.moveTarget * s.comOffset.inverse();
    objectTarget.setOrigin(toBt(world));
    s.moveTarget = objectTarget * s.comOffset;
}

void Rigidbody::moveRotation(const glm::quat& world) {
    physics_detail::BodyState& s = *state_;
    if (settings_.type != BodyType::Kinematic || !live(s)) {
        transform().setRotation(world);
        return;
    }
    if (!s.hasMoveTarget) {
        s.moveFrom = s.body->getWorldTransform();
        s.moveTarget = s.moveFrom;
        s.hasMoveTarget = true;
    }
    // Working in the object's frame makes the turn pivot on the object's origin, not on its centre
    // of mass. With the object at the origin and an offset of (0, 1, 0), a half turn about X
    // carries the centre to (0, -1, 0).
    btTransform objectTarget = s.moveTarget * s.comOffset.inverse();
    objectTarget.setRotation(toBt(glm::normalize(world)));
    s.moveTarget = objectTarget * s.comOffset;
}

glm::vec3 Rigidbody::position() const {
    if (!live(*state_)) return transform().position();
    // Bullet's pose is that of the centre of mass, so the offset is undone to get the object's own
    // origin.
    return toGlm((state_->body->getWorldTransform() * state_->comOffset.inverse()).getOrigin());
}

glm::quat Rigidbody::rotation() const {
    if (!live(*state_)) return transform().rotation();
    return toGlm(state_->body->getWorldTransform().getRotation());
}

bool Rigidbody::isSleeping() const {
    // A body that is not live reports false, so false alone does not mean it is moving or
    // simulated; isSimulated() tells these apart.
    return live(*state_) && !state_->body->isActive();
}

void Rigidbody::wakeUp() {
    if (live(*state_) && settings_.type == BodyType::Dynamic) state_->body->activate(true);
}

bool Rigidbody::isSimulated() const {
    return live(*state_);
}

void Rigidbody::onEnable() {
    PhysicsWorld::of(runtime()).state().addBody(*state_);
    traceBody(*this, "added");
}

void Rigidbody::onDisable() {
    // A component that never joined a world leaves no "removed" trace.
    if (!state_->world) return;
    state_->world->removeBody(*state_);
    traceBody(*this, "removed");
}

void Rigidbody::onDestroy() {
    onDisable();
}

void Rigidbody::describe(TypeBuilder<Rigidbody>& t) {
    using physics_detail::readAs;
    t.custom("bodyType", [](Rigidbody& r, const nlohmann::json& j, LoadContext&) {
        return physics_detail::readName<BodyType>(j,
                                                  {{"dynamic", BodyType::Dynamic},
                                                   {"kinematic", BodyType::Kinematic},
                                                   {"static", BodyType::Static}},
                                                  r.settings_.type);
    });
    t.custom("isKinematic", readAs<Rigidbody, bool>([](Rigidbody& r, bool v) {
                 // False selects dynamic, as setKinematic(false) does; it does not mean "leave the
                 // type alone".
                 r.settings_.type = v ? BodyType::Kinematic : BodyType::Dynamic;
                 return Status{};
             }));
    t.custom("mass", readAs<Rigidbody, float>([](Rigidbody& r, float v) {
                 // Checked before the setter so that the load gets an error. setMass() alone would
                 // log, keep the old mass and let the field count as read.
                 if (Status s = physics_detail::requirePositive(v, "mass"); !s) return s;
                 r.setMass(v);
                 return Status{};
             }));
    t.custom("linearDrag", readAs<Rigidbody, float>([](Rigidbody& r, float v) {
                 // Without this check the setter would quietly turn a negative drag into 0, hiding
                 // the mistake in the scene file.
                 if (Status s = physics_detail::requireNonNegative(v, "linearDrag"); !s) return s;
                 r.setLinearDrag(v);
                 return Status{};
             }));
    t.custom("angularDrag", readAs<Rigidbody, float>([](Rigidbody& r, float v) {
                 if (Status s = physics_detail::requireNonNegative(v, "angularDrag"); !s) return s;
                 r.setAngularDrag(v);
                 return Status{};
             }));
    t.custom("useGravity", readAs<Rigidbody, bool>([](Rigidbody& r, bool v) {
                 r.setUseGravity(v);
                 return Status{};
             }));
    t.custom("constraints", [](Rigidbody& r, const nlohmann::json& j, LoadContext&) {
        return readConstraints(j, r.settings_.constraints);
    });
    t.custom("centerOfMass", readAs<Rigidbody, glm::vec3>([](Rigidbody& r, glm::vec3 v) {
                 r.setCenterOfMass(v);
                 return Status{};
             }));
    t.custom("velocity", readAs<Rigidbody, glm::vec3>([](Rigidbody& r, glm::vec3 v) {
                 // Through the setter, the value becomes the starting velocity of a body that is
                 // not live yet, and is ignored if the type is not dynamic at that moment.
                 r.setVelocity(v);
                 return Status{};
             }));
    t.custom("keepAwake", readAs<Rigidbody, bool>([](Rigidbody& r, bool v) {
                 r.setKeepAwake(v);
                 return Status{};
             }));
}

} // namespace rc
