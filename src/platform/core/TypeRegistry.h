/// TypeRegistry: the component types that scene files can name.
///
/// Each component type declares its fields and bindable operations once, next
/// to the class, in a static `describe` function:
///
///     // GameManager.h
///     static void describe(rc::TypeBuilder<GameManager>& t);
///     // GameManager.cpp  (include "platform/core/TypeBuilder.h")
///     void GameManager::describe(rc::TypeBuilder<GameManager>& t) {
///         t.field("completePan", &GameManager::completePan);
///         t.op("btn_Next", &GameManager::btn_Next);
///     }
///
/// and a module registers its types with `registry.add<GameManager>("GameManager")`.
/// Components a registered type makes come from the registry's pool of that type.
/// The loader then fills fields from JSON (numbers, bools, strings, colours,
/// vectors, arrays, object and component references by id) and binds button
/// events to operations by name. Field codecs live in TypeBuilder.h.
#pragma once

#include "platform/core/BlockPool.h"
#include "platform/core/Result.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace rc {

class Component;
class LoadContext;

struct FieldInfo {
    std::string name;
    std::function<Status(Component&, const nlohmann::json&, LoadContext&)> read;
};

/// An operation a button or a scene event can call. `arg` is the fixed integer
/// of the binding, or the event's own value (a slider's float) for float ops.
struct OpInfo {
    enum class Arg { None, Int, Float, Bool };
    std::string name;
    Arg arg = Arg::None;
    std::function<void(Component&, float arg)> call;
};

struct TypeInfo {
    std::string name;
    std::function<std::shared_ptr<Component>()> make;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    const FieldInfo* field(std::string_view n) const;
    const OpInfo* op(std::string_view n) const;
};

template <class T> class TypeBuilder;

class TypeRegistry {
  public:
    template <class T> TypeInfo& add(const std::string& name);
    const TypeInfo* find(std::string_view name) const;
    /// The registered type of a C++ class (for components made in code).
    const TypeInfo* find(const std::type_index& type) const;
    std::vector<std::string> names() const;
    /// Where the runtime's components are allocated: one pool per C++ type (see BlockPool.h).
    ComponentPools& pools() { return pools_; }

  private:
    ComponentPools pools_;
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> types_;
    std::map<std::type_index, const TypeInfo*> byType_;
};

} // namespace rc
