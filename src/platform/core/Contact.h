/// Contact: what a contact callback is told about the other party.
///
/// `other` is the object of the other collider, `otherBody` the object that
/// carries the other collider's body (the same object, or an ancestor), and
/// `self` the object of this side's collider. Points and normals are world
/// space, metres; `relativeSpeed` is metres per second (collision enter only).
#pragma once

#include "platform/core/Handle.h"

#include <glm/glm.hpp>

namespace rc {

class Object;
class Component;

struct Contact {
    Handle<Object> self;
    Handle<Object> other;
    Handle<Object> otherBody;
    Handle<Component> otherCollider;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    float relativeSpeed = 0.0f;

    Object* otherObject() const { return other.get(); }
};

} // namespace rc
