/*
 * Adds the component types of the modules in this build to one type registry. UI and audio are
 * registered unconditionally; each of the other modules takes part only when its RC_HAVE_ macro is
 * defined and its types header can be found. That test sets an RC_REG_ macro, which the function
 * below checks again, so a module's include and its registration call are present or absent
 * together.
 */
#include "app/GameTypes.h"

#include "platform/audio/Audio.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Widgets.h"

// Modules register themselves here as they join the build.
#if defined(RC_HAVE_PHYSICS) && __has_include("platform/physics/PhysicsTypes.h")
#define RC_REG_PHYSICS
#include "platform/physics/PhysicsTypes.h"
#endif
#if defined(RC_HAVE_VEHICLE) && __has_include("platform/vehicle/VehicleTypes.h")
#define RC_REG_VEHICLE
#include "platform/vehicle/VehicleTypes.h"
#endif
#if defined(RC_HAVE_RENDER) && __has_include("platform/render/RenderTypes.h")
#define RC_REG_RENDER
#include "platform/render/RenderTypes.h"
#endif
#if defined(RC_HAVE_FLOW) && __has_include("flow/LevelFlowTypes.h")
#define RC_REG_LEVELFLOW
#include "flow/LevelFlowTypes.h"
#endif
#if defined(RC_HAVE_FLOW) && __has_include("flow/FrontEndTypes.h")
#define RC_REG_FRONTEND
#include "flow/FrontEndTypes.h"
#endif
#if defined(RC_HAVE_ADS) && __has_include("ads/AdsTypes.h")
#define RC_REG_ADS
#include "ads/AdsTypes.h"
#endif
#if defined(RC_HAVE_ANALYTICS) && __has_include("analytics/AnalyticsTypes.h")
#define RC_REG_ANALYTICS
#include "analytics/AnalyticsTypes.h"
#endif
#if defined(RC_HAVE_MACHINES) && __has_include("machines/MachineTypes.h")
#define RC_REG_MACHINES
#include "machines/MachineTypes.h"
#endif

namespace rc::app {

void registerGameTypes(TypeRegistry& registry) {
    registerUiTypes(registry);
    registerAudioTypes(registry);
#if defined(RC_REG_PHYSICS)
    registerPhysicsTypes(registry);
#endif
#if defined(RC_REG_VEHICLE)
    registerVehicleTypes(registry);
#endif
#if defined(RC_REG_RENDER)
    registerRenderTypes(registry);
#endif
#if defined(RC_REG_LEVELFLOW)
    // Level flow and front end share RC_HAVE_FLOW but look for separate headers, so either can be
    // registered without the other.
    registerLevelFlowTypes(registry);
#endif
#if defined(RC_REG_FRONTEND)
    registerFrontEndTypes(registry);
#endif
#if defined(RC_REG_ADS)
    registerAdsTypes(registry);
#endif
#if defined(RC_REG_ANALYTICS)
    registerAnalyticsTypes(registry);
#endif
#if defined(RC_REG_MACHINES)
    registerMachineTypes(registry);
#endif
}

} // namespace rc::app
