/*
 * Reads sandbox ad settings from JSON text or a file and overlays them on settings the caller
 * already has. fromFile hands its text to fromJson, which applies the keys to a copy and assigns
 * it back only when everything passed, so a failure leaves the caller's settings untouched. A
 * per-format key at the top level applies to every format, and the "formats" object is applied
 * afterwards to override single formats. Unknown keys are errors, and a complete file must also
 * supply each setting itself. Errors travel up as a Status.
 */
#include "platform/ads/SandboxAdSettings.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <sstream>

namespace rc::ads {

namespace {

using nlohmann::json;

// Drives the top-level fan-out, the name lookup in readFormats and the completeness check. A
// format missing here would be refused by name and skipped by the shared keys, so a new AdFormat
// belongs here as well as in SandboxAdSettings::format.
constexpr AdFormat kFormats[] = {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded,
                                 AdFormat::RewardedInterstitial, AdFormat::AppOpen};

Status keyError(const std::string& key, const std::string& what) {
    return Status::failure("sandbox ad settings: \"" + key + "\" " + what);
}

Status readNumber(const json& j, const std::string& key, double min, double max, double& out) {
    if (!j.is_number()) return keyError(key, "must be a number");
    const double v = j.get<double>();
    if (!std::isfinite(v) || v < min || v > max)
        return keyError(key, "must be between " + std::to_string(min) + " and " + std::to_string(max));
    out = v;
    return Status::success();
}

Status readRate(const json& j, const std::string& key, double& out) {
    return readNumber(j, key, 0.0, 1.0, out);
}

// Negative values are allowed here, unlike in readDuration. For fullScreenAutoCloseSeconds that
// matters: doShow starts its closing timer only for a value above 0, so -1 is a way to turn it
// off.
Status readSeconds(const json& j, const std::string& key, double& out) {
    return readNumber(j, key, -1e9, 1e9, out);
}

Status readDuration(const json& j, const std::string& key, double& out) {
    return readNumber(j, key, 0.0, 1e9, out);
}

Status readInteger(const json& j, const std::string& key, int64_t min, int64_t max, int64_t& out) {
    // The spelling counts: 5 is accepted, but 5.0 is parsed as a floating-point number and
    // refused.
    if (!j.is_number_integer()) return keyError(key, "must be a whole number");
    // The library keeps large positive numbers as unsigned, and 9223372036854775808 would turn
    // negative as an int64_t, so this must be tested before the conversion below.
    if (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(INT64_MAX))
        return keyError(key, "is too large");
    const int64_t v = j.get<int64_t>();
    if (v < min || v > max)
        return keyError(key, "must be between " + std::to_string(min) + " and " + std::to_string(max));
    out = v;
    return Status::success();
}

Status readString(const json& j, const std::string& key, std::string& out) {
    if (!j.is_string()) return keyError(key, "must be a text");
    out = j.get<std::string>();
    return Status::success();
}

/// Reads one per-format key into `f`; returns false in `known` when `key` is not one.
Status readFormatKey(const std::string& key, const json& v, const std::string& path, SandboxFormatSettings& f,
                     bool& known) {
    // known and the Status are separate answers: a recognised key with a bad value gives known =
    // true and a failure, while an unrecognised key gives known = false and success, leaving the
    // caller to try other keys or report it.
    known = true;
    if (key == "fillRate") return readRate(v, path, f.fillRate);
    if (key == "loadErrorRate") return readRate(v, path, f.loadErrorRate);
    if (key == "showFailureRate") return readRate(v, path, f.showFailureRate);
    if (key == "loadLatencySeconds") return readDuration(v, path, f.loadLatencySeconds);
    if (key == "loadLatencyJitterSeconds") return readDuration(v, path, f.loadLatencyJitterSeconds);
    if (key == "lifetimeSeconds") return readDuration(v, path, f.lifetimeSeconds);
    if (key == "paidValueMicros") return readInteger(v, path, 0, INT64_MAX, f.paidValueMicros);
    known = false;
    return Status::success();
}

// Must list the same keys as readFormatKey. A key only listed here would be demanded by missingKey
// yet rejected by applyKeys, so no complete file could load; one only read there would never be
// reported missing.
constexpr const char* kFormatKeys[] = {
    "fillRate",        "loadErrorRate",  "showFailureRate", "loadLatencySeconds", "loadLatencyJitterSeconds",
    "paidValueMicros", "lifetimeSeconds"};

/// Every other setting; a complete file names each of them.
constexpr const char* kSettingKeys[] = {"seed",
                                        "currencyCode",
                                        "precision",
                                        "adSourceName",
                                        "initializeLatencySeconds",
                                        "initializeFails",
                                        "fullScreenAutoCloseSeconds",
                                        "rewardAfterSeconds",
                                        "rewardType",
                                        "rewardAmount",
                                        "region",
                                        "consentFormRegions",
                                        "consentLatencySeconds",
                                        "consentUpdateErrorRate",
                                        "consentFormErrorRate",
                                        "consentFormAutoCloseSeconds",
                                        "screenWidthDp",
                                        "screenHeightDp",
                                        "texts"};

// One table of names and member pointers serves both readTexts and missingKey, so a text added
// here is read and required without further code.
const std::pair<const char*, std::string SandboxAdTexts::*> kTexts[] = {
    {"testAd", &SandboxAdTexts::testAd},
    {"slot", &SandboxAdTexts::slot},
    {"banner", &SandboxAdTexts::banner},
    {"adaptiveBanner", &SandboxAdTexts::adaptiveBanner},
    {"mediumRectangle", &SandboxAdTexts::mediumRectangle},
    {"interstitial", &SandboxAdTexts::interstitial},
    {"rewarded", &SandboxAdTexts::rewarded},
    {"rewardedInterstitial", &SandboxAdTexts::rewardedInterstitial},
    {"appOpen", &SandboxAdTexts::appOpen},
    {"rewardIn", &SandboxAdTexts::rewardIn},
    {"rewardEarned", &SandboxAdTexts::rewardEarned},
    {"noRewardIfClosed", &SandboxAdTexts::noRewardIfClosed},
    {"closesIn", &SandboxAdTexts::closesIn},
    {"consentTitle", &SandboxAdTexts::consentTitle},
    {"consentBody", &SandboxAdTexts::consentBody},
    {"consentAccept", &SandboxAdTexts::consentAccept},
    {"consentDecline", &SandboxAdTexts::consentDecline},
};

Status readTexts(const json& j, SandboxAdTexts& out) {
    if (!j.is_object()) return keyError("texts", "must be an object");
    for (auto& [key, v] : j.items()) {
        bool known = false;
        for (auto& [name, member] : kTexts)
            if (key == name) {
                known = true;
                if (Status st = readString(v, "texts." + key, out.*member); !st) return st;
            }
        if (!known) return keyError("texts." + key, "is not a text of the test cards");
    }
    return Status::success();
}

/// The first setting a complete file leaves out, named as its key path ("" when none).
std::string missingKey(const json& root) {
    for (const char* key : kSettingKeys)
        if (!root.contains(key)) return key;
    const json* formats =
        root.contains("formats") && root["formats"].is_object() ? &root["formats"] : nullptr;
    for (const char* key : kFormatKeys) {
        // A key at the top level covers every format. Otherwise each of the five must give it, and
        // the first gap in kFormats order is reported: with fillRate given for all but AppOpen,
        // the result names AppOpen's fillRate.
        if (root.contains(key)) continue;
        for (AdFormat f : kFormats) {
            const char* name = adFormatName(f);
            // operator[] on a const json must not be used with an absent key, so each lookup is
            // guarded by contains.
            const bool given = formats && formats->contains(name) && (*formats)[name].is_object() &&
                               (*formats)[name].contains(key);
            if (!given) return std::string("formats.") + name + "." + key;
        }
    }
    // root["texts"] relies on two earlier steps: the first loop has returned if "texts" is absent,
    // and applyKeys has refused it if it is not an object.
    for (auto& [name, member] : kTexts)
        if (!root["texts"].contains(name)) return std::string("texts.") + name;
    return {};
}

Status readPrecision(const json& j, AdValuePrecision& out) {
    static const std::pair<const char*, AdValuePrecision> kNames[] = {
        {"unknown", AdValuePrecision::Unknown},
        {"estimated", AdValuePrecision::Estimated},
        {"publisherProvided", AdValuePrecision::PublisherProvided},
        {"precise", AdValuePrecision::Precise}};
    if (j.is_string())
        for (auto& [name, value] : kNames)
            if (j.get<std::string>() == name) {
                out = value;
                return Status::success();
            }
    return keyError("precision",
                    "must be one of \"unknown\", \"estimated\", \"publisherProvided\", \"precise\"");
}

Status readFormats(const json& j, SandboxAdSettings& s) {
    if (!j.is_object()) return keyError("formats", "must be an object");
    for (auto& [name, body] : j.items()) {
        SandboxFormatSettings* target = nullptr;
        for (AdFormat f : kFormats)
            if (name == adFormatName(f)) target = &s.format(f);
        if (!target) return keyError("formats." + name, "is not an ad format");
        if (!body.is_object()) return keyError("formats." + name, "must be an object");
        // Keys a format leaves out keep the value it already has, whether from the top level or
        // from before this call.
        for (auto& [key, v] : body.items()) {
            bool known = false;
            const std::string path = "formats." + name + "." + key;
            if (Status st = readFormatKey(key, v, path, *target, known); !st) return st;
            if (!known) return keyError(path, "is not a setting");
        }
    }
    return Status::success();
}

Status applyKeys(const json& root, SandboxAdSettings& s) {
    if (!root.is_object()) return Status::failure("sandbox ad settings: the top level must be an object");
    // Staging value for integers narrower than int64_t. After a failed read the cast below still
    // stores n, but only into the copy that fromJson drops when the error is returned.
    int64_t n = 0;
    for (auto& [key, v] : root.items()) {
        // json iterates its keys in sorted order, whatever the file's order, so without this skip
        // "lifetimeSeconds" at the top level would be applied after "formats" and overwrite it.
        if (key == "formats") continue; // after the shared keys, so it overrides them
        bool known = false;
        for (AdFormat f : kFormats) {
            if (Status st = readFormatKey(key, v, key, s.format(f), known); !st) return st;
        }
        if (known) continue;
        Status st;
        if (key == "seed") {
            st = readInteger(v, key, 0, UINT32_MAX, n);
            s.seed = uint32_t(n);
        } else if (key == "currencyCode") {
            st = readString(v, key, s.currencyCode);
        } else if (key == "precision") {
            st = readPrecision(v, s.precision);
        } else if (key == "adSourceName") {
            st = readString(v, key, s.adSourceName);
        } else if (key == "initializeLatencySeconds") {
            st = readDuration(v, key, s.initializeLatencySeconds);
        } else if (key == "initializeFails") {
            if (!v.is_boolean()) return keyError(key, "must be true or false");
            s.initializeFails = v.get<bool>();
        } else if (key == "fullScreenAutoCloseSeconds") {
            st = readSeconds(v, key, s.fullScreenAutoCloseSeconds);
        } else if (key == "rewardAfterSeconds") {
            st = readDuration(v, key, s.rewardAfterSeconds);
        } else if (key == "rewardType") {
            st = readString(v, key, s.rewardType);
        } else if (key == "rewardAmount") {
            st = readInteger(v, key, 0, INT32_MAX, n);
            s.rewardAmount = int(n);
        } else if (key == "region") {
            st = readString(v, key, s.region);
        } else if (key == "consentFormRegions") {
            if (!v.is_array()) return keyError(key, "must be a list of texts");
            std::vector<std::string> regions;
            for (auto& r : v) {
                if (!r.is_string()) return keyError(key, "must be a list of texts");
                regions.push_back(r.get<std::string>());
            }
            // The list replaces the previous one as a whole, so an empty array clears it.
            s.consentFormRegions = std::move(regions);
        } else if (key == "consentLatencySeconds") {
            st = readDuration(v, key, s.consentLatencySeconds);
        } else if (key == "consentUpdateErrorRate") {
            st = readRate(v, key, s.consentUpdateErrorRate);
        } else if (key == "consentFormErrorRate") {
            st = readRate(v, key, s.consentFormErrorRate);
        } else if (key == "consentFormAutoCloseSeconds") {
            st = readSeconds(v, key, s.consentFormAutoCloseSeconds);
        } else if (key == "texts") {
            st = readTexts(v, s.texts);
        } else if (key == "screenWidthDp" || key == "screenHeightDp") {
            st = readInteger(v, key, 1, 100000, n);
            (key == "screenWidthDp" ? s.screenWidthDp : s.screenHeightDp) = int(n);
        } else {
            return keyError(key, "is not a setting");
        }
        if (!st) return st;
    }
    // With fillRate 0.5 at the top level and 1.0 under one format, that format ends at 1.0 and the
    // other four at 0.5.
    if (auto it = root.find("formats"); it != root.end()) return readFormats(*it, s);
    return Status::success();
}

} // namespace

SandboxFormatSettings& SandboxAdSettings::format(AdFormat f) {
    switch (f) {
    case AdFormat::Banner:
        return banner;
    case AdFormat::Interstitial:
        return interstitial;
    case AdFormat::Rewarded:
        return rewarded;
    case AdFormat::RewardedInterstitial:
        return rewardedInterstitial;
    case AdFormat::AppOpen:
        return appOpen;
    }
    // Reached only by a value outside the enumerators above; it falls back to the banner settings.
    return banner;
}

const SandboxFormatSettings& SandboxAdSettings::format(AdFormat f) const {
    // The mutable overload only picks a member and writes nothing, and the result is const again,
    // so the cast changes no settings.
    return const_cast<SandboxAdSettings*>(this)->format(f);
}

Status SandboxAdSettings::fromJson(std::string_view text, SandboxAdSettings& out, bool complete) {
    // With exceptions turned off, malformed text comes back as a discarded value instead of being
    // thrown.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) return Status::failure("sandbox ad settings: not valid JSON");
    // Starting from out keeps the caller's value for each key the text omits.
    SandboxAdSettings s = out;
    if (Status st = applyKeys(root, s); !st) return st;
    // Checked against root, not s, so a value that out already had does not count as given. It
    // must follow applyKeys, whose type checks missingKey depends on.
    if (complete)
        if (const std::string key = missingKey(root); !key.empty()) return keyError(key, "is missing");
    out = std::move(s);
    return Status::success();
}

Status SandboxAdSettings::fromFile(const std::filesystem::path& file, SandboxAdSettings& out, bool complete) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Status::failure("sandbox ad settings: cannot read " + file.string());
    std::ostringstream text;
    // An empty file gives an empty string, which fromJson reports as not valid JSON.
    text << in.rdbuf();
    Status st = fromJson(text.str(), out, complete);
    if (!st) st.error = file.string() + ": " + st.error;
    return st;
}

} // namespace rc::ads
