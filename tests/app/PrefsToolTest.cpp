// roadcrew prefs: the saved progress set and shown through the game's store;
// unknown keys and values of the wrong type or range are refused, writing nothing.
#include "app/PrefsTool.h"

#include "flow/Preferences.h"
#include "platform/ads/SandboxAdNetwork.h"
#include "platform/core/PreferenceStore.h"
#include "platform/render/UiScaleSetting.h"

#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>

namespace {

/// A temporary file to print into, read back as text.
struct Captured {
    // A file from tmpfile() is deleted by the system once it is closed, so the destructor needs no
    // path to clean up.
    std::FILE* file = std::tmpfile();
    ~Captured() { std::fclose(file); }
    // Returns what has been printed since the file was opened. The flush and the rewind are both
    // needed: C requires one of them between writing and reading the same stream, and reading has
    // to start from the beginning.
    std::string text() {
        std::fflush(file);
        std::rewind(file);
        std::string out;
        // The character is held in an int because EOF lies outside the range of fgetc's byte
        // values; a char could mistake a real byte for the end.
        for (int c; (c = std::fgetc(file)) != EOF;)
            out += char(c);
        return out;
    }
};

// The test framework builds a new fixture for each test, so a test starts from its own folder and
// cannot see what another one stored.
struct PrefsToolRun : ::testing::Test {
    std::filesystem::path dir = rc::test::RuntimeTestContext::makeTempDir("prefs");
    ~PrefsToolRun() override { std::filesystem::remove_all(dir); }
    /// Runs `prefs ARGS --data-dir DIR`; the exit code, with what it printed in `out` and `err`.
    int run(std::vector<std::string> args, std::string& out, std::string& err) {
        // The folder goes after the test's own arguments, so the tool still sees the command
        // first. For the empty row the arguments are just --data-dir and the folder.
        args.push_back("--data-dir");
        args.push_back(dir.string());
        Captured o, e;
        const int code = rc::app::PrefsTool::run(args, o.file, e.file);
        out = o.text();
        err = e.text();
        return code;
    }
};

} // namespace

TEST_F(PrefsToolRun, BadCommandsAndValuesAreRefusedAndWriteNothing) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Where the text is not a usable number the reason quotes it; where a number was read but lies
    // outside the limits it appears without quotes. The row with "level=4" and "Controller=7" has
    // a good pair before a bad one: since no file may appear, the tool has to check the whole
    // command before it stores the first value.
    const std::vector<Case> cases = {
        {{}, "show, set or reset?"},
        {{"list"}, "unknown command \"list\""},
        {{"set"}, "set needs KEY=VALUE"},
        {{"set", "level"}, "\"level\" is not KEY=VALUE"},
        {{"set", "=3"}, "\"=3\" is not KEY=VALUE"},
        {{"set", "lvl=3"}, "unknown key \"lvl\" (known keys: level, levelUnlock,"},
        {{"set", "level=three"}, "level takes a whole number (1 to 10), not \"three\""},
        {{"set", "level=3.5"}, "level takes a whole number (1 to 10), not \"3.5\""},
        {{"set", "level=11"}, "level takes a whole number from 1 to 10, not 11"},
        {{"set", "level=0"}, "level takes a whole number from 1 to 10, not 0"},
        {{"set", "score=99999999999"}, "score takes a whole number"},
        {{"set", "bgMusic=loud"}, "bgMusic takes a number (0 to 1), not \"loud\""},
        {{"set", "bgMusic=nan"}, "bgMusic takes a number (0 to 1), not \"nan\""},
        {{"set", "bgMusic=2"}, "bgMusic takes a number from 0 to 1, not 2"},
        {{"set", "level=4", "Controller=7"}, "Controller takes a whole number from 0 to 2, not 7"},
        {{"show", "extra"}, "unexpected \"extra\""},
    };
    // The rows share one folder, so a row that did write the file would make the rows after it
    // fail as well. The first failure is the one to look at.
    for (const Case& c : cases) {
        std::string out, err;
        EXPECT_EQ(run(c.args, out, err), 2) << c.error;
        EXPECT_NE(err.find(c.error), std::string::npos) << "gave: " << err;
        EXPECT_FALSE(std::filesystem::exists(dir / "prefs.json")) << c.error << ": nothing is written";
    }
    // These two calls bypass the fixture's run(), which would add a second --data-dir. Both output
    // streams go to one file, so the message is found whichever stream the tool uses.
    Captured quiet;
    EXPECT_EQ(rc::app::PrefsTool::run({"show", "--data-dir", ""}, quiet.file, quiet.file), 2);
    std::ofstream(dir / "file") << "x";
    EXPECT_EQ(
        rc::app::PrefsTool::run({"show", "--data-dir", (dir / "file").string()}, quiet.file, quiet.file), 2);
    // The captured text holds the output of both calls, but only the second, where a plain file
    // stands in the folder's place, is searched for here.
    EXPECT_NE(quiet.text().find("is not a folder"), std::string::npos);
}

// The steps build on each other: two writes leave a current file and an older copy, the damage
// forces a fall back to the copy, and the reset must then clear what was recovered.
TEST_F(PrefsToolRun, SetValuesAreWhatTheGameLoadsAndSurviveADamagedFile) {
    std::string out, err;
    ASSERT_EQ(run({"set", "level=4", "levelUnlock=4", "bgMusic=0.25"}, out, err), 0) << err;
    {
        // The inner block ends the life of this store before the tool opens the same folder again.
        rc::PreferenceStore store(dir); // the game's store and the game's Preferences read them
        Preferences prefs(store);
        EXPECT_EQ(prefs.Level(), 4);
        EXPECT_EQ(prefs.LevelUnlock(), 4);
        // 0.25 has an exact binary form, so the trip through the file can be compared with plain
        // equality.
        EXPECT_EQ(store.getFloat(PrefKeys::kBgMusic), 0.25f);
    }
    ASSERT_EQ(run({"set", "level=5"}, out, err), 0) << err;
    // A damaged current file: the store reports it and the last good copy (level 4) is used.
    std::ofstream(dir / "prefs.json", std::ios::app) << "tampered";
    // Damage is not a failure for show: it still returns 0 and prints what could be recovered.
    ASSERT_EQ(run({"show"}, out, err), 0);
    EXPECT_NE(out.find("  level = 4\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  levelUnlock = 4\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  score = 0 (not stored: the default)\n"), std::string::npos) << out;
    ASSERT_EQ(run({"reset"}, out, err), 0) << err;
    ASSERT_EQ(run({"show"}, out, err), 0);
    // The older copy held level 4, so seeing the default of 1 here also shows that a reset does
    // not let that copy come back.
    EXPECT_NE(out.find("  level = 1 (not stored: the default)\n"), std::string::npos) << out;
}

TEST(PrefKeys, TheKeysThePlatformNamesItselfAreThoseOfTheTable) {
    // The platform code spells these keys itself instead of using the table, so a rename on one
    // side alone would split a setting into two stored values.
    EXPECT_EQ(rc::UiScaleSetting().storeKey, PrefKeys::kUiScale);
    EXPECT_STREQ(rc::ads::SandboxAdNetwork::kConsentStatusKey, PrefKeys::kAdsConsentStatus);
    std::set<std::string> keys;
    for (const auto& e : PrefKeys::kTable) {
        // insert() reports false in its second member when the key is already in the set, which is
        // how a repeated key shows up.
        EXPECT_TRUE(keys.insert(e.key).second) << e.key << " twice";
        // Together the two checks keep a default inside its own limits, as for level with 1 <= 1
        // <= 10. Otherwise a default could be a value that the set command refuses.
        EXPECT_LE(e.min, e.defaultValue) << e.key;
        EXPECT_LE(e.defaultValue, e.max) << e.key;
    }
}
