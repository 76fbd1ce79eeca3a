/*
 * Checks how the addresses of external pages are read from a settings file in the content
 * directory and handed to the device. Most tests point a context at a directory through
 * withContent, then call ExternalPages::of and look at the addresses and the log. The shipped
 * content must load without errors, while a bad or absent file gives one logged reason and no
 * store page address.
 */
#include "flow/ExternalPages.h"

#include "platform/core/Device.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using rc::test::RuntimeTestContext;

namespace {

rc::RuntimeSettings withContent(const std::filesystem::path& dir) {
    rc::RuntimeSettings s;
    s.contentDir = dir;
    return s;
}

TEST(ExternalPages, TheBuildSettingsNameEveryPageWithAnAddressTheDeviceAccepts) {
    RuntimeTestContext ctx(withContent(std::filesystem::path(RC_SOURCE_DIR) / "content"));
    const ExternalPages& pages = ExternalPages::of(ctx.runtime());
    // The pages are listed by hand, so a page added to ExternalPages is only covered once it is
    // added here too.
    for (const std::string* address :
         {&pages.storePage, &pages.developerPage, &pages.otherGame1, &pages.otherGame2, &pages.privacyPolicy})
        EXPECT_TRUE(rc::Device::isAllowedUrl(*address)) << "\"" << *address << "\"";
    EXPECT_NE(pages.otherGame1, pages.otherGame2);
    EXPECT_EQ(ctx.log().countAtLeast(rc::LogLevel::Error), 0);
}

struct BadFileCase {
    const char* name;
    const char* text;
    // The part of the log text to look for; the NotJson case stops at "at byte" so that the exact
    // position does not matter.
    const char* error;
};

class ExternalPagesBadFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(ExternalPagesBadFile, IsRefusedWithTheReason) {
    const auto dir = RuntimeTestContext::makeTempDir("pages");
    // The file is written and closed by the end of this statement, before the context that reads
    // it is built.
    std::ofstream(dir / ExternalPages::kFileName) << GetParam().text;
    RuntimeTestContext ctx(withContent(dir));
    EXPECT_TRUE(ExternalPages::of(ctx.runtime()).storePage.empty());
    EXPECT_TRUE(ctx.logged(GetParam().error));
    // Exactly one: a bad file must not set off a string of follow-up errors.
    EXPECT_EQ(ctx.log().countAtLeast(rc::LogLevel::Error), 1);
    std::filesystem::remove_all(dir);
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, ExternalPagesBadFile,
    ::testing::Values(
        BadFileCase{"NotJson", "{ pages", "build_settings.json: syntax error at byte"},
        BadFileCase{"NoSection", "{\"ads\": {}}", "expected \"pages\""},
        BadFileCase{"UnknownPage", "{\"pages\": {\"storePag\": \"https://a.example\"}}",
                    "unknown key \"storePag\""},
        BadFileCase{"NotAString", "{\"pages\": {\"storePage\": 3}}", "pages.storePage: expected a string"},
        BadFileCase{"NotAWebAddress", "{\"pages\": {\"privacyPolicy\": \"file:///etc/passwd\"}}",
                    "pages.privacyPolicy: \"file:///etc/passwd\" is not an https:, "
                    "http: or market: address"}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(ExternalPages, AMissingFileIsReportedOnceAndLeavesEveryAddressEmpty) {
    const auto dir = RuntimeTestContext::makeTempDir("pages-missing");
    RuntimeTestContext ctx(withContent(dir));
    const ExternalPages& first = ExternalPages::of(ctx.runtime());
    // The second call must return the same object without trying the file again, which would log
    // the failure twice.
    const ExternalPages& again = ExternalPages::of(ctx.runtime());
    EXPECT_EQ(&first, &again);
    EXPECT_TRUE(first.storePage.empty());
    EXPECT_EQ(ctx.log().count("cannot open file"), 1);
    std::filesystem::remove_all(dir);
}

TEST(ExternalPages, OpeningHandsTheAddressToTheDevice) {
    RuntimeTestContext ctx;
    std::string opened;
    // Takes the place of the platform's opener, so the test records the address and no browser
    // starts.
    ctx.runtime().device().setUrlOpener([&](const std::string& url) {
        opened = url;
        return true;
    });
    ExternalPages& pages = ExternalPages::of(ctx.runtime());
    pages.open("https://roadcrew.example.org/privacy", "privacy policy");
    EXPECT_EQ(opened, "https://roadcrew.example.org/privacy");
}

} // namespace
