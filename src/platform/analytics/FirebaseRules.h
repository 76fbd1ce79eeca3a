/// FirebaseRules: the name and length rules the Firebase Analytics service applies to what
/// it receives. The outbox backend marks records that break them, as the service would
/// drop them.
///
/// - Event and parameter names: 1 to 40 characters, ASCII letters, digits and underscores,
///   starting with a letter; none may start with "firebase_", "google_" or "ga_".
/// - At most 25 parameters per event; string parameter values up to 100 characters.
/// - User property names: the same rules with at most 24 characters; values up to 36.
/// - Every text must be valid UTF-8. Lengths count characters (code points).
/// Each function returns the reasons, in a fixed order (empty: accepted).
#pragma once

#include "platform/analytics/FirebaseAnalytics.h"

#include <string>
#include <string_view>
#include <vector>

namespace rc::analytics {

inline constexpr size_t kMaxEventNameLength = 40;
inline constexpr size_t kMaxParameterNameLength = 40;
inline constexpr size_t kMaxParameterValueLength = 100;
inline constexpr size_t kMaxParameters = 25;
inline constexpr size_t kMaxUserPropertyNameLength = 24;
inline constexpr size_t kMaxUserPropertyValueLength = 36;

std::vector<std::string> firebaseEventProblems(const std::string& name,
                                               const std::vector<Parameter>& parameters);
std::vector<std::string> firebaseUserPropertyProblems(const std::string& name, const std::string& value);

/// Whether `text` is well-formed UTF-8.
bool isValidUtf8(std::string_view text);
/// Characters (code points) of well-formed UTF-8 text.
size_t utf8Length(std::string_view text);

} // namespace rc::analytics
