// Trace: the categories of its one list and of the trace document agree; each
// category writes its events with their values; the UI watch writes changes only.
#include "app/Trace.h"

#include "platform/core/Object.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Widgets.h"

#include "support/DocTable.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

using rc::app::Trace;

namespace {

// Each test gets its own temp folder, one runtime context and at most one open trace, which writes
// into that folder; tests act on `ctx` and then read the file back through `events`.
struct TraceRun : ::testing::Test {
    std::filesystem::path dir = rc::test::RuntimeTestContext::makeTempDir("trace");
    rc::test::RuntimeTestContext ctx;
    std::unique_ptr<Trace> trace;
    // The trace goes first, while the runtime it was built on still lives and before its folder is
    // deleted; `ctx` is destroyed only after this body has run.
    ~TraceRun() override {
        trace.reset();
        std::filesystem::remove_all(dir);
    }
    // The new Trace is built before the assignment destroys an older one, so a test that opens
    // twice resets `trace` in between. A failed ASSERT leaves only this function, not the calling
    // test.
    void open(std::set<std::string> categories) {
        trace = std::make_unique<Trace>(ctx.runtime(), (dir / "t.jsonl").string(), std::move(categories));
        ASSERT_TRUE(trace->ok());
    }
    /// The event lines written so far of `kind`, as "subject detail value" (frames and times left out).
    std::vector<std::string> events(const std::string& kind) {
        // The whole file is read again on each call while the trace is still open, so a result
        // also holds the lines that earlier calls returned.
        std::ifstream in(dir / "t.jsonl");
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line);
            if (j["kind"] != kind) continue;
            std::string s = j["subject"].get<std::string>() + " " + j["detail"].get<std::string>();
            // `dump` gives JSON text: a string keeps its quotes and escapes, a number stays bare.
            // An event without a value ends after its detail, and an empty subject leaves a
            // leading space, as in " deleteAll".
            if (j.contains("value")) s += " " + j["value"].dump();
            out.push_back(s);
        }
        return out;
    }
};

} // namespace

TEST(TraceDoc, CategoriesOfTheDocumentAreThoseOfTheCode) {
    const auto documented =
        rc::test::docTableFirstWords(std::string(RC_SOURCE_DIR) + "/docs/trace.md", "## Categories");
    std::vector<std::string> code;
    for (const auto& c : Trace::kCategories)
        code.push_back(c.name);
    // Vectors compare element by element, so the order of the table's rows must match the order of
    // `kCategories` too.
    EXPECT_EQ(documented, code);
}

TEST_F(TraceRun, UiWritesShownNamedElementsWhenTheyChangeOnly) {
    open({"ui"});
    rc::Object& canvas = ctx.scene().createObject("Canvas");
    canvas.addComponent<rc::Canvas>();
    rc::Object& label = ctx.scene().createObject("Count", &canvas);
    auto* text = label.addComponent<rc::Text>();
    rc::Object& bar = ctx.scene().createObject("Bar", &canvas);
    auto* fill = bar.addComponent<rc::Image>();
    fill->fillMethod = rc::FillMethod::Horizontal;
    rc::Object& plain = ctx.scene().createObject("Backdrop", &canvas);
    plain.addComponent<rc::Image>(); // not filled: its fill amount means nothing
    // No step expects a line for this element or for Backdrop; as each step compares its full list
    // of lines, a stray one would fail it.
    rc::Object& unnamed = ctx.scene().createObject("", &canvas);
    unnamed.addComponent<rc::Text>()->text = "no name";

    struct Step {
        std::function<void()> change;
        std::vector<std::string> written; ///< ui lines of the frame after the change
    };
    // The steps share one scene, so each starts from the state the previous one left. The first
    // also expects the bar's fill of 1.0, which no step has set: an element's first sighting
    // counts as a change.
    const std::vector<Step> steps = {
        {[&] { text->text = "0%"; }, {"Canvas/Count text \"0%\"", "Canvas/Bar fill 1.0"}},
        {[] {}, {}},
        {[&] { fill->setFillAmount(0.25f); }, {"Canvas/Bar fill 0.25"}},
        {[&] { fill->setFillAmount(0.251f); }, {}}, // the same hundredth
        {[&] { text->text = "25%"; }, {"Canvas/Count text \"25%\""}},
        {[&] {
             // The text changes while its element is inactive, and neither the hiding nor the new
             // text may give a line.
             label.setActive(false);
             text->text = "hidden";
         },
         {}},
        {[&] {
             // The text is put back before the element shows again, so the next frame finds the
             // "25%" written two steps earlier.
             text->text = "25%";
             label.setActive(true);
         },
         {}}, // back as it was last written
        {[&] { text->text = "50%"; }, {"Canvas/Count text \"50%\""}},
    };
    // Counts the lines already checked. Step 0 writes two, so step 1 compares the empty range from
    // 2 to 2 with its empty list.
    size_t seen = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].change();
        ctx.stepFrame();
        const auto all = events("ui");
        const std::vector<std::string> fresh(all.begin() + long(seen), all.end());
        EXPECT_EQ(fresh, steps[i].written) << "step " << i;
        seen = all.size();
    }
}

TEST_F(TraceRun, StoreWritesCarryTheirTypedValues) {
    open({"store"});
    rc::PreferenceStore& store = ctx.runtime().store();
    // No frame is stepped in this test: the lines must be in the file as soon as the store calls
    // return.
    store.setInt("levelUnlock", 4);
    // Expected back as 0.8; the float widened to double would print as 0.800000011920929.
    store.setFloat("bgMusic", 0.8f);
    store.setString("name", "crew \"A\"");
    store.deleteKey("name");
    store.deleteAll();
    EXPECT_EQ(events("store"),
              (std::vector<std::string>{"levelUnlock set 4", "bgMusic set 0.8", "name set \"crew \\\"A\\\"\"",
                                        "name delete", " deleteAll"}));
}

TEST_F(TraceRun, SceneLoadsAreTracedFromRequestToLoadedAndOnlyLoadedWhenNotChosen) {
    // The second pass chooses no category and still expects the loaded lines, which are written
    // regardless of the choice.
    for (const bool chosen : {true, false}) {
        open(chosen ? std::set<std::string>{"scene"} : std::set<std::string>{});
        auto empty = [](rc::Scene&, rc::Object&) { return rc::Status{}; };
        // The numbers in the expected lines are positions in this list: First is 0, Second is 1.
        ctx.runtime().scenes().setBuildList({{"First", "", empty}, {"Second", "", empty}});
        ctx.runtime().scenes().loadScene("Second");
        ctx.stepFrame();
        auto async = ctx.runtime().scenes().loadSceneAsync("First");
        ctx.runUntil([&] { return async->isDone; }, 1.0);
        const std::vector<std::string> all = {"Second request 1",      "Second start 1", "Second loaded 1",
                                              "First request-async 0", "First start 0",  "First loaded 0"};
        const std::vector<std::string> loadedOnly = {"Second loaded 1", "First loaded 0"};
        EXPECT_EQ(events("scene"), chosen ? all : loadedOnly);
        // Closes this pass's trace before the next pass opens the same path. That pass expects two
        // lines in all, so a new trace must not keep the old content.
        trace.reset();
    }
}

TEST_F(TraceRun, BodiesAddedFrozenReleasedAndRemoved) {
    open({"physics"});
    rc::Object& machine = ctx.scene().createObject("Machine");
    // Placed before the body is added, because the "added" line already carries the position.
    machine.transform().setPosition({1.0f, 2.0f, -3.0f});
    auto* body = machine.addComponent<rc::Rigidbody>();
    body->freezeAll();
    body->freezeAll(); // no change, no line
    body->releaseAll();
    // Deactivating the object is enough for a "removed" line; the component itself stays on it.
    machine.setActive(false);
    EXPECT_EQ(events("physics"), (std::vector<std::string>{
                                     "Machine added [1.0,2.0,-3.0]", "Machine frozen [1.0,2.0,-3.0]",
                                     "Machine released [1.0,2.0,-3.0]", "Machine removed [1.0,2.0,-3.0]"}));
}
