// MachineBounds: the box a machine takes, in its own frame (metres; x right,
// y up, z forward from the machine's origin), from the boxes of the meshes it
// draws (active ones, the machine's own object and everything under it: cab,
// trailer, tool, wheels). The camera frames the machine with it and the
// objective marker knows what lies under the machine. Measured once per
// machine: the moving parts (an arm, a tipping body) are taken where they are
// at that moment.
#pragma once

#include <glm/glm.hpp>

namespace rc {
class Object;
}

struct MachineBounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    bool empty = true; ///< no mesh was found

    /// The bounds of `machine` as it stands now.
    static MachineBounds of(const rc::Object& machine);
    /// Whether `world` (a point in the world) lies over or under the box, `margin` metres around it included.
    bool covers(const rc::Object& machine, const glm::vec3& world, float margin) const;
};
