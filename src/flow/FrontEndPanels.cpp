/*
 * Switches a referenced object on or off through requiredRef, so a missing reference is logged
 * rather than dereferenced.
 */
#include "flow/FrontEndPanels.h"

#include "flow/RequiredRef.h"
#include "platform/core/Object.h"

namespace frontend {

void setActive(const rc::Handle<rc::Object>& target, bool active, const rc::Component& owner,
               const char* field) {
    if (rc::Object* o = requiredRef(target, owner, field)) o->setActive(active);
}

} // namespace frontend
