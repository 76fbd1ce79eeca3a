/*
 * Walks an object tree and grows one box around its enabled meshes, in a frame that moves and
 * turns with the root but ignores the root's scale. The later query brings a world point into that
 * same frame, so the two conversions must stay alike.
 */
#include "machines/MachineBounds.h"

#include "platform/core/Object.h"
#include "platform/render/MeshRenderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace {

void grow(MachineBounds& b, const glm::vec3& p) {
    // The first point replaces both corners, so a first x of 5 gives 5 to 5, not 0 to 5.
    b.min = b.empty ? p : glm::min(b.min, p);
    b.max = b.empty ? p : glm::max(b.max, p);
    b.empty = false;
}

void addMeshes(const rc::Object& o, const glm::mat4& toMachine, MachineBounds& b) {
    // An inactive object ends the walk for its whole branch.
    if (!o.activeSelf()) return;
    if (const auto* mesh = o.getComponent<rc::MeshRenderer>(); mesh && mesh->enabled()) {
        const glm::mat4 m = toMachine * o.transform().worldMatrix();
        const glm::vec3 half = mesh->size * 0.5f;
        // The three bits pick the side in x, y and z: corner 5 is +x, -y, +z.
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec3 sign(corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f,
                                 corner & 4 ? 1.0f : -1.0f);
            grow(b, glm::vec3(m * glm::vec4(mesh->center + half * sign, 1.0f)));
        }
    }
    for (const auto& child : o.children())
        addMeshes(*child, toMachine, b);
}

} // namespace

MachineBounds MachineBounds::of(const rc::Object& machine) {
    MachineBounds b;
    const rc::Transform& t = machine.transform();
    // Into the machine's frame without its scale: the box is in metres.
    const glm::mat4 toMachine =
        glm::mat4_cast(glm::inverse(t.rotation())) * glm::translate(glm::mat4(1.0f), -t.position());
    addMeshes(machine, toMachine, b);
    return b;
}

bool MachineBounds::covers(const rc::Object& machine, const glm::vec3& world, float margin) const {
    if (empty) return false;
    const rc::Transform& t = machine.transform();
    const glm::vec3 local = glm::inverse(t.rotation()) * (world - t.position());
    // Height is not compared.
    return local.x >= min.x - margin && local.x <= max.x + margin && local.z >= min.z - margin &&
           local.z <= max.z + margin;
}
