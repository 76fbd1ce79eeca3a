// Cost of one physics step through our layer against a bare Bullet world
// stepping the same bodies: one machine, 100 dynamic stones resting on a ground
// plane and five trigger zones (two on the machine's path, two over stones).
//
// "Layer/Frame" runs a whole frame of the runtime with exactly one physics step
// (fixed updates, the vehicle controller, sync, simulation, write-back,
// contacts, the frame's other phases); "Layer/Step" the physics world's step
// alone; "Bare" only Bullet's own stepping of an equal world. Scenarios:
// "Driving" (the machine circles through two zones), "Parked" (everything
// asleep, where fixed costs show most) and "Resting" (parked, with 1,600 stones
// asleep: the layer's cost per body). After the runs the ratios are printed.
//
// bench-requires: rc_platform_physics rc_platform_vehicle

#include "platform/core/Runtime.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include "RatioReporter.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Used both as the runtime's fixed step and as the length of a tick, so one tick holds one physics
// step. The bare world covers the same 0.02 s in kSubsteps equal parts.
constexpr float kStep = 0.02f;
/// The physics world's own default: the bare world steps Bullet as often.
const int kSubsteps = rc::PhysicsSettings{}.substeps;
// 200 steps of 0.02 s are 4 s of simulated time, run inside the scene constructors and so outside
// the timed loops. The stones come to rest in it, and a parked machine can fall asleep.
constexpr int kWarmUpSteps = 200;
constexpr int kStones = 100;
constexpr int kManyStones = 1600; ///< "Resting": a large yard of stones, all asleep
constexpr float kStoneEdge = 0.4f;
constexpr float kStoneMass = 20.0f;
constexpr float kTopSpeedKmh = 20.0f;
const glm::vec3 kMachineStart{0.0f, 1.0f, -8.0f};

struct Drive {
    float throttle;
    float steer;
};
constexpr Drive kDriving{0.4f, 0.6f};
constexpr Drive kParked{0.0f, 0.0f};

// Lays the stones out row by row, 1.5 m apart, in 10 columns up to kStones and in 40 beyond. Stone
// 23 of 100 is in column 3, row 2, at x = 24.5, z = -4. The height is half an edge, so each starts
// exactly on the ground's top face at y = 0. Both scenes place their stones through this function,
// which keeps the two worlds equal.
glm::vec3 stonePosition(int i, int stones) {
    const int columns = stones <= kStones ? 10 : 40;
    return {20.0f + float(i % columns) * 1.5f, kStoneEdge * 0.5f, -7.0f + float(i / columns) * 1.5f};
}

// The first zone surrounds kMachineStart, so the machine begins inside it.
const glm::vec3 kZones[5] = {
    {0.0f, 0.5f, -8.0f}, {16.0f, 0.5f, -8.0f}, {8.0f, 0.5f, 0.0f}, {22.0f, 0.5f, -5.0f}, {30.0f, 0.5f, 3.0f}};
const glm::vec3 kZoneSize{4.0f, 3.0f, 4.0f};

// --- through our layer

struct LayerScene {
    rc::Runtime runtime;
    rc::PhysicsWorld* world = nullptr;

    explicit LayerScene(Drive drive, int stones = kStones) {
        // Must match the time frame() passes to tick(); with another value a frame could hold no
        // physics step or several, and the comparison per step would no longer hold.
        runtime.setFixedDeltaTime(kStep);
        world = &rc::PhysicsWorld::of(runtime);
        rc::Scene& scene = runtime.scene();
        rc::Object& ground = scene.createObject("Ground");
        ground.transform().setPosition({0.0f, -1.0f, 0.0f});
        ground.addComponent<rc::BoxCollider>()->setSize({200.0f, 2.0f, 200.0f});
        for (int i = 0; i < stones; ++i) {
            rc::Object& stone = scene.createObject("Stone");
            stone.transform().setPosition(stonePosition(i, stones));
            stone.addComponent<rc::BoxCollider>()->setSize(glm::vec3(kStoneEdge));
            stone.addComponent<rc::Rigidbody>()->setMass(kStoneMass);
        }
        for (const glm::vec3& at : kZones) {
            rc::Object& zone = scene.createObject("Zone");
            zone.transform().setPosition(at);
            auto* box = zone.addComponent<rc::BoxCollider>();
            box->setSize(kZoneSize);
            box->setIsTrigger(true);
        }
        // Created inactive and activated only once the hull and the controller are set up, so the
        // machine does not go live half configured.
        rc::Object& machine = scene.createInactiveObject("Machine");
        machine.transform().setPosition(kMachineStart);
        auto* hull = machine.addComponent<rc::BoxCollider>();
        hull->setSize({2.0f, 1.0f, 4.0f});
        // The same 0.4 m lift that BareScene gives its hull inside the compound shape; change both
        // together.
        hull->setCenter({0.0f, 0.4f, 0.0f});
        auto* vehicle = machine.addComponent<rc::VehicleController>();
        vehicle->setTopSpeedKmh(kTopSpeedKmh);
        machine.setActive(true);
        // The input is written once and held through the warm-up and every timed step, as the bare
        // vehicle's forces are.
        vehicle->input().throttle = drive.throttle;
        vehicle->input().steer = drive.steer;
        // The warm-up runs whole frames even for the benchmark that later times step() alone, so
        // both layer benchmarks start from the same state.
        for (int i = 0; i < kWarmUpSteps; ++i)
            frame();
    }
    void frame() { runtime.tick(kStep); }
    void step() { world->physicsStep(kStep); }
};

// --- bare Bullet, the same bodies

class BareRaycaster : public btVehicleRaycaster {
  public:
    BareRaycaster(btDynamicsWorld& world, const btCollisionObject* self) : world_(world), self_(self) {}
    // Casts one wheel's ray for btRaycastVehicle. A returned body means the wheel has ground under
    // it; null means it hangs free, and then the result is left unfilled.
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        struct Callback : btCollisionWorld::ClosestRayResultCallback {
            Callback(const btVector3& a, const btVector3& b, const btCollisionObject* s)
                : ClosestRayResultCallback(a, b), self(s) {}
            // Replaces Bullet's group and mask test, which would reject all bodies here: a ray's
            // default group is bit 0, and no mask in BareScene contains it. The chassis is left
            // out so that a wheel does not stand on its own hull, and objects without contact
            // response so that it does not stand on a zone.
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                return o != self && o->hasContactResponse();
            }
            const btCollisionObject* self;
        } hit(from, to, self_);
        world_.rayTest(from, to, hit);
        const btRigidBody* body = hit.hasHit() ? btRigidBody::upcast(hit.m_collisionObject) : nullptr;
        if (!body) return nullptr;
        result.m_hitPointInWorld = hit.m_hitPointWorld;
        result.m_hitNormalInWorld = hit.m_hitNormalWorld.normalized();
        result.m_distFraction = hit.m_closestHitFraction;
        return const_cast<btRigidBody*>(body);
    }

  private:
    btDynamicsWorld& world_;
    const btCollisionObject* self_;
};

/// The raycast vehicle plus the same top-speed limit our controller keeps.
class BareVehicle : public btActionInterface {
  public:
    BareVehicle(btDynamicsWorld& world, btRigidBody* chassis, const rc::VehicleSettings& s, Drive drive)
        : chassis_(chassis), raycaster_(world, chassis) {
        tuning_.m_suspensionStiffness = s.suspensionStiffness;
        tuning_.m_suspensionCompression = s.suspensionCompressionDamping;
        tuning_.m_suspensionDamping = s.suspensionReboundDamping;
        // Bullet takes the travel in centimetres: 0.3 m becomes 30.
        tuning_.m_maxSuspensionTravelCm = s.suspensionTravel * 100.0f;
        tuning_.m_frictionSlip = s.tyreGrip;
        tuning_.m_maxSuspensionForce = s.mass * 60.0f;
        vehicle_ = std::make_unique<btRaycastVehicle>(tuning_, chassis, &raycaster_);
        // Axis indices for right, up and forward: x, y and z. The wheel directions below and the
        // up column read in updateAction rely on this.
        vehicle_->setCoordinateSystem(0, 1, 2);
        const btVector3 com(s.centerOfMass.x, s.centerOfMass.y, s.centerOfMass.z);
        const auto wheels = rc::defaultWheels();
        for (const rc::WheelSettings& w : wheels) {
            // The chassis body's origin is its centre of mass, so wheel positions given from the
            // object's origin are shifted by it.
            btWheelInfo& info = vehicle_->addWheel(btVector3(w.position.x, w.position.y, w.position.z) - com,
                                                   btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                                   s.suspensionRestLength, w.radius, tuning_, w.steer);
            info.m_rollInfluence = s.rollInfluence;
        }
        vehicle_->resetSuspension();
        // The force is shared equally by all wheels, whatever their drive flag. With four wheels
        // and a throttle of 0.4, each gets a tenth of engineForce.
        const float engine = drive.throttle * s.engineForce / float(wheels.size());
        // Bullet reads a wheel's brake as the largest impulse per step, not as a force, hence the
        // multiplication by the length of one substep. It applies only at zero throttle, so it
        // holds the parked machine and leaves the driving one free.
        const float brake = drive.throttle == 0.0f ? s.brakeForce * kStep / kSubsteps : 0.0f;
        for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
            vehicle_->applyEngineForce(engine, i);
            vehicle_->setBrake(brake, i);
            vehicle_->setSteeringValue(
                wheels[size_t(i)].steer ? drive.steer * s.maxSteerDegrees * SIMD_RADS_PER_DEG : 0, i);
        }
    }
    // Bullet calls this in each of its steps, so once per substep. A sleeping chassis returns at
    // once, without casting wheel rays.
    void updateAction(btCollisionWorld*, btScalar step) override {
        if (!chassis_->isActive()) return;
        vehicle_->updateVehicle(step);
        const btVector3 up = chassis_->getWorldTransform().getBasis().getColumn(1);
        const btVector3 v = chassis_->getLinearVelocity();
        // Only the velocity in the chassis plane is limited; the part along its up axis is put
        // back unchanged, so falling and suspension movement are not slowed. The limit is 20 / 3.6
        // = 5.56 m/s: at 8 m/s in the plane, that part is scaled by 0.69.
        const btVector3 across = up * v.dot(up);
        const btVector3 along = v - across;
        const btScalar top = kTopSpeedKmh / 3.6f;
        if (along.length() > top) chassis_->setLinearVelocity(across + along * (top / along.length()));
    }
    void debugDraw(btIDebugDraw*) override {}

  private:
    btRigidBody* chassis_;
    BareRaycaster raycaster_;
    btRaycastVehicle::btVehicleTuning tuning_;
    std::unique_ptr<btRaycastVehicle> vehicle_;
};

struct BareScene {
    // Bits above Bullet's built-in filter groups. The ground and the zones accept only bodies, so
    // these static objects form no pairs with each other.
    static constexpr int kStaticGroup = 1 << 6;
    static constexpr int kBodyGroup = 1 << 7;

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Holds pointers to the four members above, which must be declared before it so that they are
    // built first and destroyed last.
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape groundShape{btVector3(100, 1, 100)};
    btBoxShape stoneShape{btVector3(kStoneEdge, kStoneEdge, kStoneEdge) * 0.5f};
    btBoxShape zoneShape{btVector3(kZoneSize.x, kZoneSize.y, kZoneSize.z) * 0.5f};
    btBoxShape hullShape{btVector3(1.0f, 0.5f, 2.0f)};
    btCompoundShape chassisShape;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::unique_ptr<BareVehicle> vehicle;

    // Mass 0 makes a static body with zero inertia. The scene owns the body through a unique_ptr,
    // so the returned reference stays valid when the vector grows. The shape is only pointed to
    // and must outlive the body.
    btRigidBody& add(btCollisionShape& shape, float mass, const btVector3& at, int group, int mask) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape.calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
        info.m_startWorldTransform.setOrigin(at);
        info.m_friction = 0.6f;
        // Turns a drag of 0.05 per second into Bullet's damping, the fraction of velocity lost in
        // a second: about 0.049.
        info.m_angularDamping = 1.0f - std::exp(-0.05f);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get(), group, mask);
        return *bodies.back();
    }

    explicit BareScene(Drive drive, int stones = kStones) {
        world.setGravity(btVector3(0, -9.81f, 0));
        add(groundShape, 0, btVector3(0, -1, 0), kStaticGroup, kBodyGroup);
        for (int i = 0; i < stones; ++i) {
            const glm::vec3 p = stonePosition(i, stones);
            btRigidBody& stone =
                add(stoneShape, kStoneMass, btVector3(p.x, p.y, p.z), kBodyGroup, kBodyGroup | kStaticGroup);
            // Continuous collision starts once a stone moves more than 0.1 m in a step, and sweeps
            // a sphere of radius 0.16 m, which fits inside the 0.2 m half edge.
            stone.setCcdMotionThreshold(kStoneEdge * 0.25f);
            stone.setCcdSweptSphereRadius(kStoneEdge * 0.4f);
        }
        for (const glm::vec3& at : kZones) {
            btRigidBody& zone = add(zoneShape, 0, btVector3(at.x, at.y, at.z), kStaticGroup, kBodyGroup);
            // The flag is added to the existing ones, which keeps the zone static. Overlaps are
            // still detected, but nothing is pushed.
            zone.setCollisionFlags(zone.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        }
        const rc::VehicleSettings settings;
        const btVector3 com(settings.centerOfMass.x, settings.centerOfMass.y, settings.centerOfMass.z);
        // The hull moves back by the centre of mass and the body below moves forward by it, so the
        // hull ends up where the layer's does.
        chassisShape.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.4f, 0) - com),
                                   &hullShape);
        btRigidBody& chassis = add(chassisShape, settings.mass,
                                   btVector3(kMachineStart.x, kMachineStart.y, kMachineStart.z) + com,
                                   kBodyGroup, kBodyGroup | kStaticGroup);
        vehicle = std::make_unique<BareVehicle>(world, &chassis, settings, drive);
        world.addAction(vehicle.get());
        for (int i = 0; i < kWarmUpSteps; ++i)
            step();
    }
    // The vehicle and the bodies are declared after the world and so destroyed before it; taking
    // them out first leaves the world no pointers to dead objects.
    ~BareScene() {
        world.removeAction(vehicle.get());
        for (auto& b : bodies)
            world.removeRigidBody(b.get());
    }
    // With a maximum of 0 substeps Bullet simulates the given time as one step, without
    // accumulating or interpolating. With kSubsteps at 2, this is two steps of 0.01 s.
    void step() {
        for (int i = 0; i < kSubsteps; ++i)
            world.stepSimulation(kStep / kSubsteps, 0, kStep / kSubsteps);
    }
};

// In all three benchmark functions the scene is built and warmed up before the loop, so only
// stepping is timed, and each iteration continues from the state the last one left.
void layerFrame(benchmark::State& state, Drive drive, int stones) {
    LayerScene scene(drive, stones);
    for (auto _ : state)
        scene.frame();
}
void layerStep(benchmark::State& state, Drive drive, int stones) {
    LayerScene scene(drive, stones);
    for (auto _ : state)
        scene.step();
}
void bare(benchmark::State& state, Drive drive, int stones) {
    BareScene scene(drive, stones);
    for (auto _ : state)
        scene.step();
}

struct Scenario {
    const char* name;
    Drive drive;
    int stones;
};
const Scenario kScenarios[] = {
    {"Driving", kDriving, kStones}, {"Parked", kParked, kStones}, {"Resting", kParked, kManyStones}};

} // namespace

int main(int argc, char** argv) {
    for (const Scenario& sc : kScenarios) {
        const std::string name = sc.name;
        // These names are looked up again after the runs, so both places must change together. All
        // three use microseconds, because the reporter keeps times in each benchmark's own unit
        // and the ratio divides them directly.
        benchmark::RegisterBenchmark(("Layer/Frame/" + name).c_str(), layerFrame, sc.drive, sc.stones)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Layer/Step/" + name).c_str(), layerStep, sc.drive, sc.stones)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Bare/" + name).c_str(), bare, sc.drive, sc.stones)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const Scenario& sc : kScenarios) {
        const char* scenario = sc.name;
        const std::string s = scenario;
        const auto bareIt = reporter.micros.find("Bare/" + s);
        // A command-line filter can leave a benchmark out; its ratio is then skipped.
        if (bareIt == reporter.micros.end()) continue;
        for (const char* kind : {"Frame", "Step"}) {
            const auto it = reporter.micros.find(std::string("Layer/") + kind + "/" + s);
            if (it == reporter.micros.end()) continue;
            // A layer time of 12 us against 8 us bare prints a ratio of 1.50.
            std::printf("%-8s layer %-5s %8.2f us  bare %8.2f us  ratio %.2f\n", scenario, kind, it->second,
                        bareIt->second, it->second / bareIt->second);
        }
    }
    benchmark::Shutdown();
    return 0;
}
