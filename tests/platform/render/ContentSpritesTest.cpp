// Every Image sprite the game's content names must draw as what it says. The
// program gives the renderer no sprite folder, so a name that is not one of the
// built-in shapes falls back to a plain rounded rectangle (a missing backdrop
// once filled the whole menu that way). The scan reads every scene and piece.

#include "platform/render/SpriteLibrary.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Use {
    std::string file;
    std::string name;
};

void collect(const nlohmann::json& j, const std::string& file, std::vector<Use>& out) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "sprite" && it.value().is_string())
                out.push_back({file, it.value().get<std::string>()});
            else
                collect(it.value(), file, out);
        }
    } else if (j.is_array()) {
        for (const auto& e : j)
            collect(e, file, out);
    }
}

std::vector<Use> contentSprites() {
    std::vector<Use> uses;
    const std::filesystem::path root = std::filesystem::path(RC_SOURCE_DIR) / "content";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        std::ostringstream text;
        text << in.rdbuf();
        const auto doc = nlohmann::json::parse(text.str(), nullptr, false);
        const std::string file = std::filesystem::relative(entry.path(), root).string();
        EXPECT_FALSE(doc.is_discarded()) << file << " is not valid JSON";
        if (!doc.is_discarded()) collect(doc, file, uses);
    }
    return uses;
}

TEST(ContentSprites, EverySpriteTheContentNamesIsBuiltIn) {
    const auto uses = contentSprites();
    ASSERT_FALSE(uses.empty()) << "no sprite names found under " << RC_SOURCE_DIR << "/content";
    for (const Use& u : uses) {
        rc::Sprite s;
        EXPECT_TRUE(rc::SpriteLibrary::builtIn(u.name, s))
            << u.file << ": sprite \"" << u.name
            << "\" is not a built-in shape and the game ships no sprite pictures";
    }
}

TEST(ContentSprites, TheScanFindsSpritesTheLibraryDoesNotKnow) {
    // The scan itself: a picture name nested in a component is reported, built-in names pass.
    const auto doc = nlohmann::json::parse(R"({"objects": [{"components": [
        {"type": "Image", "fields": {"sprite": "pill"}},
        {"type": "Image", "fields": {"sprite": "menu_background"}}]}]})");
    std::vector<Use> uses;
    collect(doc, "fixture", uses);
    ASSERT_EQ(uses.size(), 2u);
    rc::Sprite s;
    EXPECT_TRUE(rc::SpriteLibrary::builtIn(uses[0].name, s));
    EXPECT_FALSE(rc::SpriteLibrary::builtIn(uses[1].name, s));
}

} // namespace
