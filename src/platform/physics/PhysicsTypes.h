/// Registers the physics component types with the scene-file registry:
/// "Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider".
#pragma once

namespace rc {

class TypeRegistry;

void registerPhysicsTypes(TypeRegistry& registry);

} // namespace rc
