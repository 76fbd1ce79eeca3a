/*
 * Scans the registered cameras, lights and skies in creation order to pick the one of each that a
 * frame uses.
 */
#include "platform/render/RenderWorld.h"

#include "platform/core/Runtime.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/SkyFog.h"

namespace rc {

RenderWorld& RenderWorld::of(Runtime& runtime) {
    return runtime.service<RenderWorld>();
}

Camera* RenderWorld::activeCamera() const {
    Camera* best = nullptr;
    // The strict comparison keeps the earlier camera on a tie: depths 0, 2, 2 give the second.
    for (Camera* c : cameras_)
        if (c->isActiveAndEnabled() && (!best || c->depth > best->depth)) best = c;
    return best;
}

Light* RenderWorld::activeLight() const {
    for (Light* l : lights_)
        if (l->isActiveAndEnabled()) return l;
    return nullptr;
}

SkyFog* RenderWorld::activeSky() const {
    for (SkyFog* s : skies_)
        if (s->isActiveAndEnabled()) return s;
    return nullptr;
}

} // namespace rc
