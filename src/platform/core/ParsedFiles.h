/// ParsedFiles: the parsed JSON of content files, kept from one scene load to the next.
///
/// A scene and the pieces it includes are read at every load, but parsed again only when
/// their bytes changed: the loader reads the file each time and hands the text to `parse`,
/// which compares it with the text of the kept parse. So an edited file (of any size, at
/// any time stamp) is parsed anew at the next load, an unchanged one is not, and a file
/// that does not parse reports its error at every load and keeps nothing.
///
/// Ownership: the scene manager owns one for its runtime's life; a loader borrows it
/// for one load. A document handed out stays valid while its holder keeps the pointer,
/// also when the file changes meanwhile. Keys are the loader's paths resolved under the
/// content folder. Main thread only.
#pragma once

#include "platform/core/Result.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace rc {

class ParsedFiles {
  public:
    /// The parsed document of `text`, just read from the file `key`: the kept one when the
    /// text is the same as at its parse.
    Status parse(const std::string& key, std::string&& text, std::shared_ptr<const nlohmann::json>& out);
    /// Forgets every kept document.
    void clear() { kept_.clear(); }
    size_t size() const { return kept_.size(); }
    /// How many times a text was parsed (first reads and changed files).
    size_t parses() const { return parses_; }

  private:
    struct Kept {
        std::string text;
        std::shared_ptr<const nlohmann::json> doc;
    };
    std::map<std::string, Kept> kept_;
    size_t parses_ = 0;
};

/// Reads a whole file into `out` (readWholeFile, platform/core/FileText.h).
Status readFileText(const std::filesystem::path& path, std::string& out);

} // namespace rc
