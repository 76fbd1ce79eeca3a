// AttPermissionRequest: the place for the tracking-permission prompt on platforms
// that ask the user for it. This build shows no prompt: the component does nothing.
// Scene contract: no fields.
#pragma once

#include "platform/core/Component.h"

namespace rc {
template <class T> class TypeBuilder;
}

class AttPermissionRequest : public rc::Component {
  public:
    void onCreate() override {}

    static void describe(rc::TypeBuilder<AttPermissionRequest>& t);
};
