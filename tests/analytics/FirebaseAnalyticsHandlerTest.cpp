// FirebaseAnalyticsHandler: the one live handler, and events dropped until Firebase is up.
#include "AnalyticsFixture.h"

using namespace analyticstest;

namespace {

// Adds a compact view of the event records, so that a whole sequence of events can be compared in
// one expectation.
class FirebaseAnalyticsHandlerTest : public AnalyticsTest {
  protected:
    // Flattens each event to its name followed by parameter names and values in turn, such as
    // {"menu", "p", "7"}. The number 7 and the text "7" look the same here; the tests of
    // firebaseEventForm tell them apart.
    std::vector<std::vector<std::string>> events() const {
        std::vector<std::vector<std::string>> out;
        for (const auto& j : records("firebase", "event")) {
            std::vector<std::string> e{j["name"]};
            for (const auto& p : j["params"]) {
                e.push_back(p["name"]);
                // dump() would put quotes around a string, so strings are taken as they are and
                // other values are dumped.
                e.push_back(p["value"].is_string() ? p["value"].get<std::string>() : p["value"].dump());
            }
            out.push_back(e);
        }
        return out;
    }
};

// The second handler removes its own component and leaves the object, which may carry other
// components.
TEST_F(FirebaseAnalyticsHandlerTest, ASecondHandlerRemovesItselfButNotItsObject) {
    rc::Object& a = ctx.scene().createObject("A");
    auto* first = a.addComponent<FirebaseAnalyticsHandler>();
    rc::Object& b = ctx.scene().createObject("B");
    // Handles rather than raw pointers, because the component is expected to be gone after the
    // frame and a raw pointer to it would dangle.
    const rc::Handle<FirebaseAnalyticsHandler> second =
        b.addComponent<FirebaseAnalyticsHandler>()->handleAs<FirebaseAnalyticsHandler>();
    const rc::Handle<rc::Object> bHandle = b.handle();
    ctx.stepFrame();
    EXPECT_EQ(FirebaseAnalyticsHandler::Instance.get(), first);
    EXPECT_TRUE(second.empty());
    EXPECT_FALSE(bHandle.empty());
}

TEST_F(FirebaseAnalyticsHandlerTest,
       EventsBeforeInitialisationAreDroppedAndLaterOnesPassInAFormTheServiceKeeps) {
    startServices();
    auto* handler = ctx.scene().createObject("Firebase").addComponent<FirebaseAnalyticsHandler>();
    // Neither of these may turn up later: the expected list below starts with the first event
    // after initialisation, so early events are dropped and not queued.
    handler->LogFirebaseEvent("early", "p", "v");
    handler->LogFirebaseEvent("early_plain");
    // The test brings the service up by hand, since no initializer is present, and then tells the
    // handler.
    firebase->initialize();
    handler->InitializeFirebase_Analytics();
    // The first two texts are split or cleaned at their signs and spaces; " value " has no equals
    // sign, so its trimmed text goes under the fixed name "value".
    handler->LogFirebaseEvent("adValue.CurrencyCode = USD", ", adValue.Value = 7", " value ");
    handler->LogFirebaseEvent("plain");
    EXPECT_EQ(events(),
              (std::vector<std::vector<std::string>>{
                  {"adValue_CurrencyCode_USD", "adValue_Value", "7", "value", "value"}, {"plain"}}));
    for (const auto& j : records("firebase", "event"))
        EXPECT_TRUE(j["valid"].get<bool>()) << j.dump();
}

// One arrangement and the log line it must give. started matters only when initializer is true,
// and name becomes the ending of the test's name.
struct LogLineCase {
    const char* name;
    bool initializer;
    bool started;
    const char* line;
};

class PlainEventLogLine : public FirebaseAnalyticsHandlerTest,
                          public ::testing::WithParamInterface<LogLineCase> {};

TEST_P(PlainEventLogLine, NamesTheInitializersStateAndTheEvent) {
    const LogLineCase c = GetParam();
    if (c.initializer) {
        auto* initializer = ctx.scene().createObject("Init").addComponent<FireBaseInitializer>();
        // Set by hand, with no frame before the event, so the line reflects exactly this state.
        initializer->_firebaseInitialized = c.started;
    }
    auto* handler = ctx.scene().createObject("Firebase").addComponent<FirebaseAnalyticsHandler>();
    handler->LogFirebaseEvent("menu_open");
    // back() on an empty list is undefined, so the test stops here if nothing was logged.
    ASSERT_FALSE(ctx.log().lines().empty());
    EXPECT_EQ(ctx.log().lines().back().text, c.line);
    EXPECT_EQ(ctx.log().lines().back().level, rc::LogLevel::Info);
}

// Without an initializer the state is left blank but the separating space stays, hence the leading
// space in the third line.
INSTANTIATE_TEST_SUITE_P(FirebaseAnalyticsHandler, PlainEventLogLine,
                         ::testing::Values(LogLineCase{"started", true, true, "True menu_open"},
                                           LogLineCase{"notStarted", true, false, "False menu_open"},
                                           LogLineCase{"noInitializer", false, false, " menu_open"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(FirebaseAnalyticsHandlerTest, WithoutFirebaseInTheProgramItStaysOff) {
    auto* handler = ctx.scene().createObject("Firebase").addComponent<FirebaseAnalyticsHandler>();
    handler->InitializeFirebase_Analytics();
    EXPECT_FALSE(handler->isInitialized);
    // Nothing is checked after this call; it has to return normally although there is no service.
    handler->LogFirebaseEvent("x", "y", "z");
}

} // namespace
