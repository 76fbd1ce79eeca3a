#include "platform/core/FileText.h"

#include <fstream>
#include <system_error>

namespace rc {

Status readWholeFile(const std::filesystem::path& file, std::string& out) {
    out.clear();
    std::error_code ec;
    // A folder opens as a stream on some systems and reports an endless size.
    if (std::filesystem::is_directory(file, ec)) return Status::failure("is a folder, not a file");
    std::ifstream in(file, std::ios::binary);
    if (!in) return Status::failure("cannot open file");
    constexpr size_t kChunk = size_t(1) << 16;
    std::string text;
    // The size is only a hint for one allocation: the file is read to its end
    // whatever it says (a device has none, a file may grow).
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (!ec && size < (std::uintmax_t(1) << 30)) text.reserve(size_t(size) + kChunk);
    for (;;) {
        const size_t have = text.size();
        text.resize(have + kChunk);
        in.read(text.data() + have, std::streamsize(kChunk));
        text.resize(have + size_t(in.gcount()));
        if (!in) break;
    }
    if (in.bad()) return Status::failure("cannot read the file");
    out = std::move(text);
    return {};
}

} // namespace rc
