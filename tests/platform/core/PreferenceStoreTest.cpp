/*
 * Exercises a key-value store that saves to prefs.json and keeps the last good state in
 * prefs.json.bak. Many tests save through one store, change the files on disk, then open a second
 * store on the same folder to see which state it loads and what it logs. The fixture supplies a
 * folder for each test and collects the log lines for checking. The last test forks a writer that
 * saves without pause and kills it at random moments, to show that a reader finds one whole state.
 */
#include "platform/core/PreferenceStore.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string. Binary mode keeps the bytes unchanged for
// comparison.
std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncation leaves no tail of a longer old file, and the stream closes on return, so a store
// opened next sees the whole text.
void writeText(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

// Replaces the one occurrence of `from` in `text` (fails the test when it is not exactly one).
std::string replaceOnce(const std::string& text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // If the first search found nothing, `at + 1` wraps to 0 and this one finds nothing either, so
    // just the check above fails. EXPECT is needed here because ASSERT works only in functions
    // that return void.
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from;
    if (at == std::string::npos) return text;
    return text.substr(0, at) + to + text.substr(at + from.size());
}

// Gives a test its own folder and log capture. Stores are opened by the tests themselves, often
// several in turn on folder_, since reopening is how they look at what reached the disk.
class PreferenceStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep parallel runs apart. The folder is removed but not
        // created, so a store's first save has to make it.
        folder_ =
            fs::temp_directory_path() / ("rc-prefs-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::error_code ec;
        fs::remove_all(folder_, ec);
        // The text arrives as a view and is copied, so the line outlives the call.
        log_.addSink([this](rc::LogLevel level, std::string_view text) {
            lines_.push_back({level, std::string(text)});
        });
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    fs::path file() const { return folder_ / "prefs.json"; }
    fs::path backup() const { return folder_ / "prefs.json.bak"; }

    // Lines at `level` whose text contains `needle`.
    int linesWith(rc::LogLevel level, const std::string& needle = "") const {
        int count = 0;
        for (const auto& [lineLevel, text] : lines_)
            count += lineLevel == level && text.find(needle) != std::string::npos;
        return count;
    }

    // Two saves: the last good copy holds coins=111, the current file coins=222.
    void saveTwoGenerations() {
        // Both values change between the saves, so a load that mixed the two states would show. A
        // failed ASSERT in here leaves only this helper; the calling test carries on.
        rc::PreferenceStore store(folder_);
        store.setInt("coins", 111);
        store.setString("name", "first");
        ASSERT_TRUE(store.save());
        store.setInt("coins", 222);
        store.setString("name", "second");
        ASSERT_TRUE(store.save());
    }

    rc::Log log_;
    // Tests clear this after their preparation, so that the counts cover just the step being
    // checked.
    std::vector<std::pair<rc::LogLevel, std::string>> lines_;
    fs::path folder_;
};

TEST_F(PreferenceStoreTest, MissingKeysAndOtherTypesReadTheDefault) {
    rc::PreferenceStore store;
    store.setInt("int", 7);
    store.setFloat("float", 2.5f);
    store.setString("string", "text");

    const std::vector<std::string> keys = {"int", "float", "string", "missing"};
    // Reads each key through all three getters. A value of another type counts as absent and is
    // not converted: getFloat("int") gives -0.5, not 7.
    for (const auto& key : keys) {
        SCOPED_TRACE(key);
        EXPECT_EQ(store.hasKey(key), key != "missing");
        EXPECT_EQ(store.getInt(key, -5), key == "int" ? 7 : -5);
        EXPECT_EQ(store.getFloat(key, -0.5f), key == "float" ? 2.5f : -0.5f);
        EXPECT_EQ(store.getString(key, "none"), key == "string" ? "text" : "none");
    }
    EXPECT_EQ(store.getInt("missing"), 0);
    EXPECT_EQ(store.getFloat("missing"), 0.0f);
    EXPECT_EQ(store.getString("missing"), "");

    // Setting a key again may change its type. The string replaces the integer, so getInt falls
    // back to -5.
    store.setString("int", "now text");
    EXPECT_EQ(store.getInt("int", -5), -5);
    EXPECT_EQ(store.getString("int"), "now text");
    store.deleteKey("int");
    EXPECT_FALSE(store.hasKey("int"));
    EXPECT_EQ(store.getString("int", "gone"), "gone");
}

TEST_F(PreferenceStoreTest, ValuesSurviveARestartBitForBit) {
    const std::vector<int32_t> ints = {0, 1, -1, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()};
    // Values that a conversion to text easily loses: negative zero, denormals, the limits,
    // infinities and NaN. The last entry is a NaN whose bits differ from quiet_NaN().
    const std::vector<float> floats = {0.0f,
                                       -0.0f,
                                       0.1f,
                                       -123456.789f,
                                       1.0f / 3.0f,
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::min(),
                                       std::numeric_limits<float>::max(),
                                       std::numeric_limits<float>::lowest(),
                                       std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::quiet_NaN(),
                                       std::bit_cast<float>(0x7fa00001u)};
    // The explicit length of 10 (3 + 1 + 6) keeps the part after the NUL, where a plain C string
    // would end.
    const std::vector<std::string> strings = {"", "plain", "quote \" backslash \\ newline \n tab \t",
                                              "h\xc3\xa9llo \xe2\x82\xac \xf0\x9f\x9a\x97",
                                              std::string("nul\0inside", 10)};
    {
        rc::PreferenceStore store(folder_);
        for (size_t i = 0; i < ints.size(); ++i)
            store.setInt("i" + std::to_string(i), ints[i]);
        for (size_t i = 0; i < floats.size(); ++i)
            store.setFloat("f" + std::to_string(i), floats[i]);
        for (size_t i = 0; i < strings.size(); ++i)
            store.setString("s" + std::to_string(i), strings[i]);
        store.setInt("", 42);
        // Changes mark the store dirty, and a successful save clears the mark. A freshly loaded
        // store starts unmarked, as checked below.
        EXPECT_TRUE(store.dirty());
        ASSERT_TRUE(store.save());
        EXPECT_FALSE(store.dirty());
    }
    rc::PreferenceStore store(folder_);
    EXPECT_FALSE(store.dirty());
    EXPECT_EQ(store.values().size(), ints.size() + floats.size() + strings.size() + 1);
    for (size_t i = 0; i < ints.size(); ++i)
        EXPECT_EQ(store.getInt("i" + std::to_string(i), 99), ints[i]);
    for (size_t i = 0; i < floats.size(); ++i) {
        EXPECT_TRUE(store.hasKey("f" + std::to_string(i)));
        // Compared as bits because a NaN is not equal even to itself, while -0.0f equals 0.0f: a
        // float comparison would fail on the first and miss a lost sign on the second.
        EXPECT_EQ(std::bit_cast<uint32_t>(store.getFloat("f" + std::to_string(i), 99.0f)),
                  std::bit_cast<uint32_t>(floats[i]))
            << "float " << i;
    }
    for (size_t i = 0; i < strings.size(); ++i)
        EXPECT_EQ(store.getString("s" + std::to_string(i), "?"), strings[i]);
    EXPECT_EQ(store.getInt(""), 42);
    EXPECT_EQ(linesWith(rc::LogLevel::Warning) + linesWith(rc::LogLevel::Error), 0);
}

TEST_F(PreferenceStoreTest, DeletesPersist) {
    {
        // Three stores open the same folder one after another, and each is gone before the next,
        // so only what was saved carries over.
        rc::PreferenceStore store(folder_);
        store.setInt("a", 1);
        store.setInt("b", 2);
        store.setString("c", "three");
        ASSERT_TRUE(store.save());
        store.deleteKey("b");
        ASSERT_TRUE(store.save());
    }
    {
        rc::PreferenceStore store(folder_);
        EXPECT_EQ(store.getInt("a"), 1);
        EXPECT_FALSE(store.hasKey("b"));
        EXPECT_EQ(store.getString("c"), "three");
        store.deleteAll();
        EXPECT_TRUE(store.values().empty());
        ASSERT_TRUE(store.save());
    }
    rc::PreferenceStore store(folder_);
    EXPECT_TRUE(store.values().empty());
    EXPECT_EQ(store.getInt("a", -1), -1);
    EXPECT_EQ(store.getString("c", "default"), "default");
}

TEST_F(PreferenceStoreTest, TheDestructorDoesNotPersist) {
    {
        rc::PreferenceStore store(folder_);
        store.setInt("a", 1);
    }
    // Only save() writes. Leaving the scope drops the unsaved value and does not even create the
    // file.
    EXPECT_FALSE(fs::exists(file()));
    rc::PreferenceStore store(folder_);
    EXPECT_FALSE(store.hasKey("a"));
}

TEST_F(PreferenceStoreTest, DamagedFileFallsBackToTheLastGoodCopy) {
    // `damage` turns the text of the intact current file into the damaged text that replaces it.
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> damage;
    };
    // The four "altered" cases are still well-formed JSON, so parsing alone can't catch them.
    // Their search texts must occur exactly once in the saved file, so adding keys to
    // saveTwoGenerations can break replaceOnce here.
    const std::vector<Case> cases = {
        {"cut in half", [](const std::string& text) { return text.substr(0, text.size() / 2); }},
        {"empty", [](const std::string&) { return std::string(); }},
        {"integer altered", [](const std::string& text) { return replaceOnce(text, "222", "223"); }},
        {"string altered", [](const std::string& text) { return replaceOnce(text, "second", "seconD"); }},
        {"value type altered",
         [](const std::string& text) { return replaceOnce(text, "\"int\"", "\"float\""); }},
        {"sequence altered",
         [](const std::string& text) { return replaceOnce(text, "\"sequence\": 2", "\"sequence\": 3"); }},
        {"valid JSON, wrong shape", [](const std::string&) { return std::string("[1, 2, 3]"); }},
        {"garbage", [](const std::string&) { return std::string("\x01\xff\xfe{{{ not json \x80"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        // Starting from an empty folder keeps the cases independent and gives the second save
        // sequence number 2, which the "sequence altered" case searches for.
        fs::remove_all(folder_, ec);
        saveTwoGenerations();
        // Only the current file is damaged, after both saves, so the backup still holds 111.
        writeText(file(), c.damage(readText(file())));
        lines_.clear();

        rc::PreferenceStore store(folder_);
        EXPECT_EQ(store.getInt("coins"), 111);
        EXPECT_EQ(store.getString("name"), "first");
        // Falling back costs one warning that names the file. It is no error, because a good state
        // was found.
        EXPECT_EQ(linesWith(rc::LogLevel::Warning, file().string() + " is damaged"), 1);
        EXPECT_EQ(linesWith(rc::LogLevel::Error), 0);
    }
}

TEST_F(PreferenceStoreTest, BothCopiesDamagedStartsEmptyWithAnError) {
    saveTwoGenerations();
    writeText(file(), "{\"cut");
    // Changing 111 to 112 leaves valid JSON, so this copy can be refused only because its content
    // no longer matches its checksum.
    writeText(backup(), replaceOnce(readText(backup()), "111", "112"));
    {
        rc::PreferenceStore store(folder_);
        EXPECT_TRUE(store.values().empty());
        // The first bad copy is a warning, as the other may still serve. The second is an error,
        // because nothing is left to load.
        EXPECT_EQ(linesWith(rc::LogLevel::Warning, file().string()), 1);
        EXPECT_EQ(linesWith(rc::LogLevel::Error, backup().string()), 1);
    }
    lines_.clear();
    // A backup that is missing instead of damaged ends the same way: the damaged main file has
    // nothing to fall back on.
    fs::remove(backup());
    rc::PreferenceStore store(folder_);
    EXPECT_TRUE(store.values().empty());
    EXPECT_EQ(linesWith(rc::LogLevel::Error, "starting with empty preferences"), 1);
}

TEST_F(PreferenceStoreTest, BothCopiesDamagedAreListedAndTheMainFileIsKeptAsideBeforeTheNextSave) {
    // The file kept aside in round 0 is still there in round 1, so the store has to pick the next
    // free name. The round number in the damaged text shows which file was kept where.
    for (int round = 0; round < 2; ++round) {
        saveTwoGenerations();
        const std::string damaged = "{\"cut" + std::to_string(round);
        writeText(file(), damaged);
        writeText(backup(), replaceOnce(readText(backup()), "111", "112"));
        rc::PreferenceStore store(folder_);
        // Damage is listed in the order the copies are tried, the main file before the backup.
        ASSERT_EQ(store.damage().size(), 2u);
        EXPECT_EQ(store.damage()[0].file, file().string());
        EXPECT_EQ(store.damage()[0].problem, "not valid JSON");
        EXPECT_EQ(store.damage()[1].file, backup().string());
        EXPECT_EQ(store.damage()[1].problem, "checksum mismatch");
        store.setInt("coins", 5);
        ASSERT_TRUE(store.save());
        const fs::path aside = folder_ / (round == 0 ? "prefs.json.damaged" : "prefs.json.damaged.1");
        EXPECT_EQ(readText(aside), damaged);
        // A new store reads the disk again, which shows that the save replaced the damaged state
        // with one that loads.
        EXPECT_EQ(rc::PreferenceStore(folder_).getInt("coins"), 5);
        EXPECT_EQ(linesWith(rc::LogLevel::Warning, "Kept the damaged preference file as " + aside.string()),
                  1);
        lines_.clear();
        // Without these two files the next saveTwoGenerations starts from an empty state; the
        // files kept aside remain.
        fs::remove(file());
        fs::remove(backup());
    }
    // One damaged copy with a good other is only listed: the good copy carries the state.
    saveTwoGenerations();
    writeText(file(), "garbage");
    rc::PreferenceStore store(folder_);
    EXPECT_EQ(store.damage().size(), 1u);
    ASSERT_TRUE(store.save());
    // Rounds 0 and 1 took the names ending in .damaged and .damaged.1, so a third kept file would
    // appear under this one.
    EXPECT_FALSE(fs::exists(folder_ / "prefs.json.damaged.2"));
}

// Every cut and every flipped bit of the current file (RC_STORE_CUT_STRIDE=1,
// scripts/store-reliability; tests take every 13th byte) loads either the new
// state whole or, with a warning, the last good copy: never anything between.
TEST_F(PreferenceStoreTest, EveryCutOrFlippedByteLoadsTheNewStateOrTheLastGoodCopy) {
    const char* strideText = std::getenv("RC_STORE_CUT_STRIDE");
    // The lower limit matters: atoi gives 0 for text that is not a number, and a stride of 0 would
    // never end the loop below.
    const size_t stride = strideText ? std::max(1, std::atoi(strideText)) : 13;
    saveTwoGenerations();
    const std::string good = readText(file());
    int tried = 0, damaging = 0, detected = 0;
    // Pass 0 cuts the file down to its first `at` bytes, starting with none at all; pass 1 keeps
    // the length and flips one bit.
    for (int flip = 0; flip < 2; ++flip) {
        for (size_t at = 0; at < good.size(); at += stride) {
            std::string damaged = good.substr(0, at);
            if (flip) {
                damaged = good;
                // Flipping the lowest bit often leaves readable text: '2' (0x32) becomes '3'
                // (0x33), so 222 could turn into a believable 322.
                damaged[at] = char(damaged[at] ^ 0x01);
            }
            // Only the main file is rewritten and no store in this loop saves, so the backup holds
            // the first state for each try.
            writeText(file(), damaged);
            lines_.clear();
            rc::PreferenceStore store(folder_);
            const bool isNew = store.getInt("coins") == 222 && store.getString("name") == "second";
            const bool isOld = store.getInt("coins") == 111 && store.getString("name") == "first";
            const bool warned = linesWith(rc::LogLevel::Warning, " is damaged") == 1;
            // Exactly one must hold. A mixture, such as coins 222 with the name "first", makes
            // both false and fails here.
            EXPECT_TRUE(isNew != isOld) << (flip ? "flip" : "cut") << " at byte " << at;
            // The warning must come with the old state and only then. A change that does no harm
            // to the content may still load the new state, but silently.
            EXPECT_EQ(warned, isOld) << (flip ? "flip" : "cut") << " at byte " << at;
            ++tried;
            damaging += !isNew;
            // Equals `damaging` when the checks above pass, so a difference between the printed
            // numbers means that some damage was not recovered.
            detected += !isNew && warned && isOld;
        }
    }
    std::printf(
        "store cuts and flips: %d tried (every %zu bytes of %zu), %d damaging, %d detected and recovered\n",
        tried, stride, good.size(), damaging, detected);
    writeText(file(), good);
}

TEST_F(PreferenceStoreTest, AMissingFileUsesTheLastGoodCopyQuietly) {
    // What a crash between the two renames of a save leaves behind.
    saveTwoGenerations();
    // The .tmp file now holds the complete newer state, but loading does not look at it: the
    // result is 111 from the backup. A missing file is not damage, so nothing is logged.
    fs::rename(file(), folder_ / "prefs.json.tmp");
    rc::PreferenceStore store(folder_);
    EXPECT_EQ(store.getInt("coins"), 111);
    EXPECT_EQ(linesWith(rc::LogLevel::Warning) + linesWith(rc::LogLevel::Error), 0);
}

TEST_F(PreferenceStoreTest, SavesAfterAFallbackKeepTheLastGoodCopy) {
    saveTwoGenerations();
    writeText(file(), "garbage");
    {
        rc::PreferenceStore store(folder_);
        ASSERT_EQ(store.getInt("coins"), 111);
        store.setInt("coins", 333);
        // A save normally turns the current file into the backup. Here that file is garbage, so
        // the backup with 111 has to stay as it is.
        ASSERT_TRUE(store.save());
    }
    // The damaged file was replaced, not kept as the last good copy.
    fs::remove(file());
    // With the main file gone, only the backup can supply a value: 111, neither the garbage nor
    // the new 333.
    rc::PreferenceStore store(folder_);
    EXPECT_EQ(store.getInt("coins"), 111);
}

TEST_F(PreferenceStoreTest, FailedSavesReportAndLoseNothing) {
    saveTwoGenerations();
    // A folder with something in it occupies the temporary file's path, so the save can neither
    // open that path as a file nor simply remove it.
    const fs::path obstruction = folder_ / "prefs.json.tmp" / "inside";
    fs::create_directories(obstruction);
    {
        rc::PreferenceStore store(folder_);
        store.setInt("coins", 444);
        lines_.clear();
        EXPECT_FALSE(store.save());
        // The second attempt shows that a failure leaves the changes pending; a store that had
        // cleared its dirty mark could wrongly report success here.
        EXPECT_FALSE(store.save());
        EXPECT_TRUE(store.dirty());
        EXPECT_EQ(store.getInt("coins"), 444);
        EXPECT_EQ(linesWith(rc::LogLevel::Error, "prefs.json.tmp"), 2);
    }
    {
        rc::PreferenceStore store(folder_);
        // The 444 lived only in the first store's memory. On disk the failed saves left 222 in
        // place.
        EXPECT_EQ(store.getInt("coins"), 222);
        fs::remove_all(obstruction.parent_path());
        store.setInt("coins", 555);
        EXPECT_TRUE(store.save());
    }
    {
        rc::PreferenceStore store(folder_);
        EXPECT_EQ(store.getInt("coins"), 555);
    }
    fs::remove(file());
    rc::PreferenceStore store(folder_);
    // The save of 555 made the 222 file the backup. Had the failed saves moved files around,
    // another value would turn up here.
    EXPECT_EQ(store.getInt("coins"), 222);
}

TEST_F(PreferenceStoreTest, AFolderThatCannotBeMadeFailsSafely) {
    fs::create_directories(folder_);
    writeText(folder_ / "file", "x");
    // "file" is a regular file, so no folder can be created beneath it.
    rc::PreferenceStore store(folder_ / "file" / "prefs");
    store.setInt("a", 1);
    EXPECT_FALSE(store.save());
    EXPECT_EQ(store.getInt("a"), 1);
    EXPECT_GE(linesWith(rc::LogLevel::Error), 2);
}

TEST_F(PreferenceStoreTest, TextThatIsNotUtf8IsRefused) {
    rc::PreferenceStore store;
    // Three kinds of broken UTF-8: a byte that never occurs in it, an encoded surrogate, and a
    // lead byte without its continuation. Keys are checked like values, and a refused set stores
    // nothing and logs one error.
    store.setString("name", "bad \xff byte");
    store.setString("surrogate", "\xed\xa0\x80");
    store.setInt("bad key \xc3", 1);
    EXPECT_TRUE(store.values().empty());
    EXPECT_EQ(linesWith(rc::LogLevel::Error, "UTF-8"), 3);
}

TEST_F(PreferenceStoreTest, TheObserverSeesEveryChangeAndPersist) {
    rc::PreferenceStore store(folder_);
    std::vector<std::string> seen;
    store.setObserver([&seen](std::string_view what, std::string_view key) {
        seen.push_back(std::string(what) + ":" + std::string(key));
    });
    store.setInt("a", 1);
    store.setFloat("b", 1.5f);
    store.setString("c", "x");
    store.deleteKey("a");
    EXPECT_TRUE(store.save());
    store.deleteAll();
    // Events are listed in call order. Saving and deleteAll concern the whole store, so their
    // entries end at the colon with no key.
    const std::vector<std::string> expected = {"set:a",    "set:b",    "set:c",
                                               "delete:a", "persist:", "deleteAll:"};
    EXPECT_EQ(seen, expected);
}

TEST_F(PreferenceStoreTest, AMemoryStoreKeepsValuesAndSavesNothing) {
    rc::PreferenceStore store;
    int persists = 0;
    store.setObserver(
        [&persists](std::string_view what, std::string_view) { persists += what == "persist"; });
    store.setInt("a", 3);
    EXPECT_TRUE(store.dirty());
    // Without a folder, save() still succeeds, clears the dirty mark and notifies the observer, so
    // callers need no special case for a memory store.
    EXPECT_TRUE(store.save());
    EXPECT_FALSE(store.dirty());
    EXPECT_EQ(persists, 1);
    EXPECT_EQ(store.getInt("a"), 3);
    EXPECT_TRUE(store.filePath().empty());
    rc::PreferenceStore other;
    EXPECT_FALSE(other.hasKey("a"));
}

TEST_F(PreferenceStoreTest, DefaultFolderFollowsTheEnvironment) {
    // Copies the value, because the pointer from getenv may no longer be valid once setenv changes
    // the variable. nullopt stands for a variable that is not set, so `put` can unset it again.
    auto get = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto put = [](const char* name, const std::optional<std::string>& v) {
        if (v) {
            ::setenv(name, v->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    };
    const auto savedXdg = get("XDG_DATA_HOME");
    const auto savedHome = get("HOME");
    struct Case {
        std::optional<std::string> xdg, home;
        fs::path expected;
    };
    // An absolute XDG_DATA_HOME wins; a relative one is ignored in favour of .local/share under
    // HOME. With neither variable set, the folder is relative to the working directory.
    const std::vector<Case> cases = {
        {"/data", "/home/u", fs::path("/data") / "roadcrew"},
        {std::nullopt, "/home/u", fs::path("/home/u") / ".local" / "share" / "roadcrew"},
        {"", "/home/u", fs::path("/home/u") / ".local" / "share" / "roadcrew"},
        {"relative/dir", "/home/u", fs::path("/home/u") / ".local" / "share" / "roadcrew"},
        {std::nullopt, std::nullopt, fs::path(".") / "roadcrew-data"},
    };
    for (const auto& c : cases) {
        put("XDG_DATA_HOME", c.xdg);
        put("HOME", c.home);
        EXPECT_EQ(rc::PreferenceStore::defaultFolder(), c.expected);
    }
    // Later tests in this process see the same environment, so it must be put back. The loop uses
    // EXPECT, which lets a failed case still reach these lines.
    put("XDG_DATA_HOME", savedXdg);
    put("HOME", savedHome);
}

// Ties the float to the counter, so the parent can work out the expected bits from `a` alone; 2
// gives about 0.7. The writer counts from 1, which keeps the division away from 0.
float writerFloat(int32_t i) {
    return 1.0f / float(i) + float(i) * 0.1f;
}

// Rewrites a, f, s and b with one counter and saves, forever. Tells the parent
// through `readyFd` once the first save is on disk. Leaves only by _exit.
[[noreturn]] void runWriterUntilKilled(const fs::path& folder, int readyFd) {
    // Remembered so the writer notices when the test process dies: an orphan gets a new parent,
    // and the check after each save then ends the loop.
    const pid_t parent = ::getppid();
    rc::PreferenceStore store(folder);
    bool announced = false;
    // Carries on from the stored counter, so the numbers keep rising from one round to the next,
    // as the test's comparison with `last` needs.
    for (int32_t i = store.getInt("a") + 1; i < std::numeric_limits<int32_t>::max(); ++i) {
        store.setInt("a", i);
        store.setFloat("f", writerFloat(i));
        store.setString("s", std::to_string(i));
        store.setInt("b", i);
        // _exit skips the exit handlers and buffered output that the child inherited from the test
        // runner through fork. The different codes show up in the status the parent prints.
        if (!store.save()) ::_exit(2);
        if (!announced) {
            const char byte = 1;
            // Sent once, after the first complete save. The parent waits for this byte before it
            // kills, so at least one new state exists in each round.
            if (::write(readyFd, &byte, 1) != 1) ::_exit(3);
            ::close(readyFd);
            announced = true;
        }
        if (::getppid() != parent) ::_exit(0);
    }
    ::_exit(4);
}

// RC_STORE_KILLS sets the number of kills (scripts/store-reliability runs 1,000).
TEST_F(PreferenceStoreTest, AKillAtAnyMomentLeavesTheOldOrTheNewState) {
    const char* killsText = std::getenv("RC_STORE_KILLS");
    const int kKills = killsText ? std::max(1, std::atoi(killsText)) : 30;
    // The fixed seed repeats the same delays, from 0 to 20000 microseconds, on each run; where a
    // kill lands within a save still varies.
    std::mt19937 rng(20240611u);
    int32_t last = 0;
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            runWriterUntilKilled(folder_, pipeFds[1]);
        }
        ::close(pipeFds[1]);
        char byte = 0;
        ssize_t got = 0;
        // The parent has closed its own write end, so a writer that dies early makes read return 0
        // instead of blocking forever. A signal may interrupt the call, which is then simply
        // repeated.
        do {
            got = ::read(pipeFds[0], &byte, 1);
        } while (got < 0 && errno == EINTR);
        ::close(pipeFds[0]);
        ::usleep(useconds_t(rng() % 20001u));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waiting also makes sure the writer is gone before the folder is read. `got` is checked
        // only afterwards, so a failure there leaves no child running.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_EQ(got, 1) << "the writer failed before its first save";
        // Any ending other than the kill means the writer gave up by itself, through a failed save
        // for example.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "writer exited by itself: " << status;

        lines_.clear();
        rc::PreferenceStore store(folder_);
        // The defaults differ (-1 and -2), so two missing keys can't pass as equal.
        const int32_t a = store.getInt("a", -1);
        EXPECT_EQ(store.getInt("b", -2), a);
        EXPECT_EQ(store.getString("s"), std::to_string(a));
        EXPECT_EQ(std::bit_cast<uint32_t>(store.getFloat("f")), std::bit_cast<uint32_t>(writerFloat(a)));
        // The writer began at `last` + 1 and finished at least one save, so even a fallback to the
        // backup between two renames has to give a higher number.
        EXPECT_GT(a, last);
        EXPECT_EQ(linesWith(rc::LogLevel::Warning) + linesWith(rc::LogLevel::Error), 0);
        last = a;
    }
    std::printf("store kills: %d kills during saves, each left the old or the new state whole\n", kKills);
}

} // namespace
