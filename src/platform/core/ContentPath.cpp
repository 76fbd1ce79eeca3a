/*
 * Joins a content name onto the content folder and hands back the result only when it still lies
 * beneath that folder. The text of the name is checked first, then both paths are resolved on disk
 * and compared. `out` is written only on success.
 */
#include "platform/core/ContentPath.h"

#include <algorithm>
#include <system_error>

namespace rc {

namespace fs = std::filesystem;

Status resolveContentPath(const fs::path& contentDir, const std::string& name, fs::path& out) {
    const auto refuse = [&](const std::string& why) {
        return Status::failure("\"" + name + "\" " + why + " (files stay inside the content folder)");
    };
    if (name.empty()) return Status::failure("an empty file name");
    const fs::path relative(name);
    if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory())
        return refuse("is an absolute path");
    for (const fs::path& part : relative)
        if (part == "..") return refuse("goes up with \"..\"");
    std::error_code ec;
    fs::path root = fs::weakly_canonical(contentDir, ec);
    if (ec) return Status::failure("content folder " + contentDir.string() + ": " + ec.message());
    // A trailing slash leaves an empty last component, which would never match in the comparison
    // below.
    if (root.filename().empty()) root = root.parent_path(); // "content/"
    const fs::path real = fs::weakly_canonical(root / relative, ec);
    if (ec) return Status::failure("\"" + name + "\": " + ec.message());
    // Comparing whole components keeps a sibling such as "content2" from passing as "content",
    // which a plain string prefix would allow.
    const auto [r, p] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    if (r != root.end()) return refuse("leads to " + real.string() + " through a link");
    out = real;
    return {};
}

} // namespace rc
