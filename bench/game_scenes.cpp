// Frame time and draw calls of the game's own scenes at 1280×720 off-screen
// (EGL surfaceless; Mesa llvmpipe here): the main menu, and each level of the
// gameplay scene as the autopilot plays it (8 game seconds into the level).
// Each benchmark first plays the program headless up to that moment, then
// times frames of the running game: one tick (simulation and drawing) plus
// glFinish. The counters are those of the last frame.
//
//   cmake --preset release && cmake --build --preset release --target bench_game_scenes
//   build/release/bench/bench_game_scenes
//   RC_BENCH_SHOTS=/tmp build/release/bench/bench_game_scenes   (also writes a PNG of each scene)
// bench-requires: rc_app rc_platform_render

#include "app/Program.h"
#include "platform/render/OffscreenSurface.h"
#include "platform/render/Renderer.h"

#include "FrameCounters.h"

#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace rc;

struct Session {
    std::filesystem::path dataDir;
    std::unique_ptr<app::Program> program;
    std::unique_ptr<OffscreenSurface> surface;
    std::unique_ptr<Renderer> renderer;
    std::string error;

    /// level 0: the main menu.
    explicit Session(int level) {
        dataDir = std::filesystem::temp_directory_path() / ("rc_bench_scenes_" + std::to_string(level));
        std::filesystem::remove_all(dataDir);
        app::Options o;
        o.headless = true;
        o.quiet = true;
        o.dataDir = dataDir.string();
        if (level > 0) {
            o.autopilot = true;
            o.firstLevel = o.lastLevel = level;
        }
        program = std::make_unique<app::Program>(o);
        if (!program->start()) {
            error = "the program did not start";
            return;
        }
        Runtime& rt = program->runtime();
        // Play up to the moment to draw: the menu a second after it shows, a level 8 s in.
        const std::string scene = level > 0 ? "GamePlay" : "MainMenu";
        double shownAt = -1.0;
        while (rt.time().unscaledTime < 120.0) {
            program->frame(1.0 / 60.0);
            if (shownAt < 0.0 && rt.scene().name() == scene) shownAt = rt.time().unscaledTime;
            if (shownAt >= 0.0 && rt.time().unscaledTime >= shownAt + (level > 0 ? 8.0 : 1.0)) break;
        }
        if (shownAt < 0.0) {
            error = "the scene " + scene + " never showed";
            return;
        }
        surface = OffscreenSurface::create({1280, 720}, &error);
        if (!surface) return;
        renderer = std::make_unique<Renderer>(rt, *surface);
        if (!renderer->ok()) error = "the renderer did not start";
        for (int i = 0; i < 30; ++i) // glyphs, meshes and particles settle
            program->frame(1.0 / 60.0);
        glFinish();
        if (const char* dir = std::getenv("RC_BENCH_SHOTS"))
            renderer->capturePng(std::string(dir) + "/scene_" +
                                 (level ? "level" + std::to_string(level) : "menu") + ".png");
    }
    ~Session() {
        program.reset(); // the renderer is a system of the runtime: end the run first, with it still there
        renderer.reset();
        surface.reset();
        std::filesystem::remove_all(dataDir);
    }
};

void BM_Scene(benchmark::State& state) {
    Session s(int(state.range(0)));
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    for (auto _ : state) {
        s.program->frame(1.0 / 60.0);
        glFinish();
    }
    reportFrameStats(state, s.renderer->stats());
}

// 0 is the main menu; 1 to 10 the levels.
BENCHMARK(BM_Scene)->DenseRange(0, 10)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(120);

} // namespace

BENCHMARK_MAIN();
