/*
 * Holds typed preferences in memory and saves them as a checksummed JSON file with one older copy
 * as backup. Setters change the map and mark it dirty; only save writes to disk. A save goes
 * through a temporary file and two renames, so an interruption at any step leaves a file that load
 * can use. Loading checks the main file, then the backup, and otherwise starts empty. The flags
 * mainIsGood_ and keepDamagedMain_ carry what load learned about the main file into the next save.
 */
#include "platform/core/PreferenceStore.h"

#include "platform/core/Log.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
// The page keeps the folder in the browser's storage (web/roadcrew-lib.js).
extern "C" void rc_web_flush_save(const char* folder);
#endif

namespace rc {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr uint64_t kFormat = 1;
constexpr const char* kFileName = "prefs.json";
constexpr const char* kBackupName = "prefs.json.bak";
constexpr const char* kTempName = "prefs.json.tmp";

// The decoded content of one file. The sequence number grows by one with each save that puts a new
// file in place.
struct Snapshot {
    uint64_t sequence = 0;
    std::map<std::string, PreferenceStore::Value> values;
};

// Damaged also covers a path that cannot be read or is not a regular file. Missing is kept apart
// because an interrupted save can leave no main file, which load reports as information and not as
// damage.
enum class FileState { Missing, Good, Damaged };

std::string errnoText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// FNV-1a: XOR first, then multiply, with the product wrapping modulo 2^64 as the algorithm
// expects. The bytes are read as unsigned char because a negative char would sign-extend and flip
// the upper bits of the hash.
uint64_t fnv1a64(std::string_view bytes) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// Fills the digits from the right, so 0x2f becomes fourteen zeros followed by "2f". The fixed
// width of 16 gives each hash exactly one spelling, which parseSnapshot needs for its plain string
// comparison.
std::string toHex(uint64_t value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (size_t i = text.size(); i-- > 0; value >>= 4)
        text[i] = kDigits[value & 0xf];
    return text;
}

// Accepts exactly the well-formed UTF-8 sequences, and the empty string. Each round reads a lead
// byte, derives the sequence length from it, gathers the payload bits and then checks the
// resulting code point.
bool isValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        uint32_t codePoint = 0;
        // Two-byte leads start at 0xc2, since 0xc0 and 0xc1 could only encode characters that
        // already fit in one byte. The mask strips the length marker and keeps the payload bits.
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
            codePoint = lead & 0x1fu;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            codePoint = lead & 0x0fu;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            codePoint = lead & 0x07u;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is rejected before its missing bytes would be
        // read.
        if (text.size() - i < length) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0u) != 0x80u) return false;
            // Each continuation byte adds six bits. For e2 82 ac the value goes from 0x2 to 0x82
            // to 0x20ac.
            codePoint = (codePoint << 6) | (next & 0x3fu);
        }
        const bool overlong = (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
        // The lead byte alone does not rule these out: e0 80 80 decodes to 0 and is overlong, f4
        // 90 80 80 decodes to 0x110000 and is past the last code point, and 0xd800 to 0xdfff are
        // surrogates.
        if (overlong || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff)) return false;
        i += length;
    }
    return true;
}

// Each value is an object with one member naming its type. Finite floats are
// written as the JSON number of their double, which is exact and parses back to
// the same bits; infinities and NaNs have no JSON number, so their bits are kept.
Json encodeValue(const PreferenceStore::Value& value) {
    Json out = Json::object();
    if (const auto* i = std::get_if<int32_t>(&value)) {
        out["int"] = *i;
    } else if (const auto* f = std::get_if<float>(&value)) {
        if (std::isfinite(*f)) {
            out["float"] = static_cast<double>(*f);
        } else {
            uint32_t bits = 0;
            // Copying the bytes is the well-defined way to see a float's bits. Positive infinity
            // is stored as 2139095040, which is 0x7f800000.
            std::memcpy(&bits, &*f, sizeof bits);
            out["floatBits"] = bits;
        }
    } else {
        out["string"] = std::get<std::string>(value);
    }
    return out;
}

// The inverse of encodeValue. It wants exactly one member with a known type name and a value in
// range, so the narrowing casts below cannot overflow. An empty result makes parseSnapshot reject
// the whole file.
std::optional<PreferenceStore::Value> decodeValue(const Json& in) {
    if (!in.is_object() || in.size() != 1) return std::nullopt;
    const auto member = in.begin();
    const std::string& type = member.key();
    const Json& value = member.value();
    if (type == "int" && value.is_number_integer()) {
        // The parser stores non-negative integers as unsigned. They are compared as uint64_t
        // because a huge one read as int64_t could turn negative and slip through the range check.
        if (value.is_number_unsigned()) {
            const auto v = value.get<uint64_t>();
            if (v > uint64_t(std::numeric_limits<int32_t>::max())) return std::nullopt;
            return PreferenceStore::Value(static_cast<int32_t>(v));
        }
        const auto v = value.get<int64_t>();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return PreferenceStore::Value(static_cast<int32_t>(v));
    }
    if (type == "float" && value.is_number()) {
        const auto v = value.get<double>();
        // Written as a negated comparison so that a NaN fails it as well; a plain "greater than"
        // test would let one pass.
        if (!(std::fabs(v) <= double(std::numeric_limits<float>::max()))) return std::nullopt;
        return PreferenceStore::Value(static_cast<float>(v));
    }
    if (type == "floatBits" && value.is_number_unsigned()) {
        const auto v = value.get<uint64_t>();
        if (v > std::numeric_limits<uint32_t>::max()) return std::nullopt;
        const auto bits = static_cast<uint32_t>(v);
        float f = 0.0f;
        std::memcpy(&f, &bits, sizeof f);
        return PreferenceStore::Value(f);
    }
    if (type == "string" && value.is_string()) return PreferenceStore::Value(value.get<std::string>());
    return std::nullopt;
}

std::string dumpText(const Json& doc, int indent) {
    // Keys and strings are checked to be UTF-8 when written; replacing keeps the
    // dump from ever throwing regardless.
    return doc.dump(indent, ' ', false, Json::error_handler_t::replace);
}

// The document without its checksum. Its compact text is what the checksum
// covers; it is always rebuilt from decoded values, so formatting of the file
// does not matter but every value, the format and the sequence number do.
Json canonicalDocument(const std::map<std::string, PreferenceStore::Value>& values, uint64_t sequence) {
    // Both the map and the JSON object sort their keys, so equal values give the same text
    // whatever order they were set in. The checksum depends on that.
    Json encoded = Json::object();
    for (const auto& [key, value] : values)
        encoded[key] = encodeValue(value);
    Json doc = Json::object();
    doc["format"] = kFormat;
    doc["sequence"] = sequence;
    doc["values"] = std::move(encoded);
    return doc;
}

std::string checksumOf(const std::map<std::string, PreferenceStore::Value>& values, uint64_t sequence) {
    // An indent of -1 selects the compact form on a single line.
    return toHex(fnv1a64(dumpText(canonicalDocument(values, sequence), -1)));
}

std::string fileText(const std::map<std::string, PreferenceStore::Value>& values, uint64_t sequence) {
    Json doc = canonicalDocument(values, sequence);
    // The checksum cannot cover itself, so it is computed from a freshly built document and added
    // afterwards.
    doc["checksum"] = checksumOf(values, sequence);
    return dumpText(doc, 2) + "\n";
}

// Parses a whole file; on failure `problem` says what is wrong with it.
std::optional<Snapshot> parseSnapshot(const std::string& text, std::string& problem) {
    // With exceptions switched off, a syntax error comes back as a discarded value.
    const Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        problem = "not valid JSON";
        return std::nullopt;
    }
    if (!doc.is_object()) {
        problem = "not a JSON object";
        return std::nullopt;
    }
    const auto format = doc.find("format");
    const auto sequence = doc.find("sequence");
    const auto values = doc.find("values");
    const auto checksum = doc.find("checksum");
    // The order of the tests matters: the iterator may be dereferenced only after the end check,
    // and get is called only once the type is known to fit.
    if (format == doc.end() || !format->is_number_unsigned() || format->get<uint64_t>() != kFormat) {
        problem = "unknown format";
        return std::nullopt;
    }
    if (sequence == doc.end() || !sequence->is_number_unsigned() || values == doc.end() ||
        !values->is_object() || checksum == doc.end() || !checksum->is_string()) {
        problem = "missing sequence, values or checksum";
        return std::nullopt;
    }
    Snapshot snapshot;
    snapshot.sequence = sequence->get<uint64_t>();
    // One undecodable value fails the whole file, so the caller moves on to the backup instead of
    // continuing with part of the preferences.
    for (const auto& [key, encoded] : values->items()) {
        auto value = decodeValue(encoded);
        if (!value) {
            problem = "bad value for key \"" + key + "\"";
            return std::nullopt;
        }
        snapshot.values.emplace(key, std::move(*value));
    }
    // Changing a stored 3 to 4 by hand fails here unless the checksum is changed with it; changing
    // only the indentation does not.
    if (checksumOf(snapshot.values, snapshot.sequence) != checksum->get<std::string>()) {
        problem = "checksum mismatch";
        return std::nullopt;
    }
    return snapshot;
}

// Assigns out only when it returns Good, so load can pass the same snapshot again for the backup
// after the main file failed.
FileState readSnapshot(const fs::path& file, Snapshot& out, std::string& problem) {
    std::error_code ec;
    const auto status = fs::status(file, ec);
    // Tested before ec, because a missing file may set the error code too and would then be taken
    // for damage.
    if (status.type() == fs::file_type::not_found) return FileState::Missing;
    if (ec || status.type() != fs::file_type::regular) {
        problem = ec ? ec.message() : std::string("not a regular file");
        return FileState::Damaged;
    }
    std::ifstream in(file, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) {
        problem = "cannot be read";
        return FileState::Damaged;
    }
    auto snapshot = parseSnapshot(text, problem);
    if (!snapshot) return FileState::Damaged;
    out = std::move(*snapshot);
    return FileState::Good;
}

// Writes `text` to `file` (replacing it) and flushes it to the disk.
bool writeDurably(const fs::path& file, const std::string& text) {
    // Truncating here costs no good data, because save passes the temporary name and never the
    // main file.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        logError("Cannot write preference file " + file.string() + ": " + errnoText(error));
        return false;
    }
    size_t written = 0;
    int error = 0;
    // A write may accept fewer bytes than asked for, so the loop continues from the first
    // unwritten byte.
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            // A signal arrived before anything was written; the same bytes are tried again.
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        written += size_t(n);
    }
    // The bytes must be on the disk before save renames the file; otherwise a power loss could
    // leave the final name pointing at incomplete content.
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    // Runs after a failure as well, so the descriptor does not leak. A close error counts only if
    // no earlier one was recorded, which keeps the first cause for the message.
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        logError("Cannot write preference file " + file.string() + ": " + errnoText(error));
        ::unlink(file.c_str());
        return false;
    }
    return true;
}

// Flushes the folder's entries (the renames) to the disk. File systems that do
// not flush folders report EINVAL; there is nothing more to do on those.
bool flushFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // errno is saved at once, because later calls may overwrite it.
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        if (::fsync(fd) != 0) error = errno;
        ::close(fd);
    }
    if (error == 0 || error == EINVAL) return true;
    logError("Cannot flush preference folder " + folder.string() + ": " + errnoText(error));
    return false;
}

// `wanted`, or `wanted` with ".1", ".2", ... when that name is taken.
fs::path freeName(const fs::path& wanted) {
    std::error_code ec;
    fs::path name = wanted;
    // With "prefs.json.damaged" taken, the next candidate is "prefs.json.damaged.1". A failing
    // exists call returns false and ends the search.
    for (int i = 1; fs::exists(name, ec); ++i)
        name = wanted.string() + "." + std::to_string(i);
    return name;
}

template <class T>
const T* findValue(const std::map<std::string, PreferenceStore::Value>& values, const std::string& key) {
    const auto it = values.find(key);
    // Yields nullptr for a missing key and for a value of another type. There is no conversion:
    // after setFloat on a key, getInt on it returns the default.
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}

} // namespace

PreferenceStore::PreferenceStore() = default;

// An empty folder stands for the working directory. A folder that cannot be created is only
// logged: the store still works in memory, and save tries to create it again.
PreferenceStore::PreferenceStore(std::filesystem::path folder)
    : folder_(folder.empty() ? fs::path(".") : std::move(folder)), persistent_(true) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) logError("Cannot create preference folder " + folder_.string() + ": " + ec.message());
    load();
}

PreferenceStore::~PreferenceStore() = default;

int32_t PreferenceStore::getInt(const std::string& key, int32_t defaultValue) const {
    const auto* value = findValue<int32_t>(values_, key);
    return value ? *value : defaultValue;
}

float PreferenceStore::getFloat(const std::string& key, float defaultValue) const {
    const auto* value = findValue<float>(values_, key);
    return value ? *value : defaultValue;
}

std::string PreferenceStore::getString(const std::string& key, const std::string& defaultValue) const {
    const auto* value = findValue<std::string>(values_, key);
    return value ? *value : defaultValue;
}

bool PreferenceStore::hasKey(const std::string& key) const {
    // Ignores the type, so this can be true while a getter of another type still returns its
    // default.
    return values_.count(key) != 0;
}

void PreferenceStore::setInt(const std::string& key, int32_t value) {
    set(key, value);
}

void PreferenceStore::setFloat(const std::string& key, float value) {
    set(key, value);
}

void PreferenceStore::setString(const std::string& key, const std::string& value) {
    // Refused here because dumpText would replace the invalid bytes, and a later load would return
    // a different string than the one set.
    if (!isValidUtf8(value)) {
        logError("Preference \"" + key + "\" not stored: its text is not valid UTF-8");
        return;
    }
    set(key, value);
}

void PreferenceStore::set(const std::string& key, Value value) {
    if (!isValidUtf8(key)) {
        logError("Preference not stored: its key is not valid UTF-8");
        return;
    }
    // Replaces the old value together with its type. The store becomes dirty even when the new
    // value equals the old one.
    values_.insert_or_assign(key, std::move(value));
    dirty_ = true;
    notify("set", key);
}

void PreferenceStore::deleteKey(const std::string& key) {
    // Only a real removal makes the store dirty, yet the observer hears of every request, also for
    // an unknown key.
    if (values_.erase(key) != 0) dirty_ = true;
    notify("delete", key);
}

void PreferenceStore::deleteAll() {
    if (!values_.empty()) dirty_ = true;
    values_.clear();
    notify("deleteAll", "");
}

std::filesystem::path PreferenceStore::filePath() const {
    return persistent_ ? folder_ / kFileName : std::filesystem::path();
}

// Fills values_ from the first file that passes all checks. A missing main file with a good backup
// is the trace of a save stopped between its two renames. With neither file present the store
// starts empty and logs nothing, as on a first run.
void PreferenceStore::load() {
    const fs::path file = folder_ / kFileName;
    const fs::path backup = folder_ / kBackupName;
    try {
        Snapshot snapshot;
        std::string problem;
        const FileState fileState = readSnapshot(file, snapshot, problem);
        if (fileState == FileState::Good) {
            values_ = std::move(snapshot.values);
            sequence_ = snapshot.sequence;
            // Set only when the main file itself was loaded. save moves the main file over the
            // backup only under this flag, so a damaged main file cannot replace the good backup
            // the values came from.
            mainIsGood_ = true;
            return;
        }
        if (fileState == FileState::Damaged) {
            logWarning("Preference file " + file.string() + " is damaged (" + problem +
                       "); falling back to the last good copy " + backup.string());
            damage_.push_back({file.string(), problem});
        }
        const FileState backupState = readSnapshot(backup, snapshot, problem);
        if (backupState == FileState::Good) {
            if (fileState == FileState::Missing) {
                logInfo("Preference file " + file.string() + " is missing (a save was interrupted); using " +
                        backup.string());
            }
            values_ = std::move(snapshot.values);
            sequence_ = snapshot.sequence;
        } else if (backupState == FileState::Damaged) {
            logError("Last good preference copy " + backup.string() + " is damaged too (" + problem +
                     "); starting with empty preferences");
            damage_.push_back({backup.string(), problem});
            // Needed only when the backup is damaged as well. If the backup was good, the next
            // save simply overwrites the damaged main file.
            keepDamagedMain_ = fileState == FileState::Damaged;
        } else if (fileState == FileState::Damaged) {
            logError("No last good preference copy " + backup.string() + "; starting with empty preferences");
        }
    } catch (const std::exception& e) {
        // Drops what may have been loaded before the exception, so the store starts empty.
        values_.clear();
        logError("Cannot load preferences from " + folder_.string() + ": " + e.what());
    }
}

// Returns true only when every step succeeded. Each failure before that leaves dirty_ as it was,
// so the caller can still see unsaved changes and try again.
bool PreferenceStore::save() {
    if (!persistent_) {
        // A store without a folder has nothing to write, but its observer is told just as after a
        // real save.
        dirty_ = false;
        notify("persist", "");
        return true;
    }
    const fs::path file = folder_ / kFileName;
    const fs::path backup = folder_ / kBackupName;
    const fs::path temp = folder_ / kTempName;
    try {
        std::error_code ec;
        fs::create_directories(folder_, ec);
        // Kept in a local until the new file is in place, so a save that fails earlier does not
        // use up the number.
        const uint64_t sequence = sequence_ + 1;
        const std::string text = fileText(values_, sequence);
        // Never replace a good file with one this store could not load back.
        std::string problem;
        // Runs the same checks as a later load, including the checksum, on the text about to be
        // written.
        if (!parseSnapshot(text, problem)) {
            logError("Preferences not saved: the new file would not load back (" + problem + ")");
            return false;
        }
        if (keepDamagedMain_) {
            // Both copies were damaged: the main file is kept beside them, not overwritten.
            const fs::path aside = freeName(folder_ / (std::string(kFileName) + ".damaged"));
            if (std::rename(file.c_str(), aside.c_str()) == 0) {
                logWarning("Kept the damaged preference file as " + aside.string());
            } else if (errno != ENOENT) {
                const int error = errno;
                logError("Cannot keep the damaged preference file " + file.string() +
                         " aside: " + errnoText(error));
                return false;
            }
            // Cleared once the file is out of the way, so that a retry after a later failure does
            // not move another file aside.
            keepDamagedMain_ = false;
        }
        // The temporary file lies in the same folder, because rename replaces a file atomically
        // only within one file system. Up to here a failure leaves the main file and the backup
        // untouched.
        if (!writeDurably(temp, text)) return false;
        // From here to the second rename there is no prefs.json; a load then uses
        // the backup, which holds the state just moved there.
        if (mainIsGood_) {
            // If the main file holds sequence 7, this makes 7 the backup, and the next rename puts
            // 8 in its place. A main file that no longer exists is no error, since the backup then
            // simply stays.
            const int error = std::rename(file.c_str(), backup.c_str()) != 0 ? errno : 0;
            if (error != 0 && error != ENOENT) {
                logError("Cannot keep the last good preference copy " + backup.string() + ": " +
                         errnoText(error));
                ::unlink(temp.c_str());
                return false;
            }
            // The main name is empty now. Should the next rename fail, a retry skips the move and
            // leaves the backup alone.
            mainIsGood_ = false;
        }
        if (std::rename(temp.c_str(), file.c_str()) != 0) {
            const int error = errno;
            logError("Cannot replace preference file " + file.string() + ": " + errnoText(error));
            return false;
        }
        // The new file is in place, so the next save may turn it into the backup.
        mainIsGood_ = true;
        sequence_ = sequence;
        // The renames are done but may not be on the disk yet. Failure is reported with dirty_
        // unchanged, although sequence_ has already advanced.
        if (!flushFolder(folder_)) return false;
    } catch (const std::exception& e) {
        logError("Cannot save preferences to " + folder_.string() + ": " + e.what());
        return false;
    }
    dirty_ = false;
#ifdef __EMSCRIPTEN__
    // The page's file system lives in memory: hand the folder on to the browser's storage (the page
    // writes every file of it in one IndexedDB transaction, so it too holds the old or the new state).
    rc_web_flush_save(folder_.c_str());
#endif
    notify("persist", "");
    return true;
}

void PreferenceStore::notify(std::string_view what, std::string_view key) {
    // The observer is optional, and calling an empty std::function would throw.
    if (observer_) observer_(what, key);
}

std::filesystem::path PreferenceStore::defaultFolder() {
#ifdef __EMSCRIPTEN__
    return "/save"; // kept in the browser's storage by the page
#endif
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // Empty and relative values are passed over, because a relative one would make the folder
    // depend on the working directory. The search then goes on to HOME, and finally to a folder
    // under the working directory.
    if (dataHome && *dataHome && fs::path(dataHome).is_absolute()) return fs::path(dataHome) / "roadcrew";
    const char* home = std::getenv("HOME");
    if (home && *home) return fs::path(home) / ".local" / "share" / "roadcrew";
    return fs::path(".") / "roadcrew-data";
}

} // namespace rc
