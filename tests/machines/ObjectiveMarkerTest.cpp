#include "machines/ObjectiveMarker.h"

#include "TaskStage.h"
#include "platform/core/Runtime.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Widgets.h"

#include <gtest/gtest.h>

using machinetest::makeObject;
using rc::Object;
using rc::test::RuntimeTestContext;

namespace {

/// A camera 2 m up at the origin looking along +Z, a 1280 × 720 canvas with the marker, and a stop zone.
struct MarkerRig {
    RuntimeTestContext ctx;
    rc::Scene& scene = ctx.scene();
    Object& camera = makeObject(scene, "Camera");
    Object& canvas = makeObject(scene, "Canvas");
    Object& holder = makeObject(scene, "Objective", &canvas);
    Object& marker = makeObject(scene, "Marker", &holder);
    ObjectiveMarker* om = holder.addComponent<ObjectiveMarker>();
    rc::Image* pin = makeObject(scene, "Pin", &marker).addComponent<rc::Image>();
    rc::Text* distance = makeObject(scene, "Distance", &marker).addComponent<rc::Text>();
    Object& zone = makeObject(scene, "StayArea");

    MarkerRig() {
        camera.transform().setPosition({0.0f, 2.0f, 0.0f});
        camera.addComponent<rc::Camera>()->fieldOfView = 60.0f;
        canvas.addComponent<rc::Canvas>();
        auto* stretch = holder.addComponent<rc::RectTransform>();
        stretch->anchorMin = {0.0f, 0.0f};
        stretch->anchorMax = {1.0f, 1.0f};
        stretch->sizeDelta = {0.0f, 0.0f};
        marker.addComponent<rc::RectTransform>()->sizeDelta = {84.0f, 84.0f};
        om->marker = marker.handle();
        om->pin = pin->handleAs<rc::Image>();
        om->distanceText = distance->handleAs<rc::Text>();
        om->liftMetres = 0.0f;
        zone.setTag("StayAreaL1");
        ctx.stepFrame();
    }
};

} // namespace

TEST(ObjectiveMarker, PinsAVisibleObjectiveAndPointsAtTheEdgeTowardsOneOffScreen) {
    // Free view: x 40..1240, y 250..515 of the canvas; the marker's centre keeps 42 more from each edge.
    struct Case {
        const char* what;
        glm::vec3 at;
        bool atEdge;
        const char* sprite;
        float x, y; // expected centre, canvas units; < 0: not checked
    };
    const Case cases[] = {
        {"straight ahead", {0.0f, 2.0f, 30.0f}, false, "arrowdown", 640.0f, 360.0f},
        {"far to the right", {60.0f, 2.0f, 5.0f}, true, "arrowright", 1198.0f, -1.0f},
        {"far to the left", {-60.0f, 2.0f, 5.0f}, true, "arrowleft", 82.0f, -1.0f},
        {"behind, a little right", {5.0f, 2.0f, -30.0f}, true, "arrowdown", -1.0f, 292.0f},
        {"ahead but low, where the driving controls are",
         {0.0f, -6.0f, 12.0f},
         true,
         "arrowdown",
         640.0f,
         292.0f},
        {"ahead but high, under the mission text", {0.0f, 9.0f, 12.0f}, true, "arrowup", 640.0f, 473.0f},
    };
    for (const Case& c : cases) {
        MarkerRig rig;
        rig.zone.transform().setPosition(c.at);
        rig.ctx.stepFrame();
        ASSERT_EQ(rig.om->objective(), &rig.zone) << c.what;
        EXPECT_TRUE(rig.marker.activeSelf()) << c.what;
        EXPECT_EQ(rig.om->atEdge(), c.atEdge) << c.what;
        EXPECT_EQ(rig.pin->sprite, c.sprite) << c.what;
        const glm::vec2 expected(c.x < 0.0f ? rig.om->placed().x : c.x,
                                 c.y < 0.0f ? rig.om->placed().y : c.y);
        EXPECT_NEAR(rig.om->placed().x, expected.x, 1.0f) << c.what;
        EXPECT_NEAR(rig.om->placed().y, expected.y, 1.0f) << c.what;
        EXPECT_EQ(rig.om->placed().x > 640.5f, c.at.x > 0.0f) << c.what << ": on the side it lies";
        const int metres = int(std::lround(glm::length(c.at - glm::vec3(0.0f, 2.0f, 0.0f))));
        EXPECT_EQ(rig.distance->text, std::to_string(metres) + " m") << c.what;
    }
}

TEST(ObjectiveMarker, MovesOnFromTheStopZoneToTheNearestWorkItemAndHidesWhenAllIsDone) {
    MarkerRig rig;
    rig.zone.transform().setPosition({0.0f, 0.0f, 20.0f});
    Object& farStone = makeObject(rig.scene, "Stone1");
    Object& nearStone = makeObject(rig.scene, "Stone2");
    for (Object* s : {&farStone, &nearStone})
        s->setTag("RoadParts");
    farStone.transform().setPosition({0.0f, 0.0f, 40.0f});
    nearStone.transform().setPosition({3.0f, 0.0f, 10.0f});
    rig.ctx.stepFrame();
    EXPECT_EQ(rig.om->objective(), &rig.zone) << "the stop zone comes first";

    rig.zone.setActive(false); // reached
    rig.ctx.stepFrame();
    EXPECT_EQ(rig.om->objective(), &nearStone);
    nearStone.setActive(false); // picked up
    rig.ctx.stepFrame();
    EXPECT_EQ(rig.om->objective(), &farStone);
    farStone.setActive(false);
    rig.ctx.stepFrame();
    EXPECT_EQ(rig.om->objective(), nullptr);
    EXPECT_FALSE(rig.marker.activeSelf());
}

TEST(ObjectiveMarker, AnEdgeArrowThatWouldLieOnAControlOrASmallPictureMovesUpAboveIt) {
    struct Case {
        const char* what;
        bool button;    ///< a Button, else a plain picture
        glm::vec2 size; ///< canvas units, at the right edge around y 380
        bool pushedPast;
    };
    const Case cases[] = {
        {"a work button", true, {160.0f, 100.0f}, true},
        {"a small picture (speedometer)", false, {160.0f, 100.0f}, true},
        {"a band wider than 40% of the canvas", false, {600.0f, 100.0f}, false},
    };
    for (const Case& c : cases) {
        MarkerRig rig;
        Object& widget = makeObject(rig.scene, "Widget", &rig.canvas);
        auto* rect = widget.addComponent<rc::RectTransform>();
        rect->anchorMin = rect->anchorMax = {1.0f, 0.0f};
        rect->pivot = {1.0f, 0.5f};
        rect->anchoredPosition = {-20.0f, 380.0f};
        rect->sizeDelta = c.size; // top at 430
        if (c.button)
            widget.addComponent<rc::Button>();
        else
            widget.addComponent<rc::Image>();
        rig.zone.transform().setPosition({60.0f, 2.0f, 5.0f});
        rig.ctx.simulate(0.5); // a scan finds it
        ASSERT_TRUE(rig.om->atEdge()) << c.what;
        EXPECT_NEAR(rig.om->placed().x, 1198.0f, 1.0f) << c.what;
        if (c.pushedPast) {
            EXPECT_NEAR(rig.om->placed().y, 430.0f + 42.0f + 4.0f, 1.0f) << c.what << ": just above it";
            widget.setActive(false); // hidden: no obstacle after the next scan
            rig.ctx.simulate(0.5);
        }
        EXPECT_LT(rig.om->placed().y, 430.0f - 42.0f) << c.what;
    }
}

TEST(ObjectiveMarker, FindsAnObjectiveSwitchedOnLaterAndDropsOneWhoseTagChanged) {
    MarkerRig rig;
    rig.zone.setActive(false);
    Object& phase = rig.scene.createInactiveObject("LaterPhase"); // a level's next step, off at first
    Object& laterZone = makeObject(rig.scene, "StayArea", &phase);
    laterZone.setTag("StayAreaL2");
    laterZone.transform().setPosition({0.0f, 0.0f, 25.0f});
    Object& stone = makeObject(rig.scene, "Stone");
    stone.setTag("PickAble");
    stone.transform().setPosition({2.0f, 0.0f, 8.0f});
    rig.ctx.simulate(0.5);
    EXPECT_EQ(rig.om->objective(), &stone) << "the later zone is still off";

    phase.setActive(true);
    rig.ctx.simulate(0.5);
    EXPECT_EQ(rig.om->objective(), &laterZone) << "switched on: the stop zone comes first";

    phase.setActive(false);
    stone.setTag("Picked"); // what the front loader does to an item it carries
    rig.ctx.simulate(0.5);
    EXPECT_EQ(rig.om->objective(), nullptr);
    EXPECT_FALSE(rig.marker.activeSelf());
}

TEST(ObjectiveMarker, PassesOverTheWorkItemsTheMachineStandsOnAndHidesWhenOnlyThoseAreLeft) {
    // A 3 x 10 m machine at the origin facing +Z (a truck with its trailer): its box runs z -7..3.
    struct Case {
        const char* what;
        glm::vec3 stone; ///< the stone near the machine
        bool skipped;
    };
    const Case cases[] = {
        {"under the cab", {0.5f, 0.0f, 1.5f}, true},
        {"under the trailer, behind the middle", {-1.0f, 0.0f, -6.0f}, true},
        {"just beyond the front, clear of the box", {0.0f, 0.0f, 4.5f}, false},
        {"beside it, clear of the box", {3.0f, 0.0f, -2.0f}, false},
    };
    for (const Case& c : cases) {
        MarkerRig rig;
        rig.zone.setActive(false);
        Object& machine = makeObject(rig.scene, "Truck");
        machine.transform().setPosition({0.0f, 0.0f, 0.0f});
        machinetest::makeFloatingBody(machine);
        machinetest::makeVehicle(machine);
        auto* body = makeObject(rig.scene, "Body", &machine).addComponent<rc::MeshRenderer>();
        body->size = {3.0f, 2.0f, 10.0f};
        body->center = {0.0f, 1.0f, -2.0f};
        Object& near = makeObject(rig.scene, "Near");
        Object& ahead = makeObject(rig.scene, "Ahead");
        for (Object* s : {&near, &ahead})
            s->setTag("RoadParts");
        near.transform().setPosition(c.stone);
        ahead.transform().setPosition({0.0f, 0.0f, 20.0f});
        rig.ctx.simulate(0.5);
        EXPECT_EQ(rig.om->objective(), c.skipped ? &ahead : &near) << c.what;
        if (c.skipped) {
            ahead.setActive(false); // the last one beyond the machine done: only the one under it is left
            rig.ctx.simulate(0.5);
            EXPECT_EQ(rig.om->objective(), nullptr) << c.what;
            EXPECT_FALSE(rig.marker.activeSelf()) << c.what;
        }
    }
}
