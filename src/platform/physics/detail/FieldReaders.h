/// Internal: small helpers for `describe` functions whose fields go through a
/// setter or a nested settings struct (include only in .cpp files).
#pragma once

#include "platform/core/TypeBuilder.h"

#include <string>
#include <utility>
#include <vector>

namespace rc::physics_detail {

/// A custom field reader that decodes a V and hands it to `apply(component, value) -> Status`.
template <class T, class V, class Apply> auto readAs(Apply apply) {
    return [apply](T& c, const nlohmann::json& j, LoadContext& ctx) -> Status {
        V value{};
        if (Status s = FieldCodec<V>::read(j, value, ctx); !s) return s;
        return apply(c, value);
    };
}

/// Reads a name from a table into `out`.
template <class E>
Status readName(const nlohmann::json& j, const std::vector<std::pair<std::string, E>>& names, E& out) {
    if (j.is_string())
        for (auto& [n, v] : names)
            if (n == j.get<std::string>()) {
                out = v;
                return {};
            }
    std::string list;
    for (auto& [n, v] : names)
        list += (list.empty() ? "" : ", ") + n;
    return Status::failure("expected one of " + list + ", got " + j.dump());
}

inline Status requirePositive(float v, const char* what) {
    if (v > 0.0f) return {};
    return Status::failure(std::string(what) + " must be greater than 0");
}

inline Status requireNonNegative(float v, const char* what) {
    if (v >= 0.0f) return {};
    return Status::failure(std::string(what) + " must not be negative");
}

} // namespace rc::physics_detail
