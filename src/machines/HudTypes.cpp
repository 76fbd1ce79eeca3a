#include "machines/HudTypes.h"

#include "machines/CameraDirector.h"
#include "platform/core/TypeBuilder.h"

void registerHudTypes(rc::TypeRegistry& registry) {
    registry.add<CameraDirector>("CameraDirector");
}
