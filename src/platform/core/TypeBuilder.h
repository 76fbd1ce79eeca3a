/// TypeBuilder: how a component type declares its fields and operations, and
/// the codecs that read field values from scene files.
///
/// Include this only in .cpp files (it pulls in nlohmann/json).
///
/// Field value forms in scene files:
///   int, float, double: a number that fits the type (int: a whole number in
///     32 bits; float: finite, within ±3.4e38)   bool: true/false   string: "text"
///   glm::vec2/vec3/vec4: [x, y(, z(, w))]
///   Color (glm::vec4 fields declared with `color`): [r, g, b(, a)] in 0..1 or "#rrggbb(aa)"
///   std::vector<T>: [ ... ]           enums: declared with `enumField` and a name table
///   Handle<Object>: {"ref": "id"} or null
///   Handle<C> (a component type): {"ref": "id"} — the component with that id, or
///     the first C on the object with that id; {"ref": "id", "component": "Type"}
///     picks by registered type name
///   EventList: [ {"ref": "id", "op": "name", "arg": 1}, ... ]
#pragma once

#include "platform/core/Binding.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/JsonText.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"

#include <nlohmann/json.hpp>

#include <string>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>

namespace rc {

/// What a scene-file reference resolves to.
struct RefTarget {
    Object* object = nullptr;
    Component* component = nullptr;
};

/// The loader's side of field reading: error locations and deferred references.
class LoadContext {
  public:
    virtual ~LoadContext() = default;
    /// Runs after every object of the file exists (references resolve there).
    virtual void defer(std::function<Status()> resolve) = 0;
    /// Resolves an id as seen from the current include scope.
    virtual Status resolve(const std::string& id, RefTarget& out) const = 0;
    /// "file: Root/Child: Type.field" for messages.
    virtual std::string location(std::string_view field) const = 0;
    /// Wraps resolve so that it sees the scope of the moment it was deferred.
    virtual std::function<Status(const std::string&, RefTarget&)> scopedResolver() const = 0;
    virtual const TypeRegistry& registry() const = 0;
};

template <class T> struct FieldCodec;

namespace detail {
inline Status typeError(const char* expected, const nlohmann::json& j) {
    return Status::failure(std::string("expected ") + expected + ", got " + briefJson(j));
}
template <class T> inline constexpr bool isHandle = false;
template <class T> inline constexpr bool isHandle<Handle<T>> = true;
Status readRef(const nlohmann::json& j, std::string& id, std::string& componentType);
} // namespace detail

template <> struct FieldCodec<int> {
    static Status read(const nlohmann::json& j, int& out, LoadContext&) { return readJsonInt(j, out); }
};
template <> struct FieldCodec<float> {
    static Status read(const nlohmann::json& j, float& out, LoadContext&) { return readJsonFloat(j, out); }
};
template <> struct FieldCodec<double> {
    static Status read(const nlohmann::json& j, double& out, LoadContext&) { return readJsonDouble(j, out); }
};
template <> struct FieldCodec<bool> {
    static Status read(const nlohmann::json& j, bool& out, LoadContext&) {
        if (!j.is_boolean()) return detail::typeError("true or false", j);
        out = j.get<bool>();
        return {};
    }
};
template <> struct FieldCodec<std::string> {
    static Status read(const nlohmann::json& j, std::string& out, LoadContext&) {
        if (!j.is_string()) return detail::typeError("a string", j);
        out = j.get<std::string>();
        return {};
    }
};
template <int N> struct VecCodec {
    template <class V> static Status read(const nlohmann::json& j, V& out) {
        if (!j.is_array() || j.size() != size_t(N)) return detail::typeError("an array of numbers", j);
        for (int i = 0; i < N; ++i) {
            float v = 0.0f;
            if (Status s = readJsonFloat(j[size_t(i)], v); !s)
                return Status::failure("[" + std::to_string(i) + "]: " + s.error);
            out[i] = v;
        }
        return {};
    }
};
template <> struct FieldCodec<glm::vec2> {
    static Status read(const nlohmann::json& j, glm::vec2& out, LoadContext&) {
        return VecCodec<2>::read(j, out);
    }
};
template <> struct FieldCodec<glm::vec3> {
    static Status read(const nlohmann::json& j, glm::vec3& out, LoadContext&) {
        return VecCodec<3>::read(j, out);
    }
};
template <> struct FieldCodec<glm::vec4> {
    static Status read(const nlohmann::json& j, glm::vec4& out, LoadContext&) {
        return VecCodec<4>::read(j, out);
    }
};

/// Colours: [r, g, b], [r, g, b, a] (0..1) or "#rrggbb" / "#rrggbbaa".
Status readColor(const nlohmann::json& j, glm::vec4& out);

template <class T> struct FieldCodec<std::vector<T>> {
    static Status read(const nlohmann::json& j, std::vector<T>& out, LoadContext& ctx) {
        if (!j.is_array()) return detail::typeError("an array", j);
        out.clear();
        out.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            Status s = FieldCodec<T>::read(j[i], out[i], ctx);
            if (!s) return Status::failure("[" + std::to_string(i) + "]: " + s.error);
        }
        return {};
    }
};

template <> struct FieldCodec<Handle<Object>> {
    static Status read(const nlohmann::json& j, Handle<Object>& out, LoadContext& ctx);
};

template <class C> struct FieldCodec<Handle<C>> {
    static Status read(const nlohmann::json& j, Handle<C>& out, LoadContext& ctx) {
        static_assert(std::is_base_of_v<Component, C>, "Handle fields must name objects or components");
        out.reset();
        if (j.is_null()) return {};
        std::string id, type;
        if (Status s = detail::readRef(j, id, type); !s) return s;
        auto resolver = ctx.scopedResolver();
        Handle<C>* slot = &out; // the component outlives the load that fills it
        ctx.defer([slot, id, type, resolver]() -> Status {
            RefTarget t;
            if (Status s = resolver(id, t); !s) return s;
            Component* found = nullptr;
            if (t.component && type.empty()) found = t.component;
            if (!found && t.object) {
                for (auto& c : t.object->components()) {
                    if (!type.empty() ? c->typeName() == type : dynamic_cast<C*>(c.get()) != nullptr) {
                        found = c.get();
                        break;
                    }
                }
            }
            C* typed = dynamic_cast<C*>(found);
            if (!typed)
                return Status::failure("reference \"" + id + "\" has no component of the field's type" +
                                       (type.empty() ? "" : " (" + type + ")"));
            *slot = typed->template handleAs<C>();
            return {};
        });
        return {};
    }
};

template <> struct FieldCodec<EventList> {
    static Status read(const nlohmann::json& j, EventList& out, LoadContext& ctx);
};

template <class T> class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class V> TypeBuilder& field(const std::string& name, V T::*member) {
        info_.fields.push_back({name, [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
                                    return FieldCodec<V>::read(j, static_cast<T&>(c).*member, ctx);
                                }});
        return *this;
    }
    /// A glm::vec4 colour field (accepts "#rrggbb" too).
    TypeBuilder& color(const std::string& name, glm::vec4 T::*member) {
        info_.fields.push_back({name, [member](Component& c, const nlohmann::json& j, LoadContext&) {
                                    return readColor(j, static_cast<T&>(c).*member);
                                }});
        return *this;
    }
    /// An enum field written as its name.
    template <class E>
    TypeBuilder& enumField(const std::string& name, E T::*member,
                           std::vector<std::pair<std::string, E>> names) {
        info_.fields.push_back({name, [member, names](Component& c, const nlohmann::json& j, LoadContext&) {
                                    if (j.is_string())
                                        for (auto& [n, v] : names)
                                            if (n == j.get<std::string>()) {
                                                static_cast<T&>(c).*member = v;
                                                return Status{};
                                            }
                                    return detail::typeError("one of the enum's names", j);
                                }});
        return *this;
    }
    /// A field read by custom code (for values that are not a plain member).
    TypeBuilder& custom(const std::string& name,
                        std::function<Status(T&, const nlohmann::json&, LoadContext&)> fn) {
        info_.fields.push_back({name, [fn](Component& c, const nlohmann::json& j, LoadContext& ctx) {
                                    return fn(static_cast<T&>(c), j, ctx);
                                }});
        return *this;
    }

    TypeBuilder& op(const std::string& name, void (T::*fn)()) {
        info_.ops.push_back(
            {name, OpInfo::Arg::None, [fn](Component& c, float) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    TypeBuilder& op(const std::string& name, void (T::*fn)(int)) {
        info_.ops.push_back(
            {name, OpInfo::Arg::Int, [fn](Component& c, float a) { (static_cast<T&>(c).*fn)(int(a)); }});
        return *this;
    }
    TypeBuilder& op(const std::string& name, void (T::*fn)(float)) {
        info_.ops.push_back(
            {name, OpInfo::Arg::Float, [fn](Component& c, float a) { (static_cast<T&>(c).*fn)(a); }});
        return *this;
    }
    TypeBuilder& op(const std::string& name, void (T::*fn)(bool)) {
        info_.ops.push_back(
            {name, OpInfo::Arg::Bool, [fn](Component& c, float a) { (static_cast<T&>(c).*fn)(a != 0.0f); }});
        return *this;
    }

  private:
    TypeInfo& info_;
};

template <class T> TypeInfo& TypeRegistry::add(const std::string& name) {
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    TypeInfo* raw = info.get();
    info->make = [raw, pool = pools_.poolOf(std::type_index(typeid(T)))]() -> std::shared_ptr<Component> {
        auto c = makePooled<T>(pool);
        c->setTypeInfo(raw);
        return c;
    };
    TypeBuilder<T> builder(*info);
    T::describe(builder);
    auto& slot = types_[name];
    slot = std::move(info);
    byType_[std::type_index(typeid(T))] = slot.get();
    return *slot;
}

} // namespace rc
