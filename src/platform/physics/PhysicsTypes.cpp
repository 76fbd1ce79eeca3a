/*
 * Fills a registry with the concrete physics components, each `add` running that type's `describe`
 * at once to collect its fields and operations.
 */
#include "platform/physics/PhysicsTypes.h"

#include "platform/core/TypeBuilder.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace rc {

// Call once per registry, before it makes components: adding a name again frees the TypeInfo
// stored under it.
void registerPhysicsTypes(TypeRegistry& registry) {
    registry.add<Rigidbody>("Rigidbody");
    registry.add<BoxCollider>("BoxCollider");
    registry.add<SphereCollider>("SphereCollider");
    registry.add<CapsuleCollider>("CapsuleCollider");
    registry.add<MeshCollider>("MeshCollider");
}

} // namespace rc
