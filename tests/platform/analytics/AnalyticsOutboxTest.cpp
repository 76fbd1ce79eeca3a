/*
 * Checks the outbox that turns each analytics call into one JSON line, stamped with a sequence
 * number and the runtime's times. A record is kept in memory, passed to the observers and, where a
 * file is given, appended to it. Invalid records are kept too, marked with their problems, and a
 * file that cannot be written does not stop the recording.
 */
#include "platform/analytics/AnalyticsOutbox.h"

#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

using namespace rc;
using namespace rc::analytics;
using rc::test::RuntimeTestContext;

namespace {

std::vector<std::string> fileLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// ordered_json keeps fields in the order they were added, where the plain json type would sort
// them by name.
nlohmann::ordered_json fields(std::initializer_list<std::pair<const char*, nlohmann::ordered_json>> kv) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (auto& [k, v] : kv)
        j[k] = v;
    return j;
}

} // namespace

TEST(AnalyticsOutbox, EveryRecordIsOneJsonLineWithSequenceAndRuntimeTimeStamps) {
    RuntimeTestContext ctx;
    const auto dir = RuntimeTestContext::makeTempDir("outbox");
    // The "nested" folder does not exist yet, so the outbox has to create it before writing.
    const auto file = AnalyticsOutbox::defaultFile(dir / "nested");
    {
        AnalyticsOutbox outbox(ctx.runtime(), file);
        ctx.runtime().setTimeScale(0.5f);
        ctx.simulate(1.0);
        outbox.append("firebase", "event", "level_end", fields({{"name", "level_end"}, {"level", 3}}), {});
        // The last argument lists what is wrong with the record. Any entry makes "valid" false,
        // and the entries are joined with "; "; an empty list leaves the "invalid" field out
        // altogether.
        outbox.append("gameanalytics", "business", "Banner:x", fields({{"amount", -5}}), {"first", "second"});
    }
    const auto lines = fileLines(file);
    ASSERT_EQ(lines.size(), 2u);
    // Parsing is enough for the values, but it loses the order of the keys, so that is checked on
    // the raw text further down.
    const auto a = nlohmann::json::parse(lines[0]);
    const auto b = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(a["seq"], 1);
    EXPECT_EQ(b["seq"], 2);
    EXPECT_EQ(a["service"], "firebase");
    EXPECT_EQ(a["kind"], "event");
    EXPECT_EQ(a["level"], 3);
    EXPECT_NEAR(a["realTime"].get<double>(), 1.0, 1e-9);
    EXPECT_NEAR(a["gameTime"].get<double>(), 0.5, 1e-6) << "game time runs at the time scale";
    EXPECT_EQ(a["frame"], ctx.time().frameCount);
    EXPECT_EQ(a["valid"], true);
    EXPECT_FALSE(a.contains("invalid"));
    EXPECT_EQ(b["valid"], false);
    EXPECT_EQ(b["invalid"], "first; second");
    // rfind with position 0 matches only at the start of the line, so this is a prefix test. It
    // stops before the time value, whose digits are not fixed.
    EXPECT_EQ(lines[0].rfind(R"({"seq":1,"service":"firebase","kind":"event","realTime":)", 0), 0u)
        << "fixed key order: " << lines[0];
    std::filesystem::remove_all(dir);
}

TEST(AnalyticsOutbox, ObserversSeeEachRecordAsItIsWritten) {
    RuntimeTestContext ctx;
    AnalyticsOutbox outbox(ctx.runtime(), {});
    std::vector<std::string> seen;
    const int id =
        outbox.addObserver([&](const AnalyticsRecord& r) { seen.push_back(r.kind + ":" + r.name); });
    outbox.append("firebase", "event", "a", nlohmann::ordered_json::object(), {});
    // Removing the observer ends only the notifications: the second record is still stored.
    outbox.removeObserver(id);
    outbox.append("firebase", "event", "b", nlohmann::ordered_json::object(), {});
    EXPECT_EQ(seen, std::vector<std::string>{"event:a"});
    ASSERT_EQ(outbox.records().size(), 2u);
    EXPECT_EQ(outbox.records()[1].name, "b");
    EXPECT_TRUE(nlohmann::json::accept(outbox.records()[1].line));
}

TEST(AnalyticsOutbox, AnUnwritableFileIsReportedOnceAndRecordsStayInMemory) {
    RuntimeTestContext ctx;
    const auto dir = RuntimeTestContext::makeTempDir("outbox-ro");
    std::ofstream(dir / "plain-file") << "x";
    AnalyticsOutbox outbox(ctx.runtime(), dir / "plain-file" / "outbox.jsonl"); // a file cannot be a folder
    for (int i = 0; i < 3; ++i)
        outbox.append("firebase", "event", "e", nlohmann::ordered_json::object(), {});
    // Three appends meet the same failure but log it once, so a bad path cannot flood the log, and
    // none of the records is lost.
    EXPECT_EQ(ctx.log().count("AnalyticsOutbox: cannot write"), 1);
    EXPECT_EQ(outbox.records().size(), 3u);
    std::filesystem::remove_all(dir);
}

TEST(AnalyticsOutbox, TextThatIsNotUtf8StillMakesAValidLine) {
    RuntimeTestContext ctx;
    AnalyticsOutbox outbox(ctx.runtime(), {});
    // The byte 0xFF never occurs in UTF-8, and nlohmann's dump() throws on such text by default.
    // Both the name and a field carry it, so each has to be handled before the line is built.
    const auto& r =
        outbox.append("firebase", "event", "bad\xff", fields({{"name", "bad\xff"}}), {"not UTF-8"});
    EXPECT_TRUE(nlohmann::json::accept(r.line)) << r.line;
}

TEST(AnalyticsOutbox, WarnOnceWarnsOncePerKey) {
    RuntimeTestContext ctx;
    AnalyticsOutbox outbox(ctx.runtime(), {});
    outbox.warnOnce("k1", "first warning");
    outbox.warnOnce("k1", "first warning");
    outbox.warnOnce("k2", "second warning");
    EXPECT_EQ(ctx.log().count("first warning"), 1);
    EXPECT_EQ(ctx.log().count("second warning"), 1);
}
