// The renderer's counts of its last frame as benchmark counters, the same names in
// every rendering benchmark.
#pragma once

#include "platform/render/RendererSettings.h"

#include <benchmark/benchmark.h>

inline void reportFrameStats(benchmark::State& state, const rc::FrameStats& st) {
    state.counters["drawCalls"] = st.drawCalls;
    state.counters["shadowDraws"] = st.shadowDrawCalls;
    state.counters["uiDraws"] = st.uiDrawCalls;
    state.counters["meshes"] = st.meshesDrawn;
    state.counters["culled"] = st.meshesCulled;
    state.counters["particles"] = st.particles;
    state.counters["triangles"] = st.triangles;
    state.counters["uiQuads"] = st.uiQuads;
}
