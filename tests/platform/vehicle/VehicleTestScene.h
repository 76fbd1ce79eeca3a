/// Builders shared by the vehicle tests: a large flat ground and a machine.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/vehicle/VehicleController.h"

#include "support/RuntimeTestContext.h"

#include <string>

namespace rc::test {

inline Object& makeFlatGround(Scene& scene) {
    Object& g = scene.createObject("Ground");
    g.transform().setPosition({0.0f, -1.0f, 0.0f});
    g.addComponent<BoxCollider>()->setSize({1000.0f, 2.0f, 1000.0f});
    return g;
}

/// A 2 × 1 × 4 m machine on four wheels (or tracks), standing at `position`.
inline VehicleController& makeMachine(Scene& scene, const std::string& name, glm::vec3 position,
                                      bool tracked = false) {
    Object& o = scene.createInactiveObject(name);
    o.transform().setPosition(position);
    auto* body = o.addComponent<BoxCollider>();
    body->setSize({2.0f, 1.0f, 4.0f});
    body->setCenter({0.0f, 0.4f, 0.0f});
    auto* v = o.addComponent<VehicleController>();
    v->setTracked(tracked);
    o.setActive(true);
    return *v;
}

} // namespace rc::test
