// The peer engine's frame workload (bench/peer/godot) on our runtime, object for object:
// a ground box, 100 rigid 1 m boxes (1 kg) resting on it, one raycast vehicle (400 kg,
// four wheels) shuttling along z through five trigger zones, and 2,000 logic objects —
// 1,000 per-frame callbacks, 500 timed routines waiting 0.5 s in a loop and 500 float
// tweens (0 → 1 in 1 s, sine in-out, restarting every second). One frame per 1/60 s;
// physics at the game's own settings (fixed step 0.02 s, the physics world's defaults).
// Every frame is timed, from the first. Prints the peer's RESULT lines (same keys), so
// bench/peer.sh can set the two side by side.
//
// Environment (as the peer's): FRAMES (default 600), PARTS = all | physics | logic | none,
// NOSLEEP=1 (boxes never sleep), NPROC / NTIMER / NTWEEN (defaults 1000 / 500 / 500); and
// FRAME_LOG=file writes one line a frame: its number, its time and its physics part (µs), its
// physics steps and the boxes awake after it. NOISE_US=N runs, instead of the workload, FRAMES
// frames of a fixed arithmetic loop that takes N µs each and prints the same per-frame RESULT
// line: the spread a frame of constant work shows on this core, next to which ours is read.
//
//   cmake --preset release && cmake --build --preset release --target bench_peer_workload
//   taskset -c 3 build/release/bench/bench_peer_workload
//
// bench-requires: rc_platform_physics rc_platform_vehicle

#include "platform/core/Runtime.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

std::string envString(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

double microsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::micro>(Clock::now() - t).count();
}

/// The peer's default damping of 0.1 (the fraction of velocity lost per second) as a drag.
const float kPeerDrag = -std::log(0.9f);

// --- logic objects

class ProcNode : public rc::Component {
  public:
    int count = 0;
    void update() override { ++count; }
};

class TimerNode : public rc::Component {
  public:
    int fired = 0;
    void onCreate() override { startRoutine(loop()); }
    rc::Routine loop() {
        for (;;) {
            co_await rc::WaitSeconds{0.5f};
            ++fired;
        }
    }
};

class TweenTarget : public rc::Component {
  public:
    float value = 0.0f;
    void onCreate() override {
        runtime()
            .tweens()
            .floatTo(
                weak_from_this(), [this] { return value; }, [this](float v) { value = v; }, 1.0f, 1.0f)
            .setEase(rc::Ease::InOutSine)
            .setLoops(-1);
    }
};

// --- physics objects

class Zone : public rc::Component {
  public:
    int entered = 0;
    int exited = 0;
    void onTriggerEnter(const rc::Contact&) override { ++entered; }
    void onTriggerExit(const rc::Contact&) override { ++exited; }
};

/// Drives forward until past z = 50, then backwards until behind z = 0, and so on.
class Shuttle : public rc::Component {
  public:
    rc::Handle<rc::VehicleController> vehicle;
    float dir = 1.0f;
    void fixedUpdate() override {
        const float z = transform().position().z;
        if (z > 50.0f) {
            dir = -1.0f;
        } else if (z < 0.0f) {
            dir = 1.0f;
        }
        if (rc::VehicleController* v = vehicle.get()) v->input().throttle = dir;
    }
};

/// The peer's wheel and chassis tuning in our vehicle's terms.
rc::VehicleSettings peerVehicle() {
    rc::VehicleSettings s;
    s.mass = 400.0f;
    s.centerOfMass = glm::vec3(0.0f);
    s.engineForce = 1600.0f; // 800 N on each of the two driven wheels
    s.reverseForceScale = 1.0f;
    s.reverseSpeedScale = 1.0f;
    s.rollingResistance = 0.0f;
    s.suspensionRestLength = 0.3f;
    s.suspensionTravel = 0.3f;
    s.suspensionStiffness = 40.0f;
    s.suspensionCompressionDamping = 0.83f;
    s.suspensionReboundDamping = 0.88f;
    s.tyreGrip = 10.5f;
    s.rollInfluence = 0.1f;
    s.wheels.clear();
    for (float z : {1.5f, -1.5f})
        for (float x : {1.0f, -1.0f}) {
            rc::WheelSettings w;
            w.position = {x, -0.3f, z};
            w.radius = 0.4f;
            w.steer = z > 0.0f;
            w.drive = z < 0.0f;
            s.wheels.push_back(w);
        }
    return s;
}

/// Adds the time from the first `fixedUpdate` of a physics step (the Probe is the
/// first component) to the end of the last system's step.
class PhysicsClock : public rc::RuntimeSystem {
  public:
    Clock::time_point stepStart;
    double frameMicros = 0.0;
    int steps = 0;
    void physicsStep(float) override {
        frameMicros += microsSince(stepStart);
        ++steps;
    }
};

/// First component of the run: stamps the start of each physics step, and takes the
/// check counts in the last frame before any other update (as the peer's main node does).
class Probe : public rc::Component {
  public:
    PhysicsClock* clock = nullptr;
    int64_t reportFrame = 0;
    std::function<void()> report;
    void fixedUpdate() override { clock->stepStart = Clock::now(); }
    void update() override {
        if (runtime().time().frameCount == reportFrame && report) report();
    }
};

struct Checks {
    long processCalls = 0;
    long timerFires = 0;
    double tweenValueSum = 0.0;
    int zoneEnter = 0;
    int zoneExit = 0;
    float vehicleZ = 0.0f;
    int boxesAsleep = 0;
};

/// The peer's per-frame line: mean over the wall time, then median, p99 and max of the frames.
void printPerFrame(const std::vector<double>& frameMicros, double wallMicros) {
    std::vector<double> sorted = frameMicros;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    std::printf("RESULT per_frame_us mean=%.1f median=%d p99=%d max=%d\n", wallMicros / double(n),
                int(sorted[n / 2]), int(sorted[size_t(double(n) * 0.99)]), int(sorted[n - 1]));
}

/// A fixed run of dependent arithmetic: the same work every call, nothing to cache or skip.
double constantWork(long iterations) {
    double x = 1.0;
    for (long i = 0; i < iterations; ++i)
        x = x * 1.0000001 + 0.5 / (x + 1.0);
    return x;
}

/// Frames of constant work, each `micros` long on this core; prints their spread as the
/// workload prints its own. The loop's speed is taken as the fastest of a few timed batches.
int runNoiseFloor(int frames, double micros) {
    const long batch = 200000;
    double best = 1e300;
    volatile double sink = 0.0;
    for (int i = 0; i < 5; ++i) {
        const Clock::time_point t = Clock::now();
        sink = sink + constantWork(batch);
        best = std::min(best, microsSince(t));
    }
    const long iterations = std::max(1L, long(double(batch) * micros / best));
    std::vector<double> frameMicros;
    frameMicros.reserve(size_t(frames));
    for (int f = 0; f < frames; ++f) {
        const Clock::time_point t = Clock::now();
        sink = sink + constantWork(iterations);
        frameMicros.push_back(microsSince(t));
    }
    double total = 0.0;
    for (double us : frameMicros)
        total += us;
    std::printf("RESULT noise_floor target_us=%.1f iterations=%ld\n", micros, iterations);
    printPerFrame(frameMicros, total);
    return 0;
}

} // namespace

int main() {
    const int frames = std::max(1, envInt("FRAMES", 600));
    if (const double noiseMicros = std::atof(envString("NOISE_US", "0").c_str()); noiseMicros > 0.0)
        return runNoiseFloor(frames, noiseMicros);
    const std::string parts = envString("PARTS", "all");
    const bool doPhysics = parts == "all" || parts == "physics";
    const bool doLogic = parts == "all" || parts == "logic";
    const bool noSleep = !envString("NOSLEEP", "").empty();

    rc::Runtime runtime;
    runtime.log().setEchoLevel(rc::LogLevel::Error);
    PhysicsClock clock;
    Probe* probe = nullptr;
    std::vector<rc::Rigidbody*> boxes;
    std::vector<Zone*> zones;
    rc::Object* vehicleObject = nullptr;
    std::vector<ProcNode*> procs;
    std::vector<TimerNode*> timers;
    std::vector<TweenTarget*> tweens;
    // Built as the game builds a level: a scene load (the peer builds its nodes in `_ready`,
    // before its first frame), so its objects go live together and the load does what it does
    // for a level.
    auto build = [&](rc::Scene& scene, rc::Object& holder) -> rc::Status {
        probe = scene.createObject("Main", &holder).addComponent<Probe>();
        probe->clock = &clock;
        probe->reportFrame = frames;
        if (doPhysics) {
            rc::Object& ground = scene.createObject("Ground", &holder);
            ground.transform().setPosition({0.0f, -1.0f, 0.0f});
            ground.addComponent<rc::BoxCollider>()->setSize({200.0f, 2.0f, 400.0f});

            rc::Object& vehicle = scene.createObject("Vehicle", &holder);
            vehicle.transform().setPosition({0.0f, 1.2f, 0.0f});
            vehicle.addComponent<rc::BoxCollider>()->setSize({2.0f, 0.8f, 4.0f});
            auto* shuttle = vehicle.addComponent<Shuttle>();
            auto* rb = vehicle.addComponent<rc::Rigidbody>(); // the controller's body
            rb->setLinearDrag(kPeerDrag);
            rb->setAngularDrag(kPeerDrag);
            auto* controller = vehicle.addComponent<rc::VehicleController>();
            controller->setSettings(peerVehicle());
            controller->setTopSpeedKmh(1e4f);
            controller->setIsPlayer(false);
            shuttle->vehicle = controller->handleAs<rc::VehicleController>();
            vehicleObject = &vehicle;

            const float zoneZ[] = {6.0f, 12.0f, 20.0f, 30.0f, 45.0f};
            for (int i = 0; i < 5; ++i) {
                rc::Object& zone = scene.createObject("Zone" + std::to_string(i + 1), &holder);
                zone.transform().setPosition({0.0f, 2.1f, zoneZ[i]});
                auto* box = zone.addComponent<rc::BoxCollider>();
                box->setSize({8.0f, 4.0f, 1.0f});
                box->setIsTrigger(true);
                zones.push_back(zone.addComponent<Zone>());
            }
            for (int i = 0; i < 100; ++i) {
                rc::Object& b = scene.createObject("Box", &holder);
                b.transform().setPosition(
                    {-25.0f + float(i % 10) * 1.5f, 0.5f, -10.0f + float(i / 10) * 1.5f});
                auto* shape = b.addComponent<rc::BoxCollider>();
                shape->setSize(glm::vec3(1.0f));
                shape->setFriction(1.0f);
                auto* body = b.addComponent<rc::Rigidbody>();
                body->setMass(1.0f);
                body->setLinearDrag(kPeerDrag);
                body->setAngularDrag(kPeerDrag);
                body->setKeepAwake(noSleep);
                boxes.push_back(body);
            }
        }
        if (doLogic) {
            rc::Object& logic = scene.createObject("Logic", &holder);
            for (int i = envInt("NPROC", 1000); i > 0; --i)
                procs.push_back(scene.createObject("ProcNode", &logic).addComponent<ProcNode>());
            for (int i = envInt("NTIMER", 500); i > 0; --i)
                timers.push_back(scene.createObject("TimerNode", &logic).addComponent<TimerNode>());
            for (int i = envInt("NTWEEN", 500); i > 0; --i)
                tweens.push_back(scene.createObject("TweenTarget", &logic).addComponent<TweenTarget>());
        }
        return {};
    };
    runtime.scenes().setBuildList({{"PeerWorkload", "", build}});
    if (rc::Status loaded = runtime.scenes().loadNow(0); !loaded) {
        std::fprintf(stderr, "peer workload: %s\n", loaded.error.c_str());
        return 1;
    }
    if (doPhysics) runtime.addSystem(&clock); // after the physics world: its step ends the clock
    rc::PhysicsWorld* world = rc::PhysicsWorld::find(runtime);
    std::printf("engine=roadcrew physics_substeps=%d parts=%s frames=%d components=%zu\n",
                world ? world->settings().substeps : 0, parts.c_str(), frames, runtime.liveComponentCount());

    Checks checks;
    probe->report = [&] {
        for (ProcNode* p : procs)
            checks.processCalls += p->count;
        for (TimerNode* t : timers)
            checks.timerFires += t->fired;
        for (TweenTarget* t : tweens)
            checks.tweenValueSum += t->value;
        for (Zone* z : zones) {
            checks.zoneEnter += z->entered;
            checks.zoneExit += z->exited;
        }
        if (vehicleObject) checks.vehicleZ = vehicleObject->transform().position().z;
        for (rc::Rigidbody* b : boxes)
            checks.boxesAsleep += b->isSleeping() ? 1 : 0;
    };

    std::vector<double> frameMicros;
    std::vector<double> physicsPerFrame;
    std::vector<int> stepsPerFrame;
    std::vector<int> awakePerFrame;
    frameMicros.reserve(size_t(frames));
    physicsPerFrame.reserve(size_t(frames));
    double physicsMicros = 0.0;
    double maxPhysics = 0.0;
    double maxRest = 0.0;
    const std::string frameLogPath = envString("FRAME_LOG", "");
    const bool frameLog = !frameLogPath.empty();
    const Clock::time_point start = Clock::now();
    for (int f = 0; f < frames; ++f) {
        clock.frameMicros = 0.0;
        const int stepsBefore = clock.steps;
        const Clock::time_point t = Clock::now();
        runtime.tick(1.0 / 60.0);
        const double us = microsSince(t);
        frameMicros.push_back(us);
        physicsPerFrame.push_back(clock.frameMicros);
        stepsPerFrame.push_back(clock.steps - stepsBefore);
        if (frameLog) {
            int awake = 0;
            for (rc::Rigidbody* b : boxes)
                awake += b->isSleeping() ? 0 : 1;
            awakePerFrame.push_back(awake);
        }
        physicsMicros += clock.frameMicros;
        maxPhysics = std::max(maxPhysics, clock.frameMicros);
        maxRest = std::max(maxRest, us - clock.frameMicros);
    }
    const double wall = microsSince(start);

    if (frameLog) {
        if (FILE* f = std::fopen(frameLogPath.c_str(), "w")) {
            for (size_t i = 0; i < frameMicros.size(); ++i)
                std::fprintf(f, "%zu %.1f %.1f %d %d\n", i + 1, frameMicros[i], physicsPerFrame[i],
                             stepsPerFrame[i], awakePerFrame[i]);
            std::fclose(f);
        }
    }
#ifdef __EMSCRIPTEN__
    const struct mallinfo mem = mallinfo(); // the browser build's libc has only the older call
#else
    const struct mallinfo2 mem = mallinfo2();
#endif
    std::printf("RESULT frames=%d physics_steps=%d wall_ms=%.1f fps=%.1f\n", frames, clock.steps,
                wall / 1000.0, frames * 1e6 / wall);
    printPerFrame(frameMicros, wall);
    std::printf("RESULT phys_part_us_mean=%.1f rest_part_us_mean=%.1f\n", physicsMicros / frames,
                (wall - physicsMicros) / frames);
    std::printf("RESULT monitor_max TIME_PROCESS_ms=%.3f TIME_PHYSICS_PROCESS_ms=%.3f static_mem_MB=%.1f "
                "objects=%zu\n",
                maxRest / 1000.0, maxPhysics / 1000.0, double(mem.uordblks) / 1048576.0,
                runtime.liveComponentCount());
    std::printf(
        "RESULT check process_calls=%ld timer_fires=%ld tween_value_sum=%.1f zone_enter=%d zone_exit=%d "
        "vehicle_z=%.1f boxes_asleep=%d\n",
        checks.processCalls, checks.timerFires, checks.tweenValueSum, checks.zoneEnter, checks.zoneExit,
        checks.vehicleZ, checks.boxesAsleep);
    return 0;
}
