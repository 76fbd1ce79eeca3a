// Frame time and draw calls of the renderer at 1280×720 off-screen (EGL
// surfaceless; Mesa llvmpipe here): a menu-like screen of UI only, and a
// gameplay-like scene of a few hundred objects with shadows, particles and a
// driving HUD. The time includes waiting for the GPU (glFinish) each frame.
// Arguments: multisampling (0 or 4 samples), shadows (1 on, 0 off). The counter
// cpuMs is the processor time of all the program's threads per frame (with
// llvmpipe: its rasteriser threads too), which other programs on the machine
// disturb less than the wall time.
//
//   cmake --preset release && cmake --build --preset release --target bench_render_frame
//   build/release/bench/bench_render_frame
//   RC_BENCH_SHOTS=/tmp build/release/bench/bench_render_frame   (also writes a PNG of each scene)
// bench-requires: rc_platform_render

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/OffscreenSurface.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkyFog.h"
#include "platform/ui/TouchControls.h"
#include "platform/ui/Widgets.h"

#include "FrameCounters.h"

#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include <sys/resource.h>

namespace {

using namespace rc;

// Makes the object and its RectTransform, on which the other UI helpers build. With equal anchors
// the rectangle hangs on one point of the parent and `size` is its full size. With anchors {0, 0}
// and {1, 1} it stretches with the parent and `size` is the difference, so {0, 0} fills the
// parent.
Object& widget(Scene& s, const std::string& name, Object* parent, glm::vec2 anchorMin, glm::vec2 anchorMax,
               glm::vec2 pos, glm::vec2 size) {
    Object& o = s.createObject(name, parent);
    auto* r = o.addComponent<RectTransform>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return o;
}

// Passes one anchor as both minimum and maximum, so `size` is the real size here and `pos` counts
// from that point of the parent. Callers add a Button or another component to the returned object,
// or hang children on it.
Object& image(Scene& s, const std::string& name, Object* parent, glm::vec2 anchor, glm::vec2 pos,
              glm::vec2 size, glm::vec4 color, const std::string& sprite = "rounded") {
    Object& o = widget(s, name, parent, anchor, anchor, pos, size);
    auto* img = o.addComponent<Image>();
    img->color = color;
    img->sprite = sprite;
    return o;
}

void label(Scene& s, Object& parent, const std::string& text, float size, bool bold = false) {
    // Stretched over the parent and made 16 narrower and 8 lower, so the text follows the size of
    // its button: a 360×90 button gives a text area of 344×82.
    Object& o = widget(s, "Label", &parent, {0, 0}, {1, 1}, {0, 0}, {-16, -8});
    auto* t = o.addComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->bold = bold;
}

Object& canvas(Scene& s) {
    Object& c = s.createObject("Canvas");
    c.addComponent<Canvas>();
    c.addComponent<RectTransform>();
    return c;
}

void buildMenu(Scene& s) {
    auto* cam = s.createObject("MenuCamera").addComponent<Camera>();
    cam->clearMode = CameraClear::SolidColor;
    cam->clearColor = {0.12f, 0.18f, 0.28f, 1.0f};
    Object& c = canvas(s);
    Object& bg = widget(s, "Background", &c, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    bg.addComponent<Image>()->color = {0.16f, 0.24f, 0.36f, 1.0f};
    Object& title = widget(s, "Title", &c, {0.5f, 1}, {0.5f, 1}, {0, -90}, {900, 120});
    auto* t = title.addComponent<Text>();
    t->text = "ROAD CREW";
    t->fontSize = 96;
    t->bold = true;
    t->color = {1.0f, 0.78f, 0.2f, 1.0f};
    const char* buttons[] = {"Play", "Settings", "More Games", "Rate Us", "Privacy", "Quit"};
    // Two columns and three rows: `i % 2` picks x = -300 or 300, and the integer division `i / 2`
    // steps y down by 110. For i = 3 ("Rate Us") that gives {300, -30}.
    for (int i = 0; i < 6; ++i) {
        Object& b = image(s, std::string(buttons[i]) + "Button", &c, {0.5f, 0.5f},
                          {-300.0f + 600.0f * float(i % 2), 80.0f - 110.0f * float(i / 2)}, {360, 90},
                          {1.0f, 0.6f, 0.12f, 1.0f}, "button");
        b.addComponent<Button>();
        label(s, b, buttons[i], 40, true);
    }
    Object& panel =
        image(s, "LevelPanel", &c, {1, 0.5f}, {-170, 0}, {300, 560}, {0.0f, 0.0f, 0.0f, 0.35f}, "panel");
    // Positions count from the top centre of the panel, because the buttons are its children. For
    // i = 5 ("Level6") x is 70 and y is -260. The first four levels are green and can be pressed,
    // the other six are grey and not interactable; the colour and the flag test the same `i < 4`
    // and must change together.
    for (int i = 0; i < 10; ++i) {
        Object& b =
            image(s, "Level" + std::to_string(i + 1), &panel, {0.5f, 1},
                  {-70.0f + 140.0f * float(i % 2), -60.0f - 100.0f * float(i / 2)}, {110, 80},
                  i < 4 ? glm::vec4(0.2f, 0.75f, 0.3f, 1) : glm::vec4(0.4f, 0.4f, 0.45f, 1), "button");
        b.addComponent<Button>()->interactable = i < 4;
        label(s, b, std::to_string(i + 1), 36, true);
    }
    Object& slider = widget(s, "Music", &c, {0, 0}, {0, 0}, {260, 120}, {360, 40});
    slider.addComponent<Slider>()->setValueWithoutNotify(0.7f);
    Object& banner = image(s, "Banner", &c, {0.5f, 0}, {0, 30}, {728, 60}, {0.95f, 0.95f, 0.95f, 1.0f}, "");
    label(s, banner, "Test Ad — 728 × 90 banner", 28);
}

// Fills the scene from fixed numbers and index arithmetic, with no random source, so each run
// draws the same layout and results stay comparable. It makes 338 mesh objects, two particle
// emitters and the HUD; changing a loop count changes the measured load.
void buildGameplay(Scene& s) {
    Object& cam = s.createObject("FollowCamera");
    cam.transform().setLocalPosition({0, 7, -14});
    cam.transform().setLocalEulerAngles({18, 0, 0});
    // The ground reaches z = 260, which is 274 ahead of the camera, and its far corners are about
    // 340 away, so a far plane at 400 keeps the whole of it in view range.
    cam.addComponent<Camera>()->farClip = 400.0f;
    Object& sun = s.createObject("Sun");
    sun.transform().setLocalEulerAngles({50, -30, 0});
    sun.addComponent<Light>();
    s.createObject("Sky").addComponent<SkyFog>();
    // Shared by everything solid in the scene. `pos` is local, so it counts from `parent` when one
    // is given and from the world origin otherwise. The component comes back by reference so that
    // callers can set the texture, shadow or emission fields afterwards.
    auto mesh = [&](const std::string& name, MeshShape shape, glm::vec3 pos, glm::vec3 size, glm::vec4 color,
                    Object* parent = nullptr) -> MeshRenderer& {
        Object& o = s.createObject(name, parent);
        o.transform().setLocalPosition(pos);
        auto* m = o.addComponent<MeshRenderer>();
        m->mesh = shape;
        m->size = size;
        m->color = color;
        return *m;
    };
    MeshRenderer& ground =
        mesh("Ground", MeshShape::Plane, {0, 0, 60}, {400, 1, 400}, {0.42f, 0.6f, 0.3f, 1});
    ground.texture = TextureKind::Noise;
    ground.textureColor = {0.36f, 0.5f, 0.25f, 1};
    ground.textureScale = {60, 60};
    // Each piece is 10 long and placed 10 after the last, so the 20 pieces join end to end from z
    // = -5 to z = 195. They are separate objects on purpose of load: one long box would be a
    // single mesh.
    for (int i = 0; i < 20; ++i) {
        MeshRenderer& road = mesh("Road" + std::to_string(i), MeshShape::Box, {0, 0.02f, float(i) * 10.0f},
                                  {8, 0.04f, 10}, {0.28f, 0.28f, 0.3f, 1});
        road.castShadows = false;
    }
    for (int i = 0; i < 200; ++i) {
        // Multiplying by 37 and 53 before the remainder scatters the stones while keeping them
        // repeatable. x stays within -6 to 6 and z within 10 to 69.5; i = 1 gives x = 11 - 6 = 5
        // and z = 10 + 53 × 0.5 = 36.5. The two patterns together repeat only after 1560 stones,
        // so no two of the 200 share a place.
        const float x = float((i * 37) % 13) - 6.0f, z = 10.0f + float((i * 53) % 120) * 0.5f;
        mesh("Stone" + std::to_string(i), i % 3 ? MeshShape::Box : MeshShape::Sphere, {x, 0.25f, z},
             {0.5f, 0.4f, 0.5f}, {0.55f, 0.52f, 0.48f, 1});
    }
    for (int i = 0; i < 40; ++i)
        mesh("Cone" + std::to_string(i), MeshShape::Cone, {i % 2 ? 4.5f : -4.5f, 0.4f, float(i) * 5.0f},
             {0.4f, 0.8f, 0.4f}, {1.0f, 0.45f, 0.05f, 1});
    for (int i = 0; i < 30; ++i) {
        // Trees alternate between the two sides, 12 to 24 from the middle, clear of the road,
        // which is 8 wide. For i = 7 the side is +1 and x = 12 + 2 × 3 = 18, at z = 49. The trunk
        // ends at height 3 and the crown starts at 2.5, so they overlap without a gap.
        const float x = (i % 2 ? 1.0f : -1.0f) * (12.0f + float(i % 5) * 3.0f), z = float(i) * 7.0f;
        mesh("Trunk" + std::to_string(i), MeshShape::Cylinder, {x, 1.5f, z}, {0.4f, 3, 0.4f},
             {0.45f, 0.3f, 0.18f, 1});
        mesh("Crown" + std::to_string(i), MeshShape::Sphere, {x, 4.0f, z}, {3, 3, 3}, {0.2f, 0.5f, 0.2f, 1});
    }
    MeshRenderer& water =
        mesh("Water", MeshShape::Plane, {-20, 0.05f, 40}, {20, 1, 30}, {0.2f, 0.45f, 0.7f, 0.85f});
    water.texture = TextureKind::Water;
    water.textureColor = {0.5f, 0.75f, 0.95f, 0.9f};
    // A machine: body, cabin, two crawler chains, boom, arm and bucket, lights.
    Object& machine = s.createObject("Excavator");
    machine.transform().setLocalPosition({0, 0, 4});
    mesh("Body", MeshShape::Box, {0, 1.4f, 0}, {2.6f, 1.2f, 3.2f}, {1.0f, 0.75f, 0.1f, 1}, &machine);
    mesh("Cabin", MeshShape::Box, {-0.6f, 2.5f, 0.4f}, {1.2f, 1.2f, 1.4f}, {0.2f, 0.3f, 0.35f, 0.8f},
         &machine);
    // One pass for each side. The rollers are turned by 90 degrees about z so that their axis lies
    // across the machine; their length of 0.72 against the chain's width of 0.7 lets the ends
    // stand out by 0.01 on both sides instead of lying in the same plane as the chain.
    for (float side : {-1.2f, 1.2f}) {
        MeshRenderer& chain = mesh("Chain", MeshShape::Box, {side, 0.5f, 0}, {0.7f, 1.0f, 4.0f},
                                   {0.22f, 0.22f, 0.22f, 1}, &machine);
        chain.texture = TextureKind::Stripes;
        chain.textureColor = {0.08f, 0.08f, 0.08f, 1};
        chain.textureScale = {14, 1};
        for (int w = 0; w < 4; ++w)
            mesh("Roller", MeshShape::Cylinder, {side, 0.45f, -1.5f + float(w)}, {0.6f, 0.72f, 0.6f},
                 {0.1f, 0.1f, 0.1f, 1}, &machine)
                .object()
                .transform()
                .setLocalEulerAngles({0, 0, 90});
    }
    // The joints are empty objects and the visible boxes are their children, shifted by half their
    // length, so a rotation turns each part about its end and not its middle.
    Object& boom = s.createObject("LBow", &machine);
    boom.transform().setLocalPosition({0.5f, 2.0f, 1.6f});
    boom.transform().setLocalEulerAngles({-30, 0, 0});
    mesh("BoomMesh", MeshShape::Box, {0, 0, 1.5f}, {0.4f, 0.5f, 3.0f}, {1.0f, 0.75f, 0.1f, 1}, &boom);
    // Sits at z = 3, the far end of the boom box, and inherits the boom's turn: -30 and then 60
    // degrees leave the arm at 30 degrees to the machine. The bucket hangs on the arm and follows
    // both.
    Object& arm = s.createObject("Arm", &boom);
    arm.transform().setLocalPosition({0, 0, 3.0f});
    arm.transform().setLocalEulerAngles({60, 0, 0});
    mesh("ArmMesh", MeshShape::Box, {0, 0, 1.2f}, {0.3f, 0.4f, 2.4f}, {1.0f, 0.75f, 0.1f, 1}, &arm);
    mesh("Bucket", MeshShape::Wedge, {0, 0, 2.6f}, {0.9f, 0.6f, 0.7f}, {0.3f, 0.3f, 0.3f, 1}, &arm);
    MeshRenderer& siren = mesh("Siren", MeshShape::Sphere, {-0.6f, 3.2f, 0.4f}, {0.25f, 0.25f, 0.25f},
                               {1, 0.5f, 0, 1}, &machine);
    siren.emission = 1.0f;
    Object& smoke = s.createObject("Exhaust", &machine);
    smoke.transform().setLocalPosition({0.9f, 2.4f, -1.2f});
    smoke.addComponent<ParticleEmitter>();
    Object& dust = s.createObject("Dust", &machine);
    dust.transform().setLocalPosition({0, 0.2f, -2.0f});
    dust.addComponent<ParticleEmitter>()->setPreset(ParticlePreset::Dust);

    // Driving HUD.
    Object& c = canvas(s);
    Object& bar = image(s, "Progress", &c, {0.5f, 1}, {0, -40}, {420, 28}, {0.1f, 0.9f, 0.3f, 1}, "pill");
    bar.getComponent<Image>()->fillMethod = FillMethod::Horizontal;
    bar.getComponent<Image>()->setFillAmount(0.45f);
    Object& mission = image(s, "Mission", &c, {0, 1}, {230, -70}, {420, 100}, {0, 0, 0, 0.45f}, "panel");
    label(s, mission, "Load 100 stones into the dumper trolley", 26);
    Object& pause = image(s, "PauseButton", &c, {1, 1}, {-60, -60}, {80, 80}, {1, 1, 1, 0.9f}, "circle");
    pause.addComponent<Button>();
    Object& wheel = image(s, "SteeringWheel", &c, {0, 0}, {160, 160}, {240, 240}, {0.1f, 0.1f, 0.1f, 0.8f},
                          "steeringWheel");
    wheel.addComponent<SteeringWheel>();
    const char* pedals[] = {"Gas", "Brake", "Handbrake", "Boost"};
    // Laid out leftwards from the bottom right corner in steps of 130, so buttons 110 wide keep
    // gaps of 20: x is -90, -220, -350 and -480.
    for (int i = 0; i < 4; ++i) {
        Object& b = image(s, pedals[i], &c, {1, 0}, {-90.0f - 130.0f * float(i), 90}, {110, 110},
                          {0.9f, 0.9f, 0.9f, 0.75f},
                          i == 0   ? "arrowUp"
                          : i == 1 ? "arrowDown"
                                   : "circle");
        b.addComponent<TouchButton>();
    }
    for (int i = 0; i < 3; ++i) {
        Object& b = image(s, "X" + std::to_string(i + 1), &c, {1, 0.5f}, {-60, 80.0f - 80.0f * float(i)},
                          {90, 60}, {0.2f, 0.2f, 0.2f, 0.7f}, "button");
        label(s, b, "x" + std::to_string(i + 1), 28, true);
    }
}

// Owns all that one benchmark run needs. The renderer is built on the runtime and the surface, so
// those two must outlive it.
struct Bench {
    std::unique_ptr<OffscreenSurface> surface;
    std::unique_ptr<Runtime> runtime;
    std::unique_ptr<Renderer> renderer;
    bool ok = false;

    Bench(void (*build)(Scene&), int samples, bool shadows, const char* shotName) {
        surface = OffscreenSurface::create({1280, 720});
        // `ok` stays false and the runtime and renderer stay null, so a caller must test `ok`
        // before using either.
        if (!surface) return;
        runtime = std::make_unique<Runtime>();
        build(runtime->scene());
        RendererSettings settings;
        settings.msaaSamples = samples;
        settings.shadows = shadows;
        renderer = std::make_unique<Renderer>(*runtime, *surface, settings);
        ok = renderer->ok();
        // Warm up: particles reach their steady state, glyphs are made.
        for (int i = 0; i < 120; ++i)
            runtime->tick(1.0 / 60.0);
        // Waits for the GPU work left by the 120 warm-up ticks (two seconds of scene time), which
        // would otherwise be counted in the first measured frame.
        glFinish();
        if (const char* dir = std::getenv("RC_BENCH_SHOTS"))
            renderer->capturePng(std::string(dir) + "/" + shotName + "_msaa" + std::to_string(samples) +
                                 ".png");
    }
    // Releases the renderer first, then the runtime. The surface is a member and goes after this
    // body, so it still exists while the other two are torn down.
    ~Bench() {
        renderer.reset();
        runtime.reset();
    }
};

/// Processor time of all the process's threads so far, in milliseconds.
double processCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) * 1e-3; };
    // User and system time are added, so time spent in the kernel on behalf of the process counts
    // too.
    return ms(u.ru_utime) + ms(u.ru_stime);
}

void run(benchmark::State& state, void (*build)(Scene&), const char* name) {
    // The library may call this function several times while it looks for a suitable iteration
    // count, and each call builds and warms up a new scene outside the timed loop.
    Bench b(build, int(state.range(0)), state.range(1) != 0, name);
    if (!b.ok) {
        state.SkipWithError("no off-screen GL context");
        return;
    }
    // Read after the set-up, so building and warming up stay out of `cpuMs`. The difference is
    // divided by the iterations to give a mean per frame, with at least 1 as the divisor.
    const double cpuStart = processCpuMs();
    for (auto _ : state) {
        b.runtime->tick(1.0 / 60.0);
        glFinish();
    }
    state.counters["cpuMs"] =
        (processCpuMs() - cpuStart) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    reportFrameStats(state, b.renderer->stats());
}

void BM_MenuFrame(benchmark::State& state) {
    run(state, buildMenu, "menu");
}
void BM_GameplayFrame(benchmark::State& state) {
    run(state, buildGameplay, "gameplay");
}

// The arguments are samples and then shadows, in the order `run` reads them. Real time is used
// because a thread waiting in glFinish spends little processor time of its own.
BENCHMARK(BM_MenuFrame)->Args({0, 1})->Args({4, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
// Comparing {0, 1} with {0, 0} shows the cost of shadows, and with {4, 1} that of multisampling.
BENCHMARK(BM_GameplayFrame)
    ->Args({0, 1})
    ->Args({4, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
