// PersistentObject: keeps its own scene object (with its children) alive across
// scene loads from the moment it first runs. Only a root object can survive; on
// a child the scene refuses it and logs an error.
#pragma once

#include "platform/core/Component.h"

namespace rc {
template <class T> class TypeBuilder;
}

class PersistentObject : public rc::Component {
  public:
    void onFirstRun() override;

    static void describe(rc::TypeBuilder<PersistentObject>& t);
};
