// Scene loading against a raw parse of the same JSON: "Load" builds a scene of the game
// with the scene loader (read, parse, build every object and component under an inactive
// holder, resolve references) as at its first load; "LoadAgain" as at every later one, with
// the parsed files kept from the loads before (the scene manager's; each file is still read
// and compared); "RawParse" only reads and parses each file the scene is made of (the scene
// and every piece it includes, directly or not) once. After the runs the ratios are printed;
// the last line is the GamePlay scene's load as the game does it again and again.
//
//   cmake --preset release && cmake --build --preset release --target bench_scene_load
//   taskset -c 3 build/release/bench/bench_scene_load --benchmark_repetitions=5
//
// bench-requires: rc_app

#include "app/GameTypes.h"
#include "platform/core/ParsedFiles.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneLoader.h"

#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kContent = std::filesystem::path(RC_SOURCE_DIR) / "content";
const char* const kScenes[] = {"MainMenu", "GamePlay"};

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void collectIncludes(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        for (auto& [k, v] : j.items()) {
            if (k == "include" && v.is_string() && out.insert(v.get<std::string>()).second)
                collectIncludes(nlohmann::json::parse(readText(kContent / v.get<std::string>())), out);
            collectIncludes(v, out);
        }
    } else if (j.is_array()) {
        for (const auto& e : j)
            collectIncludes(e, out);
    }
}

/// The scene file and every piece it includes, each once.
std::vector<std::string> filesOf(const std::string& scene) {
    const std::string file = "scenes/" + scene + ".json";
    std::set<std::string> pieces;
    collectIncludes(nlohmann::json::parse(readText(kContent / file)), pieces);
    std::vector<std::string> files{file};
    files.insert(files.end(), pieces.begin(), pieces.end());
    return files;
}

void BM_Load(benchmark::State& state, std::string scene, bool again) {
    const std::string file = "scenes/" + scene + ".json";
    size_t objects = 0;
    rc::ParsedFiles parsed;
    for (auto _ : state) {
        state.PauseTiming();
        {
            rc::Runtime runtime;
            runtime.log().setEchoLevel(rc::LogLevel::Error);
            rc::app::registerGameTypes(runtime.types());
            rc::Object& holder = runtime.scene().createInactiveObject("holder");
            if (again && parsed.size() == 0) {
                rc::Object& first = runtime.scene().createInactiveObject("first");
                (void)rc::SceneLoader(runtime.types(), kContent, &parsed)
                    .loadFile(file, runtime.scene(), first);
            }
            rc::SceneLoader loader(runtime.types(), kContent, again ? &parsed : nullptr);
            state.ResumeTiming();
            const rc::Status s = loader.loadFile(file, runtime.scene(), holder);
            state.PauseTiming();
            if (!s) state.SkipWithError(s.error.c_str());
            objects = 0;
            holder.forEachInSubtree([&](rc::Object&) { ++objects; });
        }
        state.ResumeTiming();
    }
    state.counters["objects"] = double(objects);
}

void BM_RawParse(benchmark::State& state, std::string scene) {
    const std::vector<std::string> files = filesOf(scene);
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const std::string& f : files) {
            const std::string text = readText(kContent / f);
            bytes += text.size();
            nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
            benchmark::DoNotOptimize(doc);
        }
    }
    state.counters["files"] = double(files.size());
    state.counters["bytes"] = double(bytes);
}

} // namespace

int main(int argc, char** argv) {
    for (const char* scene : kScenes) {
        benchmark::RegisterBenchmark((std::string("Load/") + scene).c_str(), BM_Load, std::string(scene),
                                     false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("LoadAgain/") + scene).c_str(), BM_Load, std::string(scene),
                                     true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("RawParse/") + scene).c_str(), BM_RawParse,
                                     std::string(scene))
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* scene : kScenes) {
        const auto raw = reporter.micros.find(std::string("RawParse/") + scene);
        if (raw == reporter.micros.end()) continue;
        for (const char* kind : {"Load", "LoadAgain"}) {
            const auto load = reporter.micros.find(std::string(kind) + "/" + scene);
            if (load == reporter.micros.end()) continue;
            const bool first = std::string(kind) == "Load";
            const double ratio = load->second / raw->second;
            if (std::string(scene) == "GamePlay" && !first) {
                std::printf("scene load / raw parse: %.2f\n", ratio); // the last line
            } else {
                std::printf("%s: %sscene load / raw parse: %.2f\n", scene, first ? "first " : "", ratio);
            }
        }
    }
    benchmark::Shutdown();
    return 0;
}
