/*
 * Shows, changes or erases the stored preferences from the command line. The arguments are first
 * sorted into one command, its KEY=VALUE pairs and a folder. Each pair is then matched to a row of
 * the key table and converted to that row's type, and only when all of them pass is the store
 * opened. From there the command prints the values, resets them, or writes the converted ones and
 * saves. A bad command line ends with 2 and a failed save with 1.
 */
#include "app/PrefsTool.h"

#include "flow/Preferences.h"
#include "platform/core/PreferenceStore.h"
#include "platform/core/Runtime.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

namespace rc::app {

namespace {

/// Whether `key` is the key of `e` (for a per-level entry: its prefix and a level 1 to 10).
bool isKeyOf(const PrefKeys::Entry& e, const std::string& key) {
    if (!e.perLevel) return key == e.key;
    // Whole keys are compared, so a prefix followed by 0, 11 or 03 does not match.
    for (int level = 1; level <= 10; ++level)
        if (key == e.key + std::to_string(level)) return true;
    return false;
}

// Returns null for a key that no row covers. Setting uses that to refuse a key, and showing uses
// it to find stored keys outside the table.
const PrefKeys::Entry* entryOf(const std::string& key) {
    for (const PrefKeys::Entry& e : PrefKeys::kTable)
        if (isKeyOf(e, key)) return &e;
    return nullptr;
}

std::string rangeText(const PrefKeys::Entry& e) {
    std::ostringstream s;
    s << e.min << " to " << e.max;
    return s.str();
}

/// Reads `text` as a value of the key's type within its range; the reason when it is not one.
std::string readValue(const PrefKeys::Entry& e, const std::string& text, PreferenceStore::Value& out) {
    // An empty return means success, and `out` is written only then.
    const std::string what = std::string(e.key) + " takes ";
    char* end = nullptr;
    errno = 0;
    if (e.type == PrefKeys::Type::Integer) {
        const long long v = std::strtoll(text.c_str(), &end, 10);
        // "12x" stops at the x and is refused. A number too big for long long is clamped by
        // strtoll and seen only through ERANGE, which is why errno is cleared first.
        if (text.empty() || end == text.c_str() || *end != '\0' || errno == ERANGE)
            return what + "a whole number (" + rangeText(e) + "), not \"" + text + "\"";
        // Must come before the cast to int32_t: the table's range is what keeps the narrowing from
        // changing the value.
        if (double(v) < e.min || double(v) > e.max)
            return what + "a whole number from " + rangeText(e) + ", not " + text;
        out = int32_t(v);
        return {};
    }
    const double v = std::strtod(text.c_str(), &end);
    // ERANGE is not tested here: an overflow comes back as infinity and fails the finite test,
    // while a tiny value rounded towards zero goes on to the range test.
    if (text.empty() || end == text.c_str() || *end != '\0' || !std::isfinite(v))
        return what + "a number (" + rangeText(e) + "), not \"" + text + "\"";
    if (v < e.min || v > e.max) return what + "a number from " + rangeText(e) + ", not " + text;
    out = float(v);
    return {};
}

std::string knownKeys() {
    std::string keys;
    for (const PrefKeys::Entry& e : PrefKeys::kTable)
        keys += std::string(keys.empty() ? "" : ", ") + e.key + (e.perLevel ? "1..10" : "");
    return keys;
}

} // namespace

const char* PrefsTool::usage() {
    return "usage: roadcrew prefs show [--data-dir DIR]\n"
           "       roadcrew prefs set KEY=VALUE [KEY=VALUE...] [--data-dir DIR]\n"
           "       roadcrew prefs reset [--data-dir DIR]\n";
}

int PrefsTool::run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    // Prints the reason and the usage and yields exit code 2, so each refusal can be a single
    // return.
    auto fail = [&](const std::string& why) {
        std::fprintf(err, "roadcrew prefs: %s\n%s", why.c_str(), usage());
        return 2;
    };
    std::string command;
    std::vector<std::string> pairs;
    std::filesystem::path folder = PreferenceStore::defaultFolder();
    for (size_t i = 0; i < args.size(); ++i) {
        // Tested before anything else, so the option may stand before the command, after it or
        // between pairs. The last one given wins.
        if (args[i] == "--data-dir") {
            if (i + 1 >= args.size() || args[i + 1].empty()) return fail("--data-dir needs a folder");
            folder = args[++i];
        } else if (command.empty()) {
            command = args[i];
        } else if (command == "set") {
            pairs.push_back(args[i]);
        } else {
            return fail("unexpected \"" + args[i] + "\"");
        }
    }
    if (command != "show" && command != "set" && command != "reset")
        return fail(command.empty() ? "show, set or reset?" : "unknown command \"" + command + "\"");
    if (command == "set" && pairs.empty()) return fail("set needs KEY=VALUE");
    std::error_code ec;
    // A folder that does not exist passes; only a path that is something else is refused.
    if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec))
        return fail("--data-dir " + folder.string() + " is not a folder");

    // Every value is checked before the store is touched: a bad line writes nothing.
    std::vector<std::pair<std::string, PreferenceStore::Value>> writes;
    for (const std::string& pair : pairs) {
        // Splits at the first equals sign: "level=4" gives key "level" and text "4". A position of
        // 0 would mean an empty key.
        const size_t eq = pair.find('=');
        if (eq == std::string::npos || eq == 0) return fail("\"" + pair + "\" is not KEY=VALUE");
        const std::string key = pair.substr(0, eq);
        const PrefKeys::Entry* e = entryOf(key);
        if (!e) return fail("unknown key \"" + key + "\" (known keys: " + knownKeys() + ")");
        PreferenceStore::Value v;
        if (std::string why = readValue(*e, pair.substr(eq + 1), v); !why.empty()) return fail(why);
        writes.emplace_back(key, v);
    }

    PreferenceStore store(folder);
    if (command == "show") {
        std::fprintf(out, "%s\n", store.filePath().string().c_str());
        for (const PrefKeys::Entry& e : PrefKeys::kTable) {
            // No default is printed for these, so a level without a stored value has no line.
            if (e.perLevel) { // one key per level: the stored ones
                for (const auto& [key, value] : store.values())
                    if (isKeyOf(e, key))
                        std::fprintf(out, "  %s = %s\n", key.c_str(), eventValue(value).c_str());
                continue;
            }
            const auto it = store.values().find(e.key);
            if (it != store.values().end()) {
                std::fprintf(out, "  %s = %s\n", e.key, eventValue(it->second).c_str());
            } else {
                // The default is converted to the key's own type so that it prints in the same
                // form as a stored value.
                const PreferenceStore::Value def = e.type == PrefKeys::Type::Integer
                                                       ? PreferenceStore::Value(int32_t(e.defaultValue))
                                                       : PreferenceStore::Value(float(e.defaultValue));
                std::fprintf(out, "  %s = %s (not stored: the default)\n", e.key, eventValue(def).c_str());
            }
        }
        for (const auto& [key, value] : store.values())
            if (!entryOf(key))
                std::fprintf(out, "  %s = %s (not in the key table)\n", key.c_str(),
                             eventValue(value).c_str());
        return 0;
    }
    if (command == "reset") {
        Preferences(store).Reset(); // the game's own reset: every key erased, persisted
        // Still being dirty after the reset means the erased state did not reach the disk.
        if (store.dirty()) return 1;
        std::fprintf(out, "%s: every key erased\n", store.filePath().string().c_str());
        return 0;
    }
    for (const auto& [key, value] : writes) {
        // readValue produces only int32_t or float, so what is not an integer here must be a float
        // and std::get cannot throw.
        if (const auto* i = std::get_if<int32_t>(&value))
            store.setInt(key, *i);
        else
            store.setFloat(key, std::get<float>(value));
        std::fprintf(out, "  %s = %s\n", key.c_str(), eventValue(value).c_str());
    }
    // The new values were printed before this point, so only the "saved" line and exit code 0
    // confirm that they were kept.
    if (!store.save()) return 1; // the store said why
    std::fprintf(out, "%s: saved\n", store.filePath().string().c_str());
    return 0;
}

} // namespace rc::app
