/*
 * Checks the command-line options in three stages: text parsed into an Options value, the parsed
 * paths checked against the disk, and the help text compared with the README. Parsing and checking
 * are separate calls, and the order matters: check() works on an Options that parse() has already
 * filled, so a well-formed path is accepted first and refused only later. Refusals come back as a
 * status whose error text is searched for an expected fragment. The tests share no state beyond a
 * small parse helper, and the one that touches the disk makes its own temporary folder and removes
 * it.
 */
#include "app/Options.h"
#include "app/Trace.h"

#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using rc::app::Options;
using rc::app::ScreenshotRequest;

namespace {

// Parses arguments that the caller expects to be good. A refusal is recorded as a test failure
// together with its reason, but the test goes on with whatever parse() left in the Options.
Options parsed(const std::vector<std::string>& args) {
    Options o;
    const rc::Status s = Options::parse(args, o);
    EXPECT_TRUE(s) << s.error;
    return o;
}

} // namespace

// Each row must be refused with a reason that names the option, so that a half-read value such as
// "3abc" is not taken as 3.
TEST(Options, ValuesAreReadWholeAndWithinTheirRanges) {
    struct Case {
        std::vector<std::string> args;
        const char* error; ///< part of the one-line reason
    };
    // Some rows expect the reason up to the quoted value, others only its opening words, which
    // leaves the rest of the wording free to change. The numeric rows cover different ways to go
    // wrong: trailing text, a leading blank or plus sign, values that are not finite, and numbers
    // just outside a limit, such as 2-11 where levels end at 10.
    const Case cases[] = {
        {{"--levels", "3abc"}, "--levels takes N or N-M, levels 1 to 10 with N <= M, got \"3abc\""},
        {{"--levels", "0"}, "--levels takes N or N-M"},
        {{"--camera", "top"}, "--camera takes chase, work, cab or look, got \"top\""},
        {{"--levels", "5-3"}, "--levels takes N or N-M"},
        {{"--levels", "2-11"}, "--levels takes N or N-M"},
        {{"--levels", "-3"}, "--levels takes N or N-M"},
        {{"--levels", "1-"}, "--levels takes N or N-M"},
        {{"--frame-time", "nan"}, "--frame-time takes a number of seconds above 0, at most 1, got \"nan\""},
        {{"--frame-time", "0"}, "--frame-time takes a number of seconds above 0"},
        {{"--frame-time", "2"}, "--frame-time takes a number of seconds above 0, at most 1"},
        {{"--seconds", "nan"}, "--seconds takes a number of seconds above 0, at most 86400, got \"nan\""},
        {{"--seconds", "inf"}, "--seconds takes a number of seconds"},
        {{"--seconds", "1e308"}, "--seconds takes a number of seconds"},
        {{"--seconds", "1e999"}, "--seconds takes a number of seconds"},
        {{"--seconds", "-1"}, "--seconds takes a number of seconds"},
        {{"--seconds", "2s"}, "--seconds takes a number of seconds"},
        {{"--seconds", " 2"}, "--seconds takes a number of seconds"},
        {{"--seconds", ""}, "--seconds takes a number of seconds"},
        {{"--seconds"}, "--seconds needs S"},
        {{"--screenshot", "a.png", "--at", "soon"},
         "--at takes a number of seconds from 0, at most 86400, got \"soon\" (or half, or complete)"},
        {{"--at", "3"}, "--at follows a --screenshot"},
        {{"--size", "800x600x2"}, "--size takes WIDTHxHEIGHT, each 16 to 8192, got \"800x600x2\""},
        {{"--size", "8x600"}, "--size takes WIDTHxHEIGHT"},
        {{"--size", "+800x600"}, "--size takes WIDTHxHEIGHT"},
        {{"--data-dir", ""}, "--data-dir needs a folder name (an empty one is refused)"},
        {{"--content", ""}, "--content needs a folder name"},
        {{"--script", ""}, "--script needs a file"},
        {{"--trace", ""}, "--trace needs a file"},
        {{"--trace-events", "store,nope"}, "--trace-events: unknown event category \"nope\""},
        {{"--bogus"}, "unknown option \"--bogus\""},
    };
    for (const Case& c : cases) {
        // A fresh Options for each row keeps values from an earlier row out of the next parse.
        Options o;
        const rc::Status s = Options::parse(c.args, o);
        EXPECT_FALSE(s) << c.args[0];
        EXPECT_NE(s.error.find(c.error), std::string::npos) << "got: " << s.error << "\nwanted: " << c.error;
        // The reason must stay on one line even when it quotes what the user typed.
        EXPECT_EQ(s.error.find('\n'), std::string::npos) << s.error;
    }
}

TEST(Options, GoodValuesAndScreenshotMoments) {
    // An --at belongs to the --screenshot before it, so the order of these arguments is part of
    // the test: a.png gets half, b.png complete, c.png 12 seconds, and d.png has none.
    const Options o = parsed(
        {"--levels",     "3-5",   "--seconds", "2.5",  "--frame-time", "0.02",  "--size",         "800x600",
         "--screenshot", "a.png", "--at",      "half", "--screenshot", "b.png", "--at",           "complete",
         "--screenshot", "c.png", "--at",      "12",   "--screenshot", "d.png", "--trace-events", "all"});
    EXPECT_EQ(o.firstLevel, 3);
    EXPECT_EQ(o.lastLevel, 5);
    EXPECT_DOUBLE_EQ(o.seconds, 2.5);
    EXPECT_DOUBLE_EQ(o.frameTime, 0.02);
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
    // This has to be an ASSERT, because the lines below index the list up to 3 and would read past
    // its end if a request were lost.
    ASSERT_EQ(o.screenshots.size(), 4u);
    EXPECT_EQ(o.screenshots[0].moment, ScreenshotRequest::Moment::Half);
    EXPECT_EQ(o.screenshots[1].moment, ScreenshotRequest::Moment::Complete);
    EXPECT_EQ(o.screenshots[2].moment, ScreenshotRequest::Moment::Time);
    EXPECT_DOUBLE_EQ(o.screenshots[2].at, 12.0);
    EXPECT_DOUBLE_EQ(o.screenshots[3].at, 0.0); // without --at: the first frame
    // The word "all" is expanded into the single categories while parsing, so the result has as
    // many entries as the category table.
    EXPECT_EQ(o.traceEvents.size(), std::size(rc::app::Trace::kCategories));
    // A single level closes the range as well: "7" has to give 7 as the last level, not leave the
    // default there.
    EXPECT_EQ(parsed({"--levels", "7"}).lastLevel, 7);
    EXPECT_EQ(parsed({}).cameraView, -1) << "the stored choice";
    // The view is stored as its position, from 0, in the list chase, work, cab, look. That makes
    // cab 2 and look 3, and leaves -1 free to mean that no view was given.
    EXPECT_EQ(parsed({"--camera", "cab"}).cameraView, 2);
    EXPECT_EQ(parsed({"--camera", "look"}).cameraView, 3);
    EXPECT_TRUE(parsed({"-h"}).help);
    EXPECT_TRUE(parsed({"--version"}).version);
}

// The arguments here parse without error; it is check() that looks at the disk and finds what is
// wrong with them.
TEST(Options, FilesAndFoldersAreCheckedBeforeTheRun) {
    const auto dir = rc::test::RuntimeTestContext::makeTempDir("options");
    // The unnamed stream is closed at the end of this statement, so the file is complete on disk
    // before a path is checked.
    std::ofstream(dir / "file.txt") << "x";
    std::filesystem::create_directories(dir / "folder");
    struct Case {
        std::vector<std::string> args;
        std::string error; ///< empty: accepted
    };
    const std::string d = dir.string();
    // Rows about another option also pass the good folder as --data-dir, so the refusal can only
    // come from the path under test. The /sys rows rely on Linux, where that file system does not
    // let ordinary files or folders be created, whatever the user's rights.
    const Case cases[] = {
        {{"--data-dir", d + "/file.txt"}, "is a file, not a folder"},
        {{"--data-dir", d + "/file.txt/sub"}, "cannot be created"},
        {{"--data-dir", "/sys"}, "--data-dir /sys cannot be written"},
        {{"--data-dir", d + "/new/data"}, ""},
        {{"--data-dir", d, "--content", d + "/file.txt"}, "--content " + d + "/file.txt is not a folder"},
        {{"--data-dir", d, "--script", d + "/folder"}, "--script " + d + "/folder is a folder, not a file"},
        {{"--data-dir", d, "--script", d + "/missing.txt"}, "does not exist"},
        {{"--data-dir", d, "--trace", d + "/folder"}, "--trace " + d + "/folder is a folder, not a file"},
        {{"--data-dir", d, "--trace", "/sys/trace.jsonl"}, "--trace /sys/trace.jsonl cannot be written"},
        {{"--data-dir", d, "--trace", d + "/nowhere/t.jsonl"}, "the folder " + d + "/nowhere does not exist"},
        {{"--data-dir", d, "--screenshot", d + "/folder"}, "--screenshot " + d + "/folder is a folder"},
        {{"--data-dir", d, "--trace", d + "/t.jsonl", "--script", d + "/file.txt", "--content",
          d + "/folder"},
         ""},
    };
    for (const Case& c : cases) {
        const Options o = parsed(c.args);
        const rc::Status s = o.check();
        if (c.error.empty()) {
            EXPECT_TRUE(s) << s.error;
        } else {
            // The label is the value of the first option; it exists because each row starts with
            // an option and its value.
            EXPECT_FALSE(s) << c.args[1];
            EXPECT_NE(s.error.find(c.error), std::string::npos)
                << "got: " << s.error << "\nwanted: " << c.error;
        }
    }
    // This depends on the accepted "/new/data" row in the loop: check() creates the data folder,
    // including the parent that was missing.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "new" / "data")); // a missing data folder is made
    EXPECT_FALSE(std::filesystem::exists(dir / "t.jsonl"));           // checking writes nothing
    // The expectations above are not fatal, so the folder is removed even after some of them have
    // failed.
    std::filesystem::remove_all(dir);
}

TEST(Options, HelpHasOneLinePerOptionInGroupsAndTheReadmeCarriesTheSameText) {
    const std::string& usage = Options::usage();
    for (const char* group : {"\nPlay:\n", "\nHeadless and tests:\n", "\nOutput:\n"})
        EXPECT_NE(usage.find(group), std::string::npos) << group;
    std::istringstream lines(usage);
    int options = 0;
    for (std::string line; std::getline(lines, line);) {
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test. Headings, blank lines and lines with a deeper indent are skipped.
        if (line.rfind("  -", 0) != 0) continue;
        ++options;
        EXPECT_NE(line.find("; e.g. --"), std::string::npos) << line;
        // Help and version are actions without a value, so they have no default to state.
        const bool noDefault =
            line.find("--help") != std::string::npos || line.find("--version") != std::string::npos;
        // The comparison works both ways: an ordinary option without a default fails, and so does
        // a default written on the help or version line.
        EXPECT_EQ(line.find("; default: ") != std::string::npos, !noDefault) << line;
    }
    // Without a lower bound, a change in the indent would make the loop skip every line and the
    // test would pass having checked nothing.
    EXPECT_GE(options, 18);

    std::ifstream in(std::string(RC_SOURCE_DIR) + "/README.md");
    std::stringstream readme;
    readme << in.rdbuf();
    const std::string text = readme.str();
    // The opening marker takes in the code fence and its line break, so the compared text starts
    // at the first character of the help. The closing marker starts at the fence, so the last line
    // break of the help is compared too.
    const std::string begin = "<!-- roadcrew --help -->\n```\n";
    const std::string end = "```\n<!-- end of roadcrew --help -->";
    const size_t from = text.find(begin);
    const size_t to = text.find(end);
    // A README that cannot be opened gives an empty text and ends here, before the subtraction
    // below could work with npos.
    ASSERT_NE(from, std::string::npos) << "README.md has no " << begin;
    ASSERT_NE(to, std::string::npos) << "README.md has no " << end;
    // The opening marker is 29 characters long. If it starts at 100 and the closing one at 629,
    // the text compared starts at 129 and is 629 - 100 - 29 = 500 characters long.
    EXPECT_EQ(text.substr(from + begin.size(), to - from - begin.size()), usage)
        << "README.md's option list differs from roadcrew --help; paste the output of roadcrew --help there";
}
