/*
 * Checks the component that retypes a label's text one character every 0.125 s, with a click for
 * each, and then shows the OK button. The fixture sets the text and references while the holder is
 * inactive; create() activates it, and the first character appears during that call. Tests then
 * advance time in frames that divide the typing interval exactly.
 */
#include "flow/typeWritter.h"

#include "FlowTestKit.h"
#include "platform/core/Object.h"
#include "platform/ui/Widgets.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <string>

using flowtest::makeObject;
using rc::test::RuntimeTestContext;

namespace {

// 1/64 s frames: 0.125 s is exactly 8 frames, so waits end on the very frame.
constexpr double kFrame = 1.0 / 64.0;

struct TypingScene {
    RuntimeTestContext ctx{{}, kFrame};
    // Built from the runtime, so it must be declared after ctx.
    flowtest::PlayCounter sounds{ctx.runtime()};
    rc::Object* holder = &ctx.scene().createInactiveObject("Briefing");
    rc::Object* ok = &makeObject(ctx.scene(), "Ok", holder, false);
    // Before the label: a source plays only once it is created, and objects are created in order.
    rc::AudioSource* click = &flowtest::makeSound(ctx.scene(), "click", holder);
    rc::Object* textObject = &makeObject(ctx.scene(), "Story", holder);
    rc::Text* label = textObject->addComponent<rc::Text>();
    typeWritter* writer = nullptr;

    explicit TypingScene(const std::string& text) {
        // The text has to be there before activation, since the writer takes its story from the
        // label.
        label->setText(text);
        writer = textObject->addComponent<typeWritter>();
        writer->sound = click->handleAs<rc::AudioSource>();
        writer->okButton = ok->handle();
    }
    void create() { holder->setActive(true); }
};

} // namespace

TEST(typeWritter, A24CharacterTextTakesThreeSecondsThenShowsOk) {
    const std::string text = "Drive to the yellow zone"; // 24 characters
    ASSERT_EQ(text.size(), 24u);
    TypingScene scene(text);
    scene.create();
    EXPECT_EQ(scene.writer->story, text);
    EXPECT_EQ(scene.label->text, "D"); // the first character is typed at creation
    EXPECT_EQ(scene.sounds.plays("click"), 1);

    const double t0 = scene.ctx.time().time;
    // Character n appears at (n - 1) * 0.125 s, so the 13th is due at 1.5 s; one frame earlier 12
    // are shown.
    scene.ctx.simulate(1.5 - kFrame);
    EXPECT_EQ(scene.label->text, text.substr(0, 12));
    scene.ctx.simulate(1.5);
    EXPECT_EQ(scene.label->text, text);
    EXPECT_FALSE(scene.ok->activeSelf()); // one frame before 3 s
    scene.ctx.stepFrame();
    EXPECT_TRUE(scene.ok->activeSelf());
    // Exact equality is possible because 1/64 has an exact binary form, so adding frames loses
    // nothing.
    EXPECT_DOUBLE_EQ(scene.ctx.time().time - t0, 3.0);
    EXPECT_EQ(scene.sounds.plays("click"), 24);
}

TEST(typeWritter, EmptyTextShowsOkAtOnce) {
    TypingScene scene("");
    scene.create();
    EXPECT_TRUE(scene.ok->activeSelf());
    EXPECT_EQ(scene.sounds.plays("click"), 0);
}

TEST(typeWritter, TypesWholeUtf8Characters) {
    // The literal is split because b is also a hex digit and would otherwise be read as part of
    // the escape before it.
    const std::string text = "A\xC3\xB1"
                             "b"; // "Añb": three characters, four bytes
    TypingScene scene(text);
    scene.create();
    scene.ctx.simulate(0.125);
    EXPECT_EQ(scene.label->text, "A\xC3\xB1");
    scene.ctx.simulate(0.25 + kFrame);
    EXPECT_EQ(scene.label->text, text);
    EXPECT_TRUE(scene.ok->activeSelf());
    EXPECT_EQ(scene.sounds.plays("click"), 3);
}

TEST(typeWritter, TextSetMeanwhileGetsTheRestAppended) {
    TypingScene scene("abcd");
    scene.create();
    // Replaces the "a" already typed; b, c and d are then added to whatever the label holds.
    scene.label->setText("X");
    scene.ctx.simulate(0.5 + kFrame);
    EXPECT_EQ(scene.label->text, "Xbcd");
}

TEST(typeWritter, WithoutALabelItReportsAndDoesNothing) {
    RuntimeTestContext ctx;
    rc::Object& o = ctx.scene().createInactiveObject("Plain");
    rc::Object& ok = makeObject(ctx.scene(), "Ok", &o, false);
    auto* writer = o.addComponent<typeWritter>();
    writer->okButton = ok.handle();
    o.setActive(true);
    // Long enough for several characters, yet OK stays hidden, unlike with an empty text.
    ctx.simulate(0.5);
    EXPECT_TRUE(ctx.logged("has no Text"));
    EXPECT_FALSE(ok.activeSelf());
}
