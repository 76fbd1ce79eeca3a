/*
 * Keeps one parsed JSON document per key together with its exact source text, and parses again
 * only when the text differs.
 */
#include "platform/core/ParsedFiles.h"

#include "platform/core/FileText.h"
#include "platform/core/JsonText.h"

namespace rc {

Status readFileText(const std::filesystem::path& path, std::string& out) {
    return readWholeFile(path, out);
}

Status ParsedFiles::parse(const std::string& key, std::string&& text,
                          std::shared_ptr<const nlohmann::json>& out) {
    if (auto it = kept_.find(key); it != kept_.end()) {
        if (it->second.text == text) {
            out = it->second.doc;
            return {};
        }
        // The outdated entry goes before the new parse, so a text that fails to parse leaves
        // nothing under its key.
        kept_.erase(it);
    }
    auto doc = std::make_shared<nlohmann::json>();
    ++parses_;
    if (Status s = parseJsonText(text, *doc); !s) return s;
    Kept& k = kept_[key];
    k.text = std::move(text);
    k.doc = std::move(doc);
    out = k.doc;
    return {};
}

} // namespace rc
