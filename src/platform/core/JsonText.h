/// JsonText: reading JSON text that comes from outside the program (content
/// files, settings, plans) safely.
///
/// `parseJsonText` parses the whole text and refuses, while it reads, any
/// document that nests arrays and objects deeper than `maxDepth`, so no later
/// recursive walk or copy of the value can run out of stack. It never throws;
/// the error names the byte where the syntax failed, or the depth limit.
///
/// The number readers accept a JSON number only when it fits the target type
/// exactly: an `int` takes a whole number from -2147483648 to 2147483647 (2.0 is
/// fine, 2.5 and 1e30 are refused); a `float` takes a finite number within
/// ±3.4e38. JSON has no NaN or infinity literals and the parser refuses numbers
/// that overflow a double, so a read value is always finite. The error says
/// what was expected and shows the value (`brief`).
///
/// Free functions, no state; any thread.
#pragma once

#include "platform/core/Result.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace rc {

/// Deepest nesting of arrays and objects accepted in a content file.
inline constexpr int kMaxJsonDepth = 192;

Status parseJsonText(std::string_view text, nlohmann::json& out, int maxDepth = kMaxJsonDepth);

/// The value as one line of at most about 80 characters, for messages.
std::string briefJson(const nlohmann::json& j);

Status readJsonInt(const nlohmann::json& j, int& out);
Status readJsonFloat(const nlohmann::json& j, float& out);
Status readJsonDouble(const nlohmann::json& j, double& out);

} // namespace rc
