/*
 * Links a component to its object and runtime: it works out a type name, passes enable changes on
 * and starts or stops routines. `enabled_` is only the component's own flag, while
 * isActiveAndEnabled() also needs a live component on an active object. Starting a routine needs
 * the active object but does not look at the flag.
 */
#include "platform/core/Component.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeRegistry.h"

#include <cxxabi.h>
#include <cstdlib>
#include <typeindex>
#include <typeinfo>

namespace rc {

Component::~Component() = default;

Transform& Component::transform() const { return object_->transform(); }
Scene& Component::scene() const { return object_->scene(); }

std::string Component::typeName() const {
    if (typeInfo_) return typeInfo_->name;
    // Made in code: the registered name of its class, else the demangled C++ name.
    if (object_)
        if (const TypeInfo* info = runtime().types().find(std::type_index(typeid(*this)))) return info->name;
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : mangled;
    // The demangler allocates with malloc, so the text is copied first and then freed; a null
    // result is fine here.
    std::free(plain);
    if (name.rfind("rc::", 0) == 0) name = name.substr(4);
    return name;
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before creation or under an inactive object only the flag changes, and the runtime is not
    // told.
    if (!object_ || !created_ || destroyed_ || !object_->activeInHierarchy()) return;
    if (enabled) {
        runtime().enableComponent(*this);
    } else {
        runtime().disableComponent(*this);
    }
}

RoutineId Component::startRoutine(Routine routine) {
    if (!object_ || destroyed_ || !object_->activeInHierarchy()) {
        logError("routine not started: object \"" + (object_ ? object_->path() : std::string("?")) +
                 "\" is inactive");
        // 0 is what the caller gets when the routine was refused.
        return 0;
    }
    return runtime().routines().start(*this, std::move(routine));
}

void Component::stopRoutine(RoutineId id) {
    if (object_) runtime().routines().stop(id);
}

void Component::stopAllRoutines() {
    if (object_) runtime().routines().stopAllOf(*this);
}

} // namespace rc
