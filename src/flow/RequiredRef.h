// RequiredRef: reads a reference field that the scene must set, and names the
// owner and the field in a logged error when it is empty, so a scene with a
// missing reference keeps running with that one step skipped.
#pragma once

#include "platform/core/Handle.h"

namespace rc {
class Component;
}

/// Logs "<Type> on <object path>: \"<field>\" is not set" as an error.
void reportMissingRef(const rc::Component& owner, const char* field);

template <class T> T* requiredRef(const rc::Handle<T>& ref, const rc::Component& owner, const char* field) {
    T* target = ref.get();
    if (!target) reportMissingRef(owner, field);
    return target;
}
