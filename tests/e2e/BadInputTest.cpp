// Bad input, given as a tester would give it: each case runs the program once
// and must end with its exit code and a line on stderr that says what was wrong,
// never a crash, a hang or a quiet success.

#include "support/NestedScene.h"
#include "support/RuntimeTestContext.h"

#include "ProcessRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using rc::test::readFile;

// One row of the table below. setUp runs on a folder that writeContent has already filled; the
// message is looked for after the run, with each $DIR in it replaced by the case's folder, whose
// path is not known while the table is built.
struct BadInput {
    const char* what;
    /// Writes the case's content folder (a copy of a two-scene content) and returns the program's arguments.
    std::function<std::string(const fs::path& dir, const fs::path& content)> setUp;
    // 2 in the rows where an option is refused, 1 in those where the content does not load.
    int exitCode;
    std::string message; ///< part of one line on stderr
};

// The parent folders are made first because ofstream creates none. The stream is a temporary, so
// the file is closed at the end of that statement and complete before the program starts. An
// existing file is replaced.
void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// A splash that moves on to position 1 after 2.5 s, and a plain second scene.
void writeContent(const fs::path& content) {
    write(
        content / "build.json",
        R"({"scenes": [{"name": "Splash", "file": "scenes/splash.json"}, {"name": "MainMenu", "file": "scenes/menu.json"}]})");
    write(content / "scenes/splash.json",
          R"({"objects": [{"name": "Splash", "components": [{"type": "SplashScene"}]}]})");
    write(content / "scenes/menu.json",
          R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}]}]})");
}

// Takes the JSON of the components without their brackets. The single object is named Root and the
// first component has index 0, which is where "Root:" and "/objects/0/components/0" in the
// expected messages come from.
std::string scene(const std::string& components) {
    return R"({"objects": [{"name": "Root", "components": [)" + components + "]}]}";
}

// The 20 seconds put an end to a run whose content is accepted after all, so that the case fails
// on its exit code. The paths go to the shell unquoted and so must hold no spaces.
std::string contentArgs(const fs::path& dir, const fs::path& content) {
    return "--headless --seconds 20 --data-dir " + (dir / "data").string() + " --content " + content.string();
}

// The content with one file replaced, run as the first scene.
std::function<std::string(const fs::path&, const fs::path&)> withFile(const std::string& name,
                                                                      std::string text) {
    return [name, text](const fs::path& dir, const fs::path& content) {
        // Replaces a file that writeContent made, or adds one that it did not, such as
        // build_settings.json.
        write(content / name, text);
        return contentArgs(dir, content);
    };
}

std::function<std::string(const fs::path&, const fs::path&)> withArgs(std::string args) {
    return [args](const fs::path& dir, const fs::path&) {
        std::string out = args;
        // Each pass searches from the start again and the loop ends when no $DIR is left, so dir
        // itself must not contain that text. With dir /tmp/a, "--data-dir $DIR/data" becomes
        // "--data-dir /tmp/a/data".
        for (size_t at; (at = out.find("$DIR")) != std::string::npos;)
            out.replace(at, 4, dir.string());
        return out;
    };
}

} // namespace

TEST(BadInput, EachEndsWithItsExitCodeAndAOneLineReason) {
    // Several numbers here can be read as a double and have to fail on their range. nan compares
    // false with both limits, so asking only "too small or too large?" would let it pass; 1e308 is
    // still finite; 99999999999 is above 2147483647; 1e39 is above the float limit of about
    // 3.4e38.
    const BadInput cases[] = {
        {"trailing garbage in a number", withArgs("--headless --autopilot --levels 3abc"), 2,
         "roadcrew: --levels takes N or N-M, levels 1 to 10 with N <= M, got \"3abc\""},
        {"a frame time that is not a number", withArgs("--headless --frame-time nan --seconds 2"), 2,
         "roadcrew: --frame-time takes a number of seconds above 0, at most 1, got \"nan\""},
        {"a run time that is not a number", withArgs("--headless --seconds nan"), 2,
         "roadcrew: --seconds takes a number of seconds above 0, at most 86400, got \"nan\""},
        {"a run time too long", withArgs("--headless --seconds 1e308"), 2, "roadcrew: --seconds takes"},
        {"a folder as the script", withArgs("--headless --data-dir $DIR/data --script $DIR"), 2,
         "is a folder, not a file"},
        {"a file as the data folder", withArgs("--headless --data-dir $DIR/content/build.json"), 2,
         "roadcrew: --data-dir $DIR/content/build.json is a file, not a folder"},
        {"an unwritable data folder", withArgs("--headless --data-dir /sys"), 2,
         "roadcrew: --data-dir /sys cannot be written"},
        {"an empty data folder name", withArgs("--headless --data-dir ''"), 2,
         "roadcrew: --data-dir needs a folder name (an empty one is refused)"},
        {"an unwritable trace", withArgs("--headless --data-dir $DIR/data --trace /sys/trace.jsonl"), 2,
         "roadcrew: --trace /sys/trace.jsonl cannot be written"},
        {"a scene nested 50,000 deep", withFile("scenes/splash.json", rc::test::nestedScene(50000)), 1,
         "scenes/splash.json: arrays and objects nest deeper than 192 levels"},
        {"an integer field given 1e30",
         withFile("scenes/splash.json", scene(R"({"type": "Canvas", "fields": {"sortingOrder": 1e30}})")), 1,
         "scenes/splash.json: Root: Canvas.sortingOrder: 1e+30 does not fit an integer (-2147483648 to "
         "2147483647) "
         "(at /objects/0/components/0/fields/sortingOrder)"},
        {"an integer field given 99999999999",
         withFile("scenes/splash.json",
                  scene(R"({"type": "Canvas", "fields": {"sortingOrder": 99999999999}})")),
         1, "Canvas.sortingOrder: 99999999999 does not fit an integer"},
        {"a float field past the float range",
         withFile("scenes/splash.json", scene(R"({"type": "Text", "fields": {"color": [1, 1, 1e39]}})")), 1,
         "Text.color: [2]: 1e+39 is outside the range of a float"},
        {"an unknown sound clip",
         withFile("scenes/splash.json", scene(R"({"type": "AudioSource", "fields": {"clip": "kaboom"}})")), 1,
         "Root: AudioSource.clip: unknown sound clip \"kaboom\""},
        {"a build list that climbs out",
         withFile("build.json",
                  R"({"scenes": [{"name": "Splash", "file": "../../../../../../etc/passwd"}]})"),
         1, "build.json: scenes[0].file: \"../../../../../../etc/passwd\" goes up with \"..\""},
        {"a build list with an absolute path",
         withFile("build.json", R"({"scenes": [{"name": "S", "file": "/etc/passwd"}]})"), 1,
         "build.json: scenes[0].file: \"/etc/passwd\" is an absolute path"},
        {"a scene linked from outside",
         [](const fs::path& dir, const fs::path& content) {
             // The linked file is valid JSON with an empty object list, so the refusal has to be
             // about the link and not about what it points to.
             write(dir / "outside.json", R"({"objects": []})");
             // create_symlink fails on a path that exists, so the scene from writeContent has to
             // go first.
             fs::remove(content / "scenes/splash.json");
             fs::create_symlink(dir / "outside.json", content / "scenes/splash.json");
             return contentArgs(dir, content);
         },
         1, "through a link (files stay inside the content folder)"},
        {"broken build settings", withFile("build_settings.json", "{\"pages\": {"), 1,
         "external pages: $DIR/content/build_settings.json: syntax error at byte"},
        {"a page that is not a web or store address",
         withFile("build_settings.json", R"({"pages": {"privacyPolicy": "file:///etc/passwd"}})"), 1,
         "pages.privacyPolicy: \"file:///etc/passwd\" is not an https:, http: or market: address"},
        {"a broken build list", withFile("build.json", "{\"scenes\": ["), 1,
         "build.json: syntax error at byte"},
        {"a scene that fails after start", withFile("scenes/menu.json", "{\"objects\": [{\"name\": 3}]}"), 1,
         "scene \"MainMenu\" failed to load: scenes/menu.json: (top): name: expected a string (at "
         "/objects/0)"},
    };
    for (const BadInput& c : cases) {
        const fs::path dir = rc::test::RuntimeTestContext::makeTempDir("badinput");
        writeContent(dir / "content");
        // Has to come after writeContent: setUp overwrites or removes files of the good content,
        // and the other order would put the good ones back.
        std::string args = c.setUp(dir, dir / "content");
        std::string message = c.message;
        for (size_t at; (at = message.find("$DIR")) != std::string::npos;)
            message.replace(at, 4, dir.string());
        // The shell splits the arguments and turns '' into an empty one, which the row with the
        // empty folder name relies on. stderr gets a file of its own, so a reason printed to
        // stdout does not count.
        const int code = rc::test::runCommand(std::string(ROADCREW_BIN) + " " + args + " >" +
                                              (dir / "out").string() + " 2>" + (dir / "err").string());
        const std::string err = readFile(dir / "err");
        // A run killed by a signal gives -1 or the shell's 128 plus the signal number, so a crash
        // matches neither 1 nor 2. EXPECT lets the remaining rows run after a failure.
        EXPECT_EQ(code, c.exitCode) << c.what << "\n" << err;
        bool found = false;
        std::istringstream lines(err);
        // Searching line by line makes a message that is broken over two lines fail.
        for (std::string line; std::getline(lines, line);)
            found = found || line.find(message) != std::string::npos;
        EXPECT_TRUE(found) << c.what << ": no line with\n  " << message << "\nin\n" << err.substr(0, 2000);
        fs::remove_all(dir);
    }
}

TEST(BadInput, AFailedLaterSceneBringsTheLastGoodSceneBackWithTheErrorShown) {
    const fs::path dir = rc::test::RuntimeTestContext::makeTempDir("laterscene");
    writeContent(dir / "content");
    // The include names a piece that is not written, so the splash still loads and the failure
    // comes only when the second scene is opened.
    write(dir / "content/scenes/menu.json", R"({"objects": [{"include": "pieces/missing.json"}]})");
    // The temporary content has no pieces of its own, so the notice is copied from the real
    // content.
    write(dir / "content/pieces/error_notice.json",
          readFile(std::string(RC_SOURCE_DIR) + "/content/pieces/error_notice.json"));
    const int code = rc::test::runCommand(
        std::string(ROADCREW_BIN) + " " + contentArgs(dir, dir / "content") + " --trace " +
        (dir / "t.jsonl").string() + " --trace-events activation >" + (dir / "out").string() + " 2>&1");
    EXPECT_EQ(code, 1);
    const std::string trace = readFile(dir / "t.jsonl");
    // The splash came back, then the notice with the error went live over it.
    const size_t first = trace.find("\"kind\":\"scene\",");
    // The trace is searched as raw JSON text, where a quote inside a logged string is stored with
    // a backslash before it; hence the doubled escapes. The plain output further down needs none.
    const size_t back = trace.find("returning to scene \\\"Splash\\\"");
    ASSERT_NE(first, std::string::npos) << trace;
    ASSERT_NE(back, std::string::npos) << trace;
    // Starts at the return message, because the splash's first load would match as well.
    const size_t again = trace.find("\"subject\":\"Splash\"", back);
    EXPECT_NE(again, std::string::npos) << trace;
    const size_t notice = trace.find("error notice shown over scene \\\"Splash\\\"", back);
    EXPECT_NE(notice, std::string::npos) << trace;
    EXPECT_NE(readFile(dir / "out")
                  .find("scene \"MainMenu\" failed to load: scenes/menu.json: (top): include: "
                        "\"pieces/missing.json\": cannot open file"),
              std::string::npos)
        << readFile(dir / "out");
    fs::remove_all(dir);
}
