/*
 * Checks how an address leaves the program: the start of an opener program, and the filter that
 * decides which addresses get that far. The first test puts a small shell script at the front of
 * PATH, lets Device start it, and reads back what the script recorded. The second swaps the opener
 * for a lambda, so no process starts and just the accept or refuse decision is seen.
 */
#include "platform/core/Device.h"

#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

using rc::Device;
using rc::test::RuntimeTestContext;

namespace {

// A stand-in for xdg-open on PATH that writes its argument count and arguments.
struct RecordingOpener {
    std::filesystem::path dir = RuntimeTestContext::makeTempDir("opener");
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    RecordingOpener() {
        // The script fills args.tmp and then renames it to args. Since args() polls for the final
        // name, it can't pick up a half-written list.
        const auto program = dir / "rc-open-probe";
        std::ofstream(program) << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"" +
                                      (dir / "args.tmp").string() + "\"\nmv \"" +
                                      (dir / "args.tmp").string() + "\" \"" + (dir / "args").string() +
                                      "\"\n";
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        // The folder goes first so the probe is found by its bare name; the old PATH must stay
        // behind it because the script calls mv.
        setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
    }
    ~RecordingOpener() {
        setenv("PATH", oldPath.c_str(), 1);
        std::filesystem::remove_all(dir);
    }
    // What the opener was started with (waits for the child process to write it).
    std::string args() const {
        // Gives up after about 5 s (500 tries of 10 ms). The stream then fails to open and the
        // result is an empty string, which fails the caller's comparison.
        for (int i = 0; i < 500 && !std::filesystem::exists(dir / "args"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(dir / "args");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

} // namespace

TEST(Device, TheDesktopOpenerGetsTheAddressAsItsOneArgumentWithoutAShell) {
    RecordingOpener opener;
    Device device;
    // A shell would split this at the semicolon and run the touch, leaving the file that is
    // checked for below.
    const std::string address =
        "https://example.org/a b;touch " + (opener.dir / "pwned").string() + "&x=$(id)`id`";
    ASSERT_TRUE(device.openWithProgram("rc-open-probe", address));
    EXPECT_EQ(opener.args(), "1\n" + address + "\n");
    EXPECT_FALSE(std::filesystem::exists(opener.dir / "pwned"));
    device.reapOpeners();
}

TEST(Device, OnlyWebAndStoreAddressesAreOpened) {
    struct Case {
        const char* address;
        bool opened;
    };
    const Case cases[] = {
        {"https://roadcrew.example.org/privacy", true},
        {"http://example.org", true},
        {"market://details?id=org.example.roadcrew", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"-e https://example.org", false},
        {"https:", false},
        {"", false},
        {"https://example.org/\nsecond", false},
    };
    for (const Case& c : cases) {
        RuntimeTestContext ctx;
        std::vector<std::string> opened;
        // Returns true so that a false from openUrl can only come from the address check.
        ctx.runtime().device().setUrlOpener([&](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        EXPECT_EQ(ctx.runtime().device().openUrl(c.address), c.opened) << c.address;
        EXPECT_EQ(opened.size(), c.opened ? 1u : 0u) << c.address;
        if (!c.opened) {
            EXPECT_TRUE(ctx.logged("refused to open address")) << c.address;
        }
    }
}
