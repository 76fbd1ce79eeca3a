// Frame-loop overhead of the runtime: 2,000 objects with 4,000 components (half
// with per-frame callbacks), 500 live routines and 500 live tweens, and the same at 4x
// and 16x (the "per_object" counter should stay flat: the loop is linear); unloading
// that scene; and the time to load a 2,000-object scene file.
//
//   cmake --preset release && cmake --build --preset release --target bench_frame_loop
//   taskset -c 3 build/release/bench/bench_frame_loop

#include "platform/core/Runtime.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/TypeBuilder.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

namespace {

class Ticker : public rc::Component {
  public:
    float value = 0.0f;
    void update() override { value += runtime().time().deltaTime; }
    static void describe(rc::TypeBuilder<Ticker>& t) { t.field("value", &Ticker::value); }
};

class Idle : public rc::Component {
  public:
    int data = 0;
    static void describe(rc::TypeBuilder<Idle>& t) { t.field("data", &Idle::data); }
};

class Looper : public rc::Component {
  public:
    rc::Routine loop() {
        for (;;) {
            co_await rc::WaitSeconds{0.1f};
            ++laps;
        }
    }
    int laps = 0;
};

// 2,000 x scale objects, each with a Ticker and either a Looper (a quarter, its routine running) or an
// Idle; a quarter with a looping local move.
void buildScene(rc::Runtime& runtime, int scale) {
    const int objects = 2000 * scale;
    int routines = 0, tweens = 0;
    for (int i = 0; i < objects; ++i) {
        rc::Object& o = runtime.scene().createObject("O" + std::to_string(i));
        o.addComponent<Ticker>();
        if (routines < 500 * scale) {
            auto* l = o.addComponent<Looper>();
            l->startRoutine(l->loop());
            ++routines;
        } else {
            o.addComponent<Idle>();
        }
        if (tweens < 500 * scale) {
            runtime.tweens().localMove(o, {1000, 0, 0}, 1e6f).setLoops(-1);
            ++tweens;
        }
    }
}

void BM_FrameLoop(benchmark::State& state) {
    rc::Runtime runtime;
    runtime.log().setEchoLevel(rc::LogLevel::Error);
    const int scale = int(state.range(0));
    const int objects = 2000 * scale;
    buildScene(runtime, scale);
    runtime.tick(1.0 / 60.0);
    for (auto _ : state)
        runtime.tick(1.0 / 60.0);
    state.counters["components"] = double(runtime.liveComponentCount());
    state.counters["routines"] = double(runtime.routines().liveCount());
    state.counters["tweens"] = double(runtime.tweens().activeCount());
    state.counters["per_object"] = benchmark::Counter(
        double(objects), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameLoop)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

// Unloading the same scene after a frame: every component destroyed, its routines ended (per_object
// should stay flat as well).
void BM_UnloadScene(benchmark::State& state) {
    const int scale = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto runtime = std::make_unique<rc::Runtime>();
        runtime->log().setEchoLevel(rc::LogLevel::Error);
        buildScene(*runtime, scale);
        runtime->tick(1.0 / 60.0);
        state.ResumeTiming();
        runtime->scene().unloadContent();
        state.PauseTiming(); // the empty runtime's teardown is not counted
        runtime.reset();
        state.ResumeTiming();
    }
    state.counters["per_object"] = benchmark::Counter(
        double(2000 * scale), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UnloadScene)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

std::string makeSceneText(int objects) {
    nlohmann::json doc;
    doc["objects"] = nlohmann::json::array();
    for (int r = 0; r < objects / 10; ++r) {
        nlohmann::json root = {{"name", "Group" + std::to_string(r)}, {"id", "g" + std::to_string(r)}};
        for (int c = 0; c < 9; ++c)
            root["children"].push_back(
                {{"name", "Item" + std::to_string(c)},
                 {"position", {c, 0, r}},
                 {"components", {{{"type", "Idle"}, {"fields", {{"data", c}}}}, {{"type", "Ticker"}}}}});
        doc["objects"].push_back(root);
    }
    return doc.dump();
}

void BM_LoadScene2000(benchmark::State& state) {
    const std::string text = makeSceneText(2000);
    for (auto _ : state) {
        rc::Runtime runtime;
        runtime.types().add<Idle>("Idle");
        runtime.types().add<Ticker>("Ticker");
        rc::Object& holder = runtime.scene().createInactiveObject("holder");
        rc::SceneLoader loader(runtime.types(), ".");
        rc::Status s = loader.loadText(text, "bench.json", runtime.scene(), holder);
        if (!s) state.SkipWithError(s.error.c_str());
        benchmark::DoNotOptimize(holder.childCount());
    }
}
BENCHMARK(BM_LoadScene2000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
