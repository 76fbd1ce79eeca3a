/*
 * Checks names and values against the length and character rules and returns the broken ones as
 * readable reasons. The two public checks pass one output list through shared name and value
 * helpers, so the reasons come out in the order the checks run, and an empty list means accepted.
 * Lengths are only counted once the text has passed the UTF-8 check, because the counter relies on
 * well-formed input.
 */
#include "platform/analytics/FirebaseRules.h"

#include <cstdint>

namespace rc::analytics {

// Decodes each sequence into `cp`. For E2 82 AC the lead byte gives 0x2, then 0x82, then 0x20AC,
// which is above the three-byte minimum 0x800. Empty text is valid.
bool isValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            // A continuation byte without a lead (0x80 to 0xBF) or a byte from 0xF8 up ends here.
            return false;
        }
        // `i + extra` is the index of the sequence's last byte, so a truncated sequence fails
        // before the loop reads past the end.
        if (i + extra >= text.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static constexpr uint32_t kMinForLength[] = {0, 0x80, 0x800, 0x10000};
        // Refuses overlong forms (C0 80 decodes to 0, below 0x80), values above Unicode's range
        // and UTF-16 surrogates.
        if (cp < kMinForLength[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

size_t utf8Length(std::string_view text) {
    size_t n = 0;
    for (char ch : text)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
    return n;
}

namespace {

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isNameChar(char c) {
    return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_';
}

/// Problems of an event, parameter or user-property name; `what` names it in the reasons.
void nameProblems(const std::string& what, const std::string& name, size_t maxLength,
                  std::vector<std::string>& out) {
    // Returning here also keeps `front()` below from being called on an empty string.
    if (name.empty()) {
        out.push_back(what + " is empty");
        return;
    }
    if (!isValidUtf8(name))
        out.push_back(what + " is not valid UTF-8");
    else if (utf8Length(name) > maxLength)
        out.push_back(what + " is longer than " + std::to_string(maxLength) + " characters");
    if (!isAsciiLetter(name.front())) out.push_back(what + " does not start with a letter");
    // One reason is enough however many characters are wrong. "1-day" gets two in all: its first
    // character and its hyphen.
    for (char c : name)
        if (!isNameChar(c)) {
            out.push_back(what + " holds characters other than letters, digits and underscores");
            break;
        }
    for (const char* prefix : {"firebase_", "google_", "ga_"})
        if (name.rfind(prefix, 0) == 0)
            out.push_back(what + " starts with the reserved prefix \"" + prefix + "\"");
}

void valueProblems(const std::string& what, const std::string& value, size_t maxLength,
                   std::vector<std::string>& out) {
    if (!isValidUtf8(value))
        out.push_back(what + " is not valid UTF-8");
    else if (utf8Length(value) > maxLength)
        out.push_back(what + " is longer than " + std::to_string(maxLength) + " characters");
}

} // namespace

std::vector<std::string> firebaseEventProblems(const std::string& name,
                                               const std::vector<Parameter>& parameters) {
    std::vector<std::string> out;
    nameProblems("event name", name, kMaxEventNameLength, out);
    if (parameters.size() > kMaxParameters)
        out.push_back("more than " + std::to_string(kMaxParameters) + " parameters");
    for (const Parameter& p : parameters) {
        nameProblems("parameter name \"" + p.name + "\"", p.name, kMaxParameterNameLength, out);
        // Only text values have a length limit; other types are accepted as they are.
        if (auto* text = std::get_if<std::string>(&p.value))
            valueProblems("value of parameter \"" + p.name + "\"", *text, kMaxParameterValueLength, out);
    }
    return out;
}

std::vector<std::string> firebaseUserPropertyProblems(const std::string& name, const std::string& value) {
    std::vector<std::string> out;
    nameProblems("user property name", name, kMaxUserPropertyNameLength, out);
    valueProblems("user property value", value, kMaxUserPropertyValueLength, out);
    return out;
}

} // namespace rc::analytics
