/*
 * Looks for a complete key pair, first through the environment function and then in a JSON
 * settings file, and returns empty keys when neither has one. Both keys come from the same source
 * and are not mixed. Sources are passed in, so a caller can replace the process environment and
 * the file path.
 */
#include "platform/analytics/AnalyticsKeys.h"

#include "platform/core/Log.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace rc::analytics {

KeySources KeySources::system() {
    KeySources s;
    s.environment = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (!value) return std::nullopt;
        // Copied at once, because the buffer behind `getenv` may change with later changes to the
        // environment. A variable set to nothing gives an empty string, which the lookup treats
        // like an unset one.
        return std::string(value);
    };
    s.settingsFile = defaultSettingsFile();
    return s;
}

std::filesystem::path KeySources::defaultSettingsFile() {
    // A relative value is skipped, not resolved: "conf" here falls through to the `HOME` path.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "roadcrew" / "analytics.json";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".config" / "roadcrew" / "analytics.json";
    return {};
}

namespace {

std::optional<GameAnalyticsKeys> fromFile(const std::filesystem::path& file) {
    std::error_code ec;
    // A missing file is normal and gives no warning; only one that exists but cannot be used is
    // reported.
    if (file.empty() || !std::filesystem::exists(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    // Parse without exceptions: a parser message could quote part of a key.
    auto j = nlohmann::json::parse(text.str(), nullptr, false);
    // A failed parse yields a discarded value, which is not an object, so `ga` stays null.
    const auto* ga = j.is_object() && j.contains("gameAnalytics") ? &j["gameAnalytics"] : nullptr;
    // The order matters: `ga` is tested before it is dereferenced, and `contains` comes before
    // `[]`, which must not be used with an absent key on a const value.
    if (!in || !ga || !ga->is_object() || !ga->contains("gameKey") || !ga->contains("secretKey") ||
        !(*ga)["gameKey"].is_string() || !(*ga)["secretKey"].is_string()) {
        logWarning("AnalyticsKeys: " + file.string() +
                   " is not a settings file with gameAnalytics.gameKey and gameAnalytics.secretKey texts");
        return std::nullopt;
    }
    return GameAnalyticsKeys{(*ga)["gameKey"].get<std::string>(), (*ga)["secretKey"].get<std::string>(),
                             "file"};
}

} // namespace

GameAnalyticsKeys loadGameAnalyticsKeys(const KeySources& sources) {
    if (sources.environment) {
        auto game = sources.environment(kGameKeyVariable);
        auto secret = sources.environment(kSecretKeyVariable);
        // With only one variable set, the environment is passed over entirely and the file must
        // supply both keys.
        if (game && secret && !game->empty() && !secret->empty())
            return GameAnalyticsKeys{*game, *secret, "environment"};
    }
    // Empty texts get through `fromFile`, so `present` rejects them here.
    if (auto keys = fromFile(sources.settingsFile); keys && keys->present()) return *keys;
    return {};
}

} // namespace rc::analytics
