/// FileText: a whole file read into memory in one go, byte for byte (no line-end
/// or encoding changes).
///
/// `readWholeFile` asks the file for its size and reads that many bytes at once.
/// Streaming a file buffer into a string stream instead (`ss << in.rdbuf()`, or
/// an `istreambuf_iterator` range) goes through the stream a character at a
/// time in some standard libraries (the browser build's among them), which
/// made loading a level's scene several times slower there. A folder, or a
/// file that cannot be opened or read, gives a failure saying which (a folder
/// opens as a stream on Linux and tells an endless size); `out` is then left
/// empty.
/// Free function, no state; any thread.
#pragma once

#include "platform/core/Result.h"

#include <filesystem>
#include <string>

namespace rc {

Status readWholeFile(const std::filesystem::path& file, std::string& out);

} // namespace rc
