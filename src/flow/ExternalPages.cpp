/*
 * Loads the addresses of the game's outside pages from a JSON file in the content directory and
 * opens them on the device. The constructor loads once and keeps the outcome in `status_`; a
 * failure is logged and does not stop the run. Addresses are checked while loading, and `open()`
 * handles a page left without one.
 */
#include "flow/ExternalPages.h"

#include "platform/core/Device.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

ExternalPages::ExternalPages(rc::Runtime& runtime) : runtime_(runtime) {
    const std::filesystem::path dir = runtime.settings().contentDir;
    if (dir.empty()) return; // a runtime without content (tests fill the fields)
    std::error_code ec;
    // With an error code `exists` does not throw; a path that cannot be queried counts as missing.
    // That is only a warning and leaves `status_` alone, unlike a file that fails to load.
    if (!std::filesystem::exists(dir / kFileName, ec)) {
        rc::logWarning("external pages: " + (dir / kFileName).string() +
                       ": cannot open file; RATE US, MORE GAMES and PRIVACY open nothing");
        return;
    }
    status_ = loadFile(dir / kFileName);
    if (!status_) rc::logError("external pages: " + status_.error);
}

ExternalPages& ExternalPages::of(rc::Runtime& runtime) {
    return runtime.service<ExternalPages>();
}

rc::Status ExternalPages::loadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return rc::Status::failure(file.string() + ": cannot open file");
    std::ostringstream text;
    text << in.rdbuf();
    nlohmann::json doc;
    if (rc::Status s = rc::parseJsonText(text.str(), doc); !s)
        return rc::Status::failure(file.string() + ": " + s.error);
    if (!doc.is_object()) return rc::Status::failure(file.string() + ": not a JSON object");
    // Only "pages" is read; other top-level keys are ignored.
    const auto section = doc.find("pages");
    if (section == doc.end() || !section->is_object())
        return rc::Status::failure(file.string() + ": expected \"pages\": { ... }");
    // Maps each accepted key to the field it fills. A key absent from the file leaves its field
    // unchanged.
    const std::vector<std::pair<const char*, std::string*>> slots = {{"storePage", &storePage},
                                                                     {"developerPage", &developerPage},
                                                                     {"otherGame1", &otherGame1},
                                                                     {"otherGame2", &otherGame2},
                                                                     {"privacyPolicy", &privacyPolicy}};
    for (const auto& [key, value] : section->items()) {
        std::string* slot = nullptr;
        for (const auto& [name, target] : slots)
            if (key == name) slot = target;
        // An unknown key is an error, so a misspelt name is reported instead of silently leaving a
        // page empty.
        if (!slot) return rc::Status::failure(file.string() + ": pages: unknown key \"" + key + "\"");
        if (!value.is_string())
            return rc::Status::failure(file.string() + ": pages." + key + ": expected a string");
        const std::string address = value.get<std::string>();
        // An empty string is accepted and means the page has no address.
        if (!address.empty() && !rc::Device::isAllowedUrl(address))
            return rc::Status::failure(file.string() + ": pages." + key + ": \"" + address +
                                       "\" is not an https:, http: or market: address");
        *slot = address;
    }
    return {};
}

// `what` only names the page in the error line; an empty address never reaches the device.
void ExternalPages::open(const std::string& address, const char* what) const {
    if (address.empty()) {
        rc::logError(std::string("no address set for the ") + what + " (" + kFileName + ", \"pages\")");
        return;
    }
    runtime_.device().openUrl(address);
}
