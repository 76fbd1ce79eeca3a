// Small helper of the menu components: showing and hiding referenced panels.
// A missing reference is a scene-data fault: it is logged with the component's
// object and field (see RequiredRef.h), and the rest of the step goes on.
#pragma once

#include "platform/core/Handle.h"

namespace rc {
class Component;
class Object;
} // namespace rc

namespace frontend {

/// Sets the active flag of the referenced object, or logs which field of `owner` is empty.
void setActive(const rc::Handle<rc::Object>& target, bool active, const rc::Component& owner,
               const char* field);

} // namespace frontend
