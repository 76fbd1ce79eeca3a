#include "flow/RequiredRef.h"

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace {
/// The registered type name, or the readable C++ name of a component made in code.
std::string readableTypeName(const rc::Component& c) {
    if (c.typeInfo()) return c.typeName();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(c).name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : c.typeName();
}
} // namespace

void reportMissingRef(const rc::Component& owner, const char* field) {
    rc::logError(readableTypeName(owner) + " on " + owner.object().path() + ": \"" + field + "\" is not set");
}
