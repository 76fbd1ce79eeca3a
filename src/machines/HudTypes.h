// The types of the driving HUD and the camera director, for the scene loader.
#pragma once

namespace rc {
class TypeRegistry;
}

void registerHudTypes(rc::TypeRegistry& registry);
