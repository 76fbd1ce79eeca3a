/*
 * Enters the light into the runtime's RenderWorld on creation and takes it out on destruction.
 */
#include "platform/render/Light.h"

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"
#include "platform/render/RenderWorld.h"

namespace rc {

glm::vec3 Light::direction() const {
    return glm::normalize(transform().forward());
}

void Light::onCreate() {
    RenderWorld::of(runtime()).add(this);
    registered_ = true;
}

void Light::onDestroy() {
    // The flag skips the removal for a light that was never added, or was already removed.
    if (registered_) RenderWorld::of(runtime()).remove(this);
    registered_ = false;
}

void Light::describe(TypeBuilder<Light>& t) {
    t.color("color", &Light::color);
    t.field("intensity", &Light::intensity);
    t.field("shadows", &Light::shadows);
}

} // namespace rc
