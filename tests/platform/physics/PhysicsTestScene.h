/// Builders shared by the physics tests: ground, boxes, zones, and a component
/// that logs every contact it receives with the other party's name.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include "support/RuntimeTestContext.h"

#include <string>
#include <vector>

namespace rc::test {

/// Logs "self:event:other" for each contact callback, even while disabled.
class ContactLog : public Component {
  public:
    explicit ContactLog(std::vector<std::string>& out) : out_(out) {}
    void onTriggerEnter(const Contact& c) override { note("enter", c); }
    void onTriggerStay(const Contact& c) override { note("stay", c); }
    void onTriggerExit(const Contact& c) override { note("exit", c); }
    void onCollisionEnter(const Contact& c) override {
        note("hit", c);
        lastSpeed = c.relativeSpeed;
    }
    float lastSpeed = 0.0f;

  private:
    void note(const char* what, const Contact& c) {
        out_.push_back(object().name() + ":" + what + ":" + (c.other ? c.other->name() : std::string("?")));
    }
    std::vector<std::string>& out_;
};

inline int countOf(const std::vector<std::string>& log, const std::string& entry) {
    int n = 0;
    for (auto& e : log)
        n += e == entry ? 1 : 0;
    return n;
}

/// A 50 × 1 × 50 m static box whose top face is at `topY`.
inline Object& makeGround(Scene& scene, float topY = 0.0f, Object* parent = nullptr) {
    Object& g = scene.createObject("Ground", parent);
    g.transform().setPosition({0.0f, topY - 0.5f, 0.0f});
    g.addComponent<BoxCollider>()->setSize({50.0f, 1.0f, 50.0f});
    return g;
}

inline Object& makeBox(Scene& scene, const std::string& name, glm::vec3 position, float edge = 1.0f,
                       float mass = 1.0f, Object* parent = nullptr) {
    Object& o = scene.createObject(name, parent);
    o.transform().setPosition(position);
    o.addComponent<BoxCollider>()->setSize(glm::vec3(edge));
    o.addComponent<Rigidbody>()->setMass(mass);
    return o;
}

/// A weightless ball (no gravity) that a test can send through zones.
inline Object& makeBall(Scene& scene, const std::string& name, glm::vec3 position, float radius = 0.25f) {
    Object& o = scene.createObject(name);
    o.transform().setPosition(position);
    o.addComponent<SphereCollider>()->setRadius(radius);
    o.addComponent<Rigidbody>()->setUseGravity(false);
    return o;
}

/// A static trigger box.
inline Object& makeZone(Scene& scene, const std::string& name, glm::vec3 position, glm::vec3 size,
                        Object* parent = nullptr) {
    Object& z = scene.createObject(name, parent);
    z.transform().setPosition(position);
    auto* box = z.addComponent<BoxCollider>();
    box->setSize(size);
    box->setIsTrigger(true);
    return z;
}

} // namespace rc::test
