#include "platform/core/ParsedFiles.h"

#include "platform/core/JsonText.h"

#include <fstream>

namespace rc {

Status readFileText(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Status::failure("cannot open file");
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0) return Status::failure("cannot read file");
    out.resize(size_t(size));
    if (size > 0 && !in.read(out.data(), size)) return Status::failure("cannot read file");
    return {};
}

Status ParsedFiles::parse(const std::string& key, std::string&& text,
                          std::shared_ptr<const nlohmann::json>& out) {
    if (auto it = kept_.find(key); it != kept_.end()) {
        if (it->second.text == text) {
            out = it->second.doc;
            return {};
        }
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
