/*
 * Checks a trigger that takes in stones, counts two for each and reveals the piece of the
 * fractured stock whose index is the new count. CrossRig fills the stock with hidden pieces and
 * sets the starting count; a test drops stones one at a time and reads which pieces have appeared.
 */
#include "machines/crossPoint.h"

#include "TaskStage.h"
#include "platform/core/Runtime.h"
#include "platform/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include <vector>

using machinetest::makeBoxAt;
using machinetest::makeObject;
using rc::Object;
using rc::test::RuntimeTestContext;

namespace {

/// A crossing point (a 2 m trigger cube with `crossPoint`) and a fractured stock
/// of hidden pieces; stones are weightless balls put into it.
struct CrossRig {
    RuntimeTestContext ctx;
    machinetest::TaskStage stage{ctx};
    Object& point = makeBoxAt(ctx.scene(), "CrossPoint", "Untagged", {0, 0, 0}, glm::vec3(2.0f), true);
    crossPoint* cp = point.addComponent<crossPoint>();
    std::vector<Object*> pieces;

    CrossRig(int pieceCount, float startCount) {
        // A piece has the same index in `pieces` and in the component's stock, so revealed()
        // returns stock indices.
        for (int i = 0; i < pieceCount; ++i) {
            pieces.push_back(&makeObject(ctx.scene(), "Piece" + std::to_string(i), nullptr, false));
            cp->fracturedStock.push_back(pieces.back()->handle());
        }
        cp->count = startCount;
        ctx.stepFrame();
    }
    // Runs frames until a physics step has passed, so the entry has been handled on return. A
    // stone taken in is hidden, and the reference is still used afterwards to check that.
    Object& dropStone(const std::string& tag = crossPoint::kStoneTag) {
        Object& s = ctx.scene().createObject("Stone");
        s.setTag(tag);
        s.addComponent<rc::SphereCollider>()->setRadius(0.2f);
        machinetest::makeFloatingBody(s);
        const double before = ctx.time().fixedTime;
        while (ctx.time().fixedTime == before)
            ctx.stepFrame();
        return s;
    }
    std::vector<int> revealed() const {
        std::vector<int> out;
        for (size_t i = 0; i < pieces.size(); ++i)
            if (pieces[i]->activeSelf()) out.push_back(int(i));
        return out;
    }
};

} // namespace

// Counts 2, 4 and 6 reveal those pieces of seven. The odd ones and piece 0 are skipped, and count
// 8 is past the end of the stock.
TEST(crossPoint, EachStoneIsTakenCountsTwoAndRevealsTheEvenPieces) {
    CrossRig rig(7, 0.0f);
    for (int i = 1; i <= 4; ++i) {
        Object& s = rig.dropStone();
        EXPECT_FALSE(s.activeSelf());
        EXPECT_EQ(rig.cp->count, 2.0f * float(i));
    }
    EXPECT_EQ(rig.revealed(), (std::vector<int>{2, 4, 6}));
    EXPECT_EQ(rig.stage.shownPercent(), "8%"); // the fourth stone counted but revealed nothing
}

// Fifty stones at two each reach 100 although the stock has only three pieces, so completion
// depends on the count and not on pieces left to reveal.
TEST(crossPoint, FiftyStonesFromZeroComplete) {
    CrossRig rig(3, 0.0f);
    for (int i = 1; i <= 50; ++i) {
        rig.dropStone();
        ASSERT_EQ(rig.stage.completed(), i == 50) << i;
    }
    // Armed only after completion, so that the music can be stopped again only by the untagged
    // entry that follows.
    rig.stage.armMusic();
    Object& other = rig.dropStone("Untagged");
    EXPECT_TRUE(other.activeSelf());
    EXPECT_EQ(rig.cp->count, 100.0f);
    EXPECT_TRUE(rig.stage.musicStopped()); // every later entry completes again
    EXPECT_EQ(rig.stage.shownPercent(), "100%");
}

// The bounds test uses the unrounded count and the index the rounded one. From 0.7 the count
// becomes 2.7, passes the test against 3, then rounds to the missing index 3: an error is logged,
// nothing is revealed, and the stone still counts.
TEST(crossPoint, ARoundedIndexOutsideTheStockIsSkippedWithAnError) {
    const struct {
        float start;
        std::vector<int> revealed;
        bool error;
    } cases[] = {
        {0.5f, {2}, false}, // 2.5 rounds to the even 2
        {0.7f, {}, true},   // 2.7 is below 3 entries but rounds to 3
        {1.0f, {}, false},  // 3 is not below 3 entries: nothing to reveal
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        CrossRig rig(3, c.start);
        rig.dropStone();
        EXPECT_EQ(rig.revealed(), c.revealed);
        EXPECT_EQ(rig.stage.problemsOf("crossPoint"), c.error ? 1 : 0);
        EXPECT_NEAR(rig.cp->count, c.start + 2.0f, 1e-6f);
    }
}
