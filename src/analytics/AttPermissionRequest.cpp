/*
 * Binds nothing, as the component has no fields or operations.
 */
#include "analytics/AttPermissionRequest.h"

#include "platform/core/TypeBuilder.h"

void AttPermissionRequest::describe(rc::TypeBuilder<AttPermissionRequest>&) {}
