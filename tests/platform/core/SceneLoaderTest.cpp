/*
 * Feeds JSON scenes to SceneLoader and checks the objects that come out or the exact error text.
 * Most tests pass text through the fixture's load, which builds under a fresh inactive holder,
 * while pieces named by "include" are first written to a temporary content folder. The last two
 * tests go through SceneManager in a second runtime whose content folder is that same directory,
 * to cover activation and the reuse of parsed files. Component data lands in a probe type that
 * must be registered with each runtime before it loads anything.
 */
#include "platform/core/SceneLoader.h"
#include "platform/core/SceneManager.h"
#include "platform/core/TypeBuilder.h"

#include "support/NestedScene.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace rc;
using namespace rc::test;

namespace {

// Has one member for each kind of value the loader is tested on: scalars, vectors, a colour,
// lists, handles to objects and components, and an event list.
class Probe : public Component {
  public:
    int count = 0;
    float speed = 0.0f;
    bool flag = false;
    std::string label;
    glm::vec3 offset{0.0f};
    glm::vec4 tint{1.0f};
    std::vector<int> numbers;
    Handle<Object> target;
    std::vector<Handle<Object>> targets;
    Handle<Probe> peer;
    EventList onPress;
    std::vector<int> calls;

    // Records -1 so that a call without an argument can be told apart from pick, which records its
    // argument. The order of calls stays visible too.
    void hit() { calls.push_back(-1); }
    void pick(int n) { calls.push_back(n); }

    // The strings are the keys that scene files use under "fields" and "op". A key not listed here
    // is reported as an unknown field, even if the member exists.
    static void describe(TypeBuilder<Probe>& t) {
        t.field("count", &Probe::count);
        t.field("speed", &Probe::speed);
        t.field("flag", &Probe::flag);
        t.field("label", &Probe::label);
        t.field("offset", &Probe::offset);
        t.color("tint", &Probe::tint);
        t.field("numbers", &Probe::numbers);
        t.field("target", &Probe::target);
        t.field("targets", &Probe::targets);
        t.field("peer", &Probe::peer);
        t.field("onPress", &Probe::onPress);
        t.op("hit", &Probe::hit);
        t.op("pick", &Probe::pick);
    }
};

// Each test gets its own runtime and content folder, and the folder is deleted with whatever the
// test wrote into it.
struct LoaderFixture : ::testing::Test {
    RuntimeTestContext ctx;
    std::filesystem::path dir = RuntimeTestContext::makeTempDir("loader");
    LoaderFixture() { ctx.runtime().types().add<Probe>("Probe"); }
    ~LoaderFixture() override { std::filesystem::remove_all(dir); }

    void write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories((dir / name).parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and a load right after it sees the whole text.
        std::ofstream(dir / name) << text;
    }
    Status load(const std::string& text, Object** holderOut = nullptr) {
        // Loaded objects sit under an inactive parent, so they are not active in the hierarchy,
        // whatever their own "active" says. Each call adds another holder to the same scene.
        Object& holder = ctx.scene().createInactiveObject("holder");
        if (holderOut) *holderOut = &holder;
        SceneLoader loader(ctx.runtime().types(), dir);
        // The text is passed directly and "test.json" is just the name that errors begin with.
        // Includes are looked up in dir.
        return loader.loadText(text, "test.json", ctx.scene(), holder);
    }
};

} // namespace

TEST_F(LoaderFixture, FillsEveryKindOfFieldAndResolvesReferences) {
    Object* holder = nullptr;
    // A refers to "b" and "pb" before B appears in the text, so references can be resolved only
    // once all objects exist. An object id also serves for a component handle or operation: "peer"
    // and "pick" both name "b" and reach its Probe.
    Status s = load(R"({"objects": [
      {"name": "A", "id": "a", "tag": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0],
       "components": [{"type": "Probe", "id": "pa", "fields": {
          "count": 3, "speed": 1.5, "flag": true, "label": "hi", "offset": [1, 0, 0], "tint": "#ff000080",
          "numbers": [1, 2], "target": {"ref": "b"}, "targets": [{"ref": "a"}, {"ref": "b"}],
          "peer": {"ref": "b"}, "onPress": [{"ref": "b", "op": "pick", "arg": 7}, {"ref": "pb", "op": "hit"},
                                             {"ref": "b", "op": "SetActive", "arg": false}]}}]},
      {"name": "B", "id": "b", "active": true, "components": [{"type": "Probe", "id": "pb"}],
       "children": [{"name": "C", "active": false}]}
    ]})",
                    &holder);
    ASSERT_TRUE(s) << s.error;
    Object* a = holder->find("A");
    Object* b = holder->find("B");
    ASSERT_TRUE(a && b);
    auto* p = a->getComponent<Probe>();
    EXPECT_EQ(p->count, 3);
    EXPECT_FLOAT_EQ(p->speed, 1.5f);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->label, "hi");
    EXPECT_EQ(a->tag(), "Player");
    EXPECT_NEAR(a->transform().localEulerAngles().y, 90.0f, 1e-3f);
    // The last two hex digits are alpha: 80 is 128, hence 128/255.
    EXPECT_NEAR(p->tint.a, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(p->numbers, (std::vector<int>{1, 2}));
    EXPECT_EQ(p->target.get(), b);
    ASSERT_EQ(p->targets.size(), 2u);
    EXPECT_EQ(p->targets[0].get(), a);
    EXPECT_EQ(p->peer.get(), b->getComponent<Probe>());
    EXPECT_FALSE(holder->find("B/C")->activeSelf());
    p->onPress.invoke();
    // Calls arrive in the order listed in the file: pick with 7, then hit. SetActive comes last
    // and turns off B, which the file had loaded as active.
    EXPECT_EQ(b->getComponent<Probe>()->calls, (std::vector<int>{7, -1}));
    EXPECT_FALSE(b->activeSelf());
}

TEST_F(LoaderFixture, BadFilesFailWithFileObjectPathAndField) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Messages run from file to object path to component and field, then the reason. Nested
    // objects are joined with a slash, as in A/B, and "(top)" stands in where there is no
    // enclosing object. In the "pick" case the id comes after the components that use it, and the
    // complaint is still about the missing argument, so key order does not matter.
    const Case cases[] = {
        {R"({"objects": [ {"name": "A",, } ]})", "test.json: syntax error"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "test.json: A: Nope: unknown component type"},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Probe", "fields": {"countt": 1}}]}]}]})",
         "test.json: A/B: Probe.countt: unknown field"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"count": "three"}}]}]})",
         "test.json: A: Probe.count: expected an integer"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"target": {"ref": "ghost"}}}]}]})",
         "test.json: A: Probe.target: no object or component with id \"ghost\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"onPress": [{"ref": "a", "op": "pick"}]}}], "id": "a"}]})",
         "Probe.onPress: [0]: operation pick needs an integer \"arg\""},
        {R"({"objects": [{"name": "A", "id": "x"}, {"name": "B", "id": "x"}]})",
         "test.json: B: id: duplicate id \"x\""},
        {R"({"objects": [{"name": "A", "position": [1, 2]}]})", "test.json: A: position: expected [x, y, z]"},
        {R"({"objects": [{"name": "A", "colour": 1}]})", "test.json: A: unknown key \"colour\""},
        {R"([1, 2])", "must be a JSON object"},
        {R"({"objects": [{"include": "../secret.json"}]})",
         "test.json: (top): include: \"../secret.json\" goes up with \"..\" (files stay inside the content "
         "folder)"},
        {R"({"objects": [{"include": "/etc/passwd"}]})", "\"/etc/passwd\" is an absolute path"},
    };
    for (const Case& c : cases) {
        Status s = load(c.text);
        EXPECT_FALSE(s) << c.text;
        EXPECT_NE(s.error.find(c.expected), std::string::npos)
            << "got: " << s.error << "\nwanted: " << c.expected;
    }
}

TEST_F(LoaderFixture, NumbersMustFitTheirFieldAndSayWhereTheyAre) {
    struct Case {
        const char* fields;
        const char* expected;
    };
    // Values are checked before they are narrowed. 18446744073709551615 is the largest unsigned
    // 64-bit number and would turn into -1 if simply cast. 1e39 fits a double but not a float,
    // whose limit is about 3.4e38, so it gets a range error, while 1e400 is too big even for a
    // double and fails as syntax. The argument for "hit" is range-checked although that operation
    // takes none.
    const Case cases[] = {
        {R"("count": 1e30)",
         "test.json: A: Probe.count: 1e+30 does not fit an integer (-2147483648 to 2147483647) "
         "(at /objects/0/components/0/fields/count)"},
        {R"("count": 99999999999)", "Probe.count: 99999999999 does not fit an integer"},
        {R"("count": -2147483649)", "Probe.count: -2147483649 does not fit an integer"},
        {R"("count": 18446744073709551615)", "Probe.count: 18446744073709551615 does not fit an integer"},
        {R"("count": 2.5)", "Probe.count: expected an integer, got 2.5"},
        {R"("speed": 1e39)", "Probe.speed: 1e+39 is outside the range of a float"},
        {R"("speed": -1e300)", "Probe.speed: -1e+300 is outside the range of a float"},
        {R"("speed": 1e400)", "test.json: syntax error at byte"},
        {R"("numbers": [1, 2, 3e10])",
         "Probe.numbers: [2]: 30000000000.0 does not fit an integer (-2147483648 to "
         "2147483647) (at /objects/0/components/0/fields/numbers)"},
        {R"("offset": [0, 1e39, 0])", "Probe.offset: [1]: 1e+39 is outside the range of a float"},
        {R"("tint": [1, 1, 1e39])", "Probe.tint: [2]: 1e+39 is outside the range of a float"},
        {R"("onPress": [{"ref": "a", "op": "pick", "arg": 1e30}])",
         "[0]: operation pick needs an integer \"arg\""},
        {R"("onPress": [{"ref": "a", "op": "pick", "arg": 2.5}])",
         "[0]: operation pick needs an integer \"arg\""},
        {R"("onPress": [{"ref": "a", "op": "hit", "arg": 1e39}])",
         "[0]: \"arg\": 1e+39 is outside the range of a float"},
    };
    for (const Case& c : cases) {
        // The object has the id "a" so that the onPress cases can refer to their own Probe.
        const std::string text =
            std::string(
                R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "Probe", "fields": {)") +
            c.fields + "}}]}]}";
        Status s = load(text);
        EXPECT_FALSE(s) << c.fields;
        EXPECT_NE(s.error.find(c.expected), std::string::npos)
            << "got: " << s.error << "\nwanted: " << c.expected;
        // An error must fit on one line, including those that come from the parser.
        EXPECT_EQ(s.error.find('\n'), std::string::npos) << s.error;
    }
    // Whole numbers written as floats and the ends of the ranges still load.
    Object* holder = nullptr;
    Status s = load(R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {
        "count": 2147483647.0, "numbers": [-2147483648, 3.0], "speed": -3.4e38}}]}]})",
                    &holder);
    ASSERT_TRUE(s) << s.error;
    auto* p = holder->find("A")->getComponent<Probe>();
    // 2147483647.0 is accepted because it has no fractional part and is exactly the largest int.
    // In the same way 3.0 becomes 3 in the list below.
    EXPECT_EQ(p->count, 2147483647);
    EXPECT_EQ(p->numbers, (std::vector<int>{-2147483648, 3}));
    EXPECT_FLOAT_EQ(p->speed, -3.4e38f);
}

TEST_F(LoaderFixture, DeepNestingIsRefusedWhileReading) {
    // Nesting this deep could exhaust the stack of a recursive reader, so the limit has to apply
    // during reading and not after a full tree has been built.
    const std::string deepArray = std::string(50000, '[') + std::string(50000, ']');
    const std::string deepObjects = nestedScene(50000);
    // This one stays within the 192 levels of JSON and goes past the separate limit on objects
    // within objects, so it must produce the other message.
    const std::string justTooManyObjects = nestedScene(SceneLoader::kMaxObjectDepth + 2);
    struct Case {
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"numbers": )" + deepArray +
             "}}]}]}",
         "test.json: arrays and objects nest deeper than 192 levels"},
        {deepObjects, "test.json: arrays and objects nest deeper than 192 levels"},
        {justTooManyObjects, ": objects nest too deep"},
    };
    for (const Case& c : cases) {
        Status s = load(c.text);
        EXPECT_FALSE(s);
        // The input can be a hundred thousand characters or more, so the failure output shows only
        // the start of the error.
        EXPECT_NE(s.error.find(c.expected), std::string::npos) << "got: " << s.error.substr(0, 300);
    }
    // The same limit holds inside an included piece.
    write("deep.json", R"({"object": {"name": "D", "components": [{"type": "Probe", "fields": {"numbers": )" +
                           deepArray + "}}]}}");
    // The error names deep.json, the file with the bad nesting, and not the scene that includes
    // it.
    Status s = load(R"({"objects": [{"include": "deep.json"}]})");
    EXPECT_NE(s.error.find("deep.json: arrays and objects nest deeper than 192 levels"), std::string::npos)
        << s.error;
}

TEST_F(LoaderFixture, IncludesPiecesWithOverridesAndLocalIds) {
    write("pieces/machine.json", R"({"object": {"name": "Machine", "id": "root",
        "components": [{"type": "Probe", "fields": {"count": 1, "target": {"ref": "arm"}}}],
        "children": [{"name": "Arm", "id": "arm", "components": [{"type": "Probe", "fields": {"count": 2}}]}]}})");
    Object* holder = nullptr;
    // Both inclusions bring the id "arm" without a duplicate error, because ids inside a piece are
    // local to that inclusion. From outside, the id given to the inclusion is put in front, so
    // "m2/arm" means the arm of Right. Override keys are paths below the piece's root, and their
    // components are picked by type name.
    Status s = load(R"({"objects": [
        {"include": "pieces/machine.json", "id": "m1", "name": "Left", "position": [-5, 0, 0]},
        {"include": "pieces/machine.json", "id": "m2", "name": "Right",
         "overrides": {"Arm": {"active": false, "components": {"Probe": {"count": 9}}}}},
        {"name": "Watcher", "components": [{"type": "Probe", "fields": {"target": {"ref": "m2/arm"}}}]}
    ]})",
                    &holder);
    ASSERT_TRUE(s) << s.error;
    Object* left = holder->find("Left");
    Object* right = holder->find("Right");
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->transform().localPosition().x, -5.0f);
    // Each inclusion's reference stays inside it.
    EXPECT_EQ(left->getComponent<Probe>()->target.get(), left->find("Arm"));
    EXPECT_EQ(right->getComponent<Probe>()->target.get(), right->find("Arm"));
    EXPECT_EQ(left->find("Arm")->getComponent<Probe>()->count, 2);
    // The override reaches Right alone. Left keeps the 2 written in the piece.
    EXPECT_EQ(right->find("Arm")->getComponent<Probe>()->count, 9);
    EXPECT_FALSE(right->find("Arm")->activeSelf());
    EXPECT_EQ(holder->find("Watcher")->getComponent<Probe>()->target.get(), right->find("Arm"));
}

TEST_F(LoaderFixture, EachInclusionOfASharedPieceKeepsItsChangesToItself) {
    write("wheel.json",
          R"({"object": {"name": "Wheel", "components": [{"type": "Probe", "fields": {"count": 1}}]}})");
    write("cart.json", R"({"object": {"name": "Cart", "children": [
        {"include": "wheel.json", "name": "Front"},
        {"name": "Seat", "components": [{"type": "Probe", "fields": {"count": 3, "label": "seat"}}]}]}})");
    Object* holder = nullptr;
    // The three carts share one piece, which itself includes another. A and B change it in
    // different ways and C changes just the name, so C, loaded last, would reveal any change that
    // leaked into shared data. B's "Extra" is both added and overridden by the same entry, which
    // works only if added children are in place before overrides are applied.
    Status s = load(R"({"objects": [
        {"include": "cart.json", "name": "A",
         "overrides": {"Front": {"active": false}, "Seat": {"components": {"Probe": {"count": 7}}}}},
        {"include": "cart.json", "name": "B", "children": [{"name": "Extra"}],
         "overrides": {"Extra": {"tag": "Spare"}, "Front": {"position": [0, 0, -2]}}},
        {"include": "cart.json", "name": "C"}
    ]})",
                    &holder);
    ASSERT_TRUE(s) << s.error;
    // What each cart should look like: values no override touched must equal those in the pieces,
    // such as a seat count of 3 and a front wheel at z 0.
    struct Expect {
        const char* cart;
        bool frontActive;
        float frontZ;
        int seatCount;
        bool extra;
    };
    for (const Expect& e : {Expect{"A", false, 0.0f, 7, false}, Expect{"B", true, -2.0f, 3, true},
                            Expect{"C", true, 0.0f, 3, false}}) {
        Object* cart = holder->find(e.cart);
        ASSERT_TRUE(cart) << e.cart;
        Object* front = cart->find("Front");
        Object* seat = cart->find("Seat");
        ASSERT_TRUE(front && seat) << e.cart;
        EXPECT_EQ(front->activeSelf(), e.frontActive) << e.cart;
        EXPECT_EQ(front->transform().localPosition().z, e.frontZ) << e.cart;
        // Position and active state are overridden on the wheel, while its component data must
        // come through two levels of inclusion unchanged.
        EXPECT_EQ(front->getComponent<Probe>()->count, 1) << e.cart;
        EXPECT_EQ(seat->getComponent<Probe>()->count, e.seatCount) << e.cart;
        EXPECT_EQ(seat->getComponent<Probe>()->label, "seat")
            << e.cart << ": overridden fields keep the others";
        EXPECT_EQ(cart->find("Extra") != nullptr, e.extra) << e.cart;
        if (e.extra) {
            EXPECT_EQ(cart->find("Extra")->tag(), "Spare");
        }
    }
}

TEST_F(LoaderFixture, IncludeCyclesAndMissingPiecesAreErrors) {
    write("a.json", R"({"object": {"name": "A", "children": [{"include": "b.json"}]}})");
    write("b.json", R"({"object": {"name": "B", "children": [{"include": "a.json"}]}})");
    // a.json leads to b.json and back to a.json. The loader must stop at the second visit and name
    // the file that closes the loop.
    Status s = load(R"({"objects": [{"include": "a.json"}]})");
    EXPECT_FALSE(s);
    EXPECT_NE(s.error.find("include cycle through \"a.json\""), std::string::npos) << s.error;
    s = load(R"({"objects": [{"include": "missing.json"}]})");
    EXPECT_NE(s.error.find("\"missing.json\": cannot open file"), std::string::npos) << s.error;
}

TEST_F(LoaderFixture, ALinkedPieceOrSceneOutsideTheContentFolderIsRefused) {
    const auto outside = RuntimeTestContext::makeTempDir("outside");
    std::ofstream(outside / "piece.json") << R"({"object": {"name": "Away"}})";
    std::filesystem::create_symlink(outside / "piece.json", dir / "linked.json");
    // Here the link is a folder in the middle of the path. The file at the end is an ordinary one,
    // so looking at the last name alone would not notice it.
    std::filesystem::create_directory_symlink(outside, dir / "linkdir");
    write("pieces/inside.json", R"({"object": {"name": "Here"}})");
    std::filesystem::create_symlink(dir / "pieces" / "inside.json",
                                    dir / "alias.json"); // a link that stays inside
    // Errors print the resolved target. The temporary folder may itself be reached through a link
    // on some systems, so the expected path has to be resolved the same way.
    const std::string away = std::filesystem::weakly_canonical(outside / "piece.json").string();
    struct Case {
        const char* include;
        std::string expected; ///< empty: loads
    };
    // A link is not refused for being a link: alias.json resolves to a file within the content
    // folder and loads.
    const Case cases[] = {
        {"linked.json", "include: \"linked.json\" leads to " + away + " through a link"},
        {"linkdir/piece.json", "include: \"linkdir/piece.json\" leads to " + away + " through a link"},
        {"alias.json", ""},
    };
    for (const Case& c : cases) {
        Status s = load(std::string(R"({"objects": [{"include": ")") + c.include + "\"}]}");
        if (c.expected.empty()) {
            EXPECT_TRUE(s) << s.error;
        } else {
            EXPECT_NE(s.error.find(c.expected), std::string::npos)
                << "got: " << s.error << "\nwanted: " << c.expected;
        }
    }
    // The rule covers the scene file itself as well as the pieces it includes, so loadFile is
    // called here without any include.
    SceneLoader loader(ctx.runtime().types(), dir);
    Object& holder = ctx.scene().createInactiveObject("holder");
    EXPECT_NE(loader.loadFile("linked.json", ctx.scene(), holder).error.find("through a link"),
              std::string::npos);
    // This folder is not below dir, so the fixture does not delete it. Its own cleanup removes the
    // links but does not follow them.
    std::filesystem::remove_all(outside);
}

TEST_F(LoaderFixture, NothingGoesLiveUntilTheSceneManagerActivatesIt) {
    ctx.runtime().scenes().setBuildList({{"Scene", "scene.json", {}}});
    write("scene.json",
          R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"count": 4}}]}]})");
    RuntimeSettings settings;
    settings.contentDir = dir;
    // A second runtime is needed because the content folder is given through the settings at
    // construction. It has its own type registry, so Probe is registered again.
    RuntimeTestContext inner(settings);
    inner.runtime().types().add<Probe>("Probe");
    inner.runtime().scenes().setBuildList({{"Scene", "scene.json", {}}});
    // Index 0 is the single entry in the build list.
    ASSERT_TRUE(inner.runtime().scenes().loadNow(0));
    Object* a = inner.scene().findByPath("A");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->activeInHierarchy());
    // Unlike the fixture's load, which leaves objects under an inactive holder, the manager's load
    // ends with the root active and its component created.
    EXPECT_TRUE(a->getComponent<Probe>()->created());
    EXPECT_EQ(a->getComponent<Probe>()->count, 4);
}

TEST_F(LoaderFixture, LoadsParseAFileAgainOnlyWhenItsBytesChanged) {
    RuntimeSettings settings;
    settings.contentDir = dir;
    RuntimeTestContext game(settings);
    game.runtime().types().add<Probe>("Probe");
    SceneManager& scenes = game.runtime().scenes();
    scenes.setBuildList({{"Scene", "scene.json", {}}});
    const std::string scene = R"({"objects": [{"include": "piece.json", "name": "%"}]})";
    const auto sceneNamed = [&](const std::string& name) {
        std::string s = scene;
        // The lambda's deduced return type drops the reference that replace returns, so the caller
        // gets a copy and not a reference to the dead local.
        return s.replace(s.find('%'), 1, name);
    };
    const auto pieceCounting = [](int n) {
        return R"({"object": {"name": "P", "components": [{"type": "Probe", "fields": {"count": )" +
               std::to_string(n) + "}}]}}";
    };
    struct Step {
        const char* what;
        std::string sceneText; ///< empty: leave the file as it is
        std::string pieceText; ///< empty: leave it; "-": remove it
        bool loads;
        const char* name;  ///< the root that is live afterwards
        int count;         ///< its probe's count
        size_t parses;     ///< parses so far
        const char* error; ///< part of the load's error
    };
    // Steps build on the files and parse count left by earlier ones, so their order matters. The
    // first load parses scene and piece, giving 2, and each later change adds one for the changed
    // file alone. Going from count 1 to 5 keeps the file size, so size cannot be what reveals the
    // edit. A broken piece still counts as a parse, while a missing one does not. When the piece
    // returns with the bytes last parsed, the count stays at 6.
    const Step steps[] = {
        {"first load", sceneNamed("Aa"), pieceCounting(1), true, "Aa", 1, 2, ""},
        {"nothing changed", "", "", true, "Aa", 1, 2, ""},
        {"piece edited in place, same size", "", pieceCounting(5), true, "Aa", 5, 3, ""},
        {"scene edited", sceneNamed("Bb"), "", true, "Bb", 5, 4, ""},
        {"piece broken", "", "{\"object\": ", false, "Bb", 5, 5, "piece.json"},
        {"piece mended", "", pieceCounting(7), true, "Bb", 7, 6, ""},
        {"mended piece again", "", "", true, "Bb", 7, 6, ""},
        {"piece removed", "", "-", false, "Bb", 7, 6, "\"piece.json\": cannot open file"},
        {"piece back as it was kept", "", pieceCounting(7), true, "Bb", 7, 6, ""},
    };
    for (const Step& step : steps) {
        if (!step.sceneText.empty()) write("scene.json", step.sceneText);
        if (step.pieceText == "-") {
            std::filesystem::remove(dir / "piece.json");
        } else if (!step.pieceText.empty()) {
            write("piece.json", step.pieceText);
        }
        const Status s = scenes.loadNow(0);
        EXPECT_EQ(bool(s), step.loads) << step.what << ": " << s.error;
        if (!step.loads) {
            EXPECT_NE(s.error.find(step.error), std::string::npos) << step.what << ": " << s.error;
        }
        game.stepFrames(1);
        // After a failed load this must still find the earlier root with its earlier count, so an
        // error leaves the running scene in place.
        Object* root = game.scene().findByPath(step.name);
        ASSERT_NE(root, nullptr) << step.what;
        ASSERT_NE(root->getComponent<Probe>(), nullptr) << step.what;
        EXPECT_EQ(root->getComponent<Probe>()->count, step.count) << step.what;
        // The counter is cumulative. A rise without a file change means the kept parse was not
        // used, and a missing rise after an edit means stale data was.
        EXPECT_EQ(scenes.parsedFiles().parses(), step.parses) << step.what;
    }
}
