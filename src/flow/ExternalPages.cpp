#include "flow/ExternalPages.h"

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
    if (rc::Status s = loadFile(dir / kFileName); !s) rc::logError("external pages: " + s.error);
}

ExternalPages& ExternalPages::of(rc::Runtime& runtime) {
    return runtime.service<ExternalPages>();
}

rc::Status ExternalPages::loadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return rc::Status::failure(file.string() + ": cannot open file");
    std::ostringstream text;
    text << in.rdbuf();
    const auto doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return rc::Status::failure(file.string() + ": not a JSON object");
    const auto section = doc.find("pages");
    if (section == doc.end() || !section->is_object())
        return rc::Status::failure(file.string() + ": expected \"pages\": { ... }");
    const std::vector<std::pair<const char*, std::string*>> slots = {{"storePage", &storePage},
                                                                     {"developerPage", &developerPage},
                                                                     {"otherGame1", &otherGame1},
                                                                     {"otherGame2", &otherGame2},
                                                                     {"privacyPolicy", &privacyPolicy}};
    for (const auto& [key, value] : section->items()) {
        std::string* slot = nullptr;
        for (const auto& [name, target] : slots)
            if (key == name) slot = target;
        if (!slot) return rc::Status::failure(file.string() + ": pages: unknown key \"" + key + "\"");
        if (!value.is_string())
            return rc::Status::failure(file.string() + ": pages." + key + ": expected a string");
        *slot = value.get<std::string>();
    }
    return {};
}

void ExternalPages::open(const std::string& address, const char* what) const {
    if (address.empty()) {
        rc::logError(std::string("no address set for the ") + what + " (" + kFileName + ", \"pages\")");
        return;
    }
    runtime_.device().openUrl(address);
}
