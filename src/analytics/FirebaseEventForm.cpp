/*
 * Turns free event texts into names and parameters that fit Firebase's rules. firebaseEventForm()
 * cleans the event name, then addParts() splits each of the two parameter texts at commas and
 * equals signs, and add() decides whether a value goes in as an integer or as text. firebaseName()
 * does the cleaning for event and parameter names alike.
 */
#include "analytics/FirebaseEventForm.h"

#include <cctype>
#include <cstdint>
#include <limits>

namespace {

constexpr size_t kMaxName = 40;
constexpr size_t kMaxValue = 100;
constexpr size_t kMaxParameters = 25;

bool nameChar(char c) {
    // The cast matters: std::isalnum is undefined for negative values, which UTF-8 bytes can be
    // where char is signed.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

/// A whole decimal number that fits 64 bits.
bool wholeNumber(const std::string& text, int64_t& out) {
    // Twenty characters hold a minus sign and the 19 digits of the largest int64_t; anything
    // longer stays text.
    if (text.empty() || text.size() > 20) return false;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    uint64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        const uint64_t digit = uint64_t(text[i] - '0');
        // Tests for overflow before multiplying. With v = 922337203685477580 a last digit of 7
        // passes and 8 fails, so the most negative int64_t also stays text.
        if (v > (uint64_t(std::numeric_limits<int64_t>::max()) - digit) / 10) return false;
        v = v * 10 + digit;
    }
    out = text[0] == '-' ? -int64_t(v) : int64_t(v);
    return true;
}

/// A text value cut to the service's length, never inside a UTF-8 character.
std::string valueText(std::string text) {
    // Only bytes that begin a character are counted, so the loop stops at the first byte of the
    // 101st character and the cut falls between characters.
    size_t characters = 0, at = 0;
    for (; at < text.size(); ++at)
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && characters++ == kMaxValue) break;
    text.resize(at);
    return text;
}

void add(FirebaseEvent& event, const std::string& name, const std::string& value) {
    if (event.parameters.size() >= kMaxParameters) return;
    // Names arrive already cleaned, so "a b" and "a_b" clash here and the first one stays.
    for (const auto& p : event.parameters)
        if (p.name == name) return;
    int64_t number = 0;
    if (wholeNumber(value, number))
        event.parameters.push_back({name, number});
    else
        event.parameters.push_back({name, valueText(value)});
}

/// The "name = value" parts of `text` as parameters; a text without one is `fallback` = text.
void addParts(FirebaseEvent& event, const std::string& text, const std::string& fallback) {
    if (text.find('=') == std::string::npos) {
        if (!trimmed(text).empty()) add(event, fallback, trimmed(text));
        return;
    }
    size_t start = 0;
    // The <= lets a text ending in a comma give one last empty part, which is skipped. In ",
    // adValue.Value = 2500" the empty part before the comma is skipped too, and the second gives
    // adValue_Value = 2500.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string part =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const size_t eq = part.find('=');
        if (eq != std::string::npos && !trimmed(part.substr(0, eq)).empty())
            add(event, firebaseName(trimmed(part.substr(0, eq))), trimmed(part.substr(eq + 1)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

} // namespace

std::string firebaseName(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (nameChar(c))
            out += c;
        else if (!out.empty() && out.back() != '_')
            out += '_';
    }
    out.erase(0, out.find_first_not_of('_') == std::string::npos ? out.size() : out.find_first_not_of('_'));
    while (!out.empty() && out.back() == '_')
        out.pop_back();
    if (out.empty() || !std::isalpha(static_cast<unsigned char>(out[0]))) out = "e_" + out;
    for (const char* reserved : {"firebase_", "google_", "ga_"})
        if (out.rfind(reserved, 0) == 0) out = "rc_" + out;
    // Cut after the prefixes are added, so they count towards the limit; the cut may expose an
    // underscore at the end, hence the second trim.
    if (out.size() > kMaxName) out.resize(kMaxName);
    while (out.back() == '_')
        out.pop_back();
    return out;
}

FirebaseEvent firebaseEventForm(const std::string& eventName, const std::string& parameterName,
                                const std::string& parameterValue) {
    FirebaseEvent event;
    event.name = firebaseName(eventName);
    // The name text goes first, so its parameters win a name clash and fill the shared limit
    // first.
    addParts(event, parameterName, "parameter");
    addParts(event, parameterValue, "value");
    return event;
}
