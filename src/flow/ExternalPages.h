// ExternalPages: the addresses of the pages the menus open (this game's store
// page, the developer page, two other games, the privacy policy). They are build
// settings, read once per run from the "pages" section of
// <content>/build_settings.json:
//
//   { "pages": { "storePage": "market://...", "developerPage": "market://...",
//                "otherGame1": "market://...", "otherGame2": "market://...",
//                "privacyPolicy": "https://..." } }
//
// Only https:, http: and market: addresses are taken. A missing file leaves every
// address empty (a warning, once); a broken one (syntax, unknown key, another
// kind of address) is an error, in `status()`, and the program stops at start
// on it. Opening an empty address logs an error and does nothing. One per
// runtime: `of(runtime)`.
#pragma once

#include "platform/core/Result.h"

#include <filesystem>
#include <string>

namespace rc {
class Runtime;
}

class ExternalPages {
  public:
    static constexpr const char* kFileName = "build_settings.json";

    explicit ExternalPages(rc::Runtime& runtime);
    /// The pages of this run (read from the content folder on first use).
    static ExternalPages& of(rc::Runtime& runtime);

    std::string storePage;
    std::string developerPage;
    std::string otherGame1;
    std::string otherGame2;
    std::string privacyPolicy;

    /// Reads the "pages" section of a build settings file; unknown keys are refused.
    rc::Status loadFile(const std::filesystem::path& file);
    /// How the content's file read (a missing file is not a failure).
    const rc::Status& status() const { return status_; }
    /// Hands `address` to the device; `what` names the page in the error of an empty address.
    void open(const std::string& address, const char* what) const;

  private:
    rc::Runtime& runtime_;
    rc::Status status_;
};
