// Every level played with the keyboard: the level's autopilot plan, with each
// press, hold and click of a machine's on-screen control turned into the key
// that the control's key hint names in the content (the key table gives the
// key), played as a script from the main menu in the real program. The plan's
// closed-loop `steer` on the on-screen Left / Right becomes `steer-keys` on
// their keys (a player steers by eye). Menu and panel buttons (under
// "Canvas/") stay mouse clicks. The level must complete: no control a level
// needs lacks a key.

#include "support/RuntimeTestContext.h"

#include "ProcessRun.h"
#include "platform/render/KeyBindings.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using rc::test::readFile;

/// Control name -> key name, from the KeyHint components of the machine pieces.
void collectKeys(const nlohmann::json& node, const std::string& name,
                 std::map<std::string, std::string>& out) {
    if (node.is_array()) {
        for (const auto& child : node)
            collectKeys(child, name, out);
        return;
    }
    if (!node.is_object()) return;
    const std::string own =
        node.contains("name") && node["name"].is_string() ? node["name"].get<std::string>() : name;
    if (node.contains("components") && node["components"].is_array())
        for (const auto& c : node["components"])
            if (c.value("type", "") == "KeyHint" && c.contains("fields")) {
                const rc::KeyBinding* row = rc::KeyBindings::find(c["fields"].value("keyBinding", ""));
                if (row && !row->keys.empty()) out[own] = rc::KeyBindings::keyName(row->keys.front());
            }
    for (const auto& [key, value] : node.items())
        if (key != "components") collectKeys(value, own, out);
}

std::map<std::string, std::string> controlKeys() {
    std::map<std::string, std::string> keys;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(RC_SOURCE_DIR) + "/content/pieces/machines")) {
        auto doc = nlohmann::json::parse(readFile(entry.path()), nullptr, false);
        if (!doc.is_discarded()) collectKeys(doc, "", keys);
    }
    return keys;
}

struct KeyScript {
    std::string text;
    std::vector<std::string> unmapped; ///< controls the plan uses that have no key
};

/// The plan of `level` as a keyboard script that starts at the main menu.
KeyScript keyboardScript(int level, const std::map<std::string, std::string>& keys) {
    KeyScript script;
    const int page = level <= 5 ? 1 : 2;
    script.text =
        "await 10 Canvas/MainMenu/PlayButton\nafter 0.5 click Canvas/MainMenu/PlayButton\n"
        "await 5 Canvas/ModeSelection/Mode1Button\nafter 0.5 click Canvas/ModeSelection/Mode1Button\n"
        "await 5 Canvas/LevelSelection/Page1/Level1\n";
    if (page == 2) script.text += "after 0.5 click Canvas/LevelSelection/RightButton\n";
    script.text += "after 1.0 click Canvas/LevelSelection/Page" + std::to_string(page) + "/Level" +
                   std::to_string(level) + "\n";
    std::istringstream plan(
        readFile(std::string(RC_SOURCE_DIR) + "/content/autopilot/level" + std::to_string(level) + ".txt"));
    for (std::string line; std::getline(plan, line);) {
        std::istringstream words(line);
        std::string when, delay, command, target, seconds;
        words >> when >> delay >> command >> target >> seconds;
        if (when == "after" && command == "steer" && target != "off") {
            // steer MACHINE X Z LEFT RIGHT: `seconds` holds X
            std::string z, left, right;
            words >> z >> left >> right;
            const auto l = keys.find(left), r = keys.find(right);
            if (l == keys.end() || r == keys.end()) {
                script.unmapped.push_back(l == keys.end() ? left : right);
                continue;
            }
            script.text += "after " + delay + " steer-keys " + target + " " + seconds + " " + z + " " +
                           l->second + " " + r->second + "\n";
            continue;
        }
        const bool control = when == "after" && (command == "press" || command == "release" ||
                                                 command == "click" || command == "hold");
        if (!control || target.rfind("Canvas/", 0) == 0) {
            script.text += line + "\n";
            continue;
        }
        const auto key = keys.find(target);
        if (key == keys.end()) {
            script.unmapped.push_back(target);
            continue;
        }
        const std::string& k = key->second;
        if (command == "press" || command == "release") {
            script.text += "after " + delay + " key " + (command == "press" ? "down " : "up ") + k + "\n";
        } else {
            // A click is a short press; a hold lets go after its seconds.
            script.text += "after " + delay + " key down " + k + "\n";
            script.text +=
                "after " + (command == "hold" ? seconds : std::string("0.1")) + " key up " + k + "\n";
        }
    }
    script.text += "await 30 Canvas/LevelComplete\nafter 1 end\n";
    return script;
}

class KeyboardPlay : public testing::TestWithParam<int> {};

TEST_P(KeyboardPlay, TheLevelCompletesWithTheKeysOfItsControls) {
    const int level = GetParam();
    const KeyScript script = keyboardScript(level, controlKeys());
    EXPECT_TRUE(script.unmapped.empty()) << "no key for " << script.unmapped.front();
    EXPECT_NE(script.text.find(" key down "), std::string::npos) << "no key in the script";
    for (size_t at = script.text.find(" steer "); at != std::string::npos;
         at = script.text.find(" steer ", at + 1))
        EXPECT_EQ(script.text.compare(at, 11, " steer off\n"), 0) << "steering by on-screen controls";

    const auto dir = rc::test::RuntimeTestContext::makeTempDir("keys" + std::to_string(level));
    { std::ofstream(dir / "keys.txt") << script.text; }
    const std::string data = " --data-dir " + (dir / "data").string();
    ASSERT_EQ(rc::test::runCommand(std::string(ROADCREW_BIN) + " prefs set level=" + std::to_string(level) +
                                   " levelUnlock=10" + data + " >/dev/null 2>&1"),
              0);
    const int code = rc::test::runCommand(std::string(ROADCREW_BIN) + " --headless --script " +
                                          (dir / "keys.txt").string() + data + " >" +
                                          (dir / "out.txt").string() + " 2>&1");
    const std::string out = readFile(dir / "out.txt");
    EXPECT_EQ(code, 0);
    EXPECT_NE(out.find("level " + std::to_string(level) + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("level complete"), std::string::npos) << "level " << level << " did not complete:\n"
                                                             << out;
    EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, KeyboardPlay, testing::Range(1, 11),
                         [](const testing::TestParamInfo<int>& param) {
                             return "Level" + std::to_string(param.param);
                         });

} // namespace
