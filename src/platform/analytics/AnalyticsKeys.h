/// AnalyticsKeys: where the GameAnalytics game key and secret key come from.
///
/// Keys never live in the repository, the content or the code. They are read, in this
/// order, from:
/// 1. the environment: `RC_GA_GAME_KEY` and `RC_GA_SECRET_KEY`;
/// 2. a local settings file outside the repository, by default
///    `$XDG_CONFIG_HOME/roadcrew/analytics.json` (absolute `XDG_CONFIG_HOME` only), else
///    `$HOME/.config/roadcrew/analytics.json`, holding
///    `{ "gameAnalytics": { "gameKey": "...", "secretKey": "..." } }`.
/// The first source that has both keys wins. Nothing here logs or returns key text except
/// through `GameAnalyticsKeys` itself; problems are reported without the keys.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace rc::analytics {

struct GameAnalyticsKeys {
    std::string gameKey;
    std::string secretKey;
    /// Where they came from: "environment", "file", "configured" or "" when none.
    std::string source;
    bool present() const { return !gameKey.empty() && !secretKey.empty(); }
};

struct KeySources {
    /// Reads an environment variable (nullopt: unset).
    std::function<std::optional<std::string>(const char* name)> environment;
    /// The local settings file (may not exist).
    std::filesystem::path settingsFile;

    /// The process environment and the default settings file.
    static KeySources system();
    /// The default settings file (empty when neither variable is usable).
    static std::filesystem::path defaultSettingsFile();
};

inline constexpr const char* kGameKeyVariable = "RC_GA_GAME_KEY";
inline constexpr const char* kSecretKeyVariable = "RC_GA_SECRET_KEY";

/// Looks the keys up. A settings file that exists but cannot be read is reported in the
/// log (its path only).
GameAnalyticsKeys loadGameAnalyticsKeys(const KeySources& sources);

} // namespace rc::analytics
