/// Registers every component type the scene files can name.
#pragma once

namespace rc {
class TypeRegistry;
}

namespace rc::app {

void registerGameTypes(TypeRegistry& registry);

} // namespace rc::app
