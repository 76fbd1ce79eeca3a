/*
 * Ties the sky, ambient light and fog settings to the runtime the component lives in. Creating it
 * adds it to that runtime's RenderWorld, and destroying it takes it out again. describe() gives
 * the loader one reader per JSON key, each writing straight into `settings`.
 */
#include "platform/render/SkyFog.h"

#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"
#include "platform/render/RenderWorld.h"

namespace rc {

void SkyFog::onCreate() {
    // RenderWorld is handed a bare pointer to this component, so onDestroy must take it out before
    // the object goes away.
    RenderWorld::of(runtime()).add(this);
    registered_ = true;
}

void SkyFog::onDestroy() {
    // Without an earlier onCreate there is nothing to remove, and clearing the flag makes a second
    // call harmless.
    if (registered_) RenderWorld::of(runtime()).remove(this);
    registered_ = false;
}

void SkyFog::describe(TypeBuilder<SkyFog>& t) {
    t.custom("zenithColor", [](SkyFog& s, const nlohmann::json& j, LoadContext&) {
        return readColor(j, s.settings.zenithColor);
    });
    t.custom("horizonColor", [](SkyFog& s, const nlohmann::json& j, LoadContext&) {
        return readColor(j, s.settings.horizonColor);
    });
    t.custom("groundColor", [](SkyFog& s, const nlohmann::json& j, LoadContext&) {
        return readColor(j, s.settings.groundColor);
    });
    t.custom("fogColor", [](SkyFog& s, const nlohmann::json& j, LoadContext&) {
        return readColor(j, s.settings.fogColor);
    });
    t.custom("ambientIntensity", [](SkyFog& s, const nlohmann::json& j, LoadContext& ctx) {
        return FieldCodec<float>::read(j, s.settings.ambientIntensity, ctx);
    });
    t.custom("fog", [](SkyFog& s, const nlohmann::json& j, LoadContext& ctx) {
        return FieldCodec<bool>::read(j, s.settings.fog, ctx);
    });
    t.custom("fogStart", [](SkyFog& s, const nlohmann::json& j, LoadContext& ctx) {
        return FieldCodec<float>::read(j, s.settings.fogStart, ctx);
    });
    t.custom("fogEnd", [](SkyFog& s, const nlohmann::json& j, LoadContext& ctx) {
        return FieldCodec<float>::read(j, s.settings.fogEnd, ctx);
    });
}

} // namespace rc
