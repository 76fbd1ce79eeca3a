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

/// The player machine at `position`: one mesh box of `size` centred `centre` above its origin.
Object& makeMachine(MarkerRig& rig, const glm::vec3& position, const glm::vec3& size,
                    const glm::vec3& centre) {
    Object& machine = makeObject(rig.scene, "Machine");
    machine.transform().setPosition(position);
    machinetest::makeFloatingBody(machine);
    machinetest::makeVehicle(machine);
    auto* body = makeObject(rig.scene, "Body", &machine).addComponent<rc::MeshRenderer>();
    body->size = size;
    body->center = centre;
    return machine;
}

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

TEST(ObjectiveMarker, AMarkerThatWouldLieOnAControlOrASmallPictureMovesBesideItInsideTheFreeView) {
    // The arrow for an objective far to the right sits at x 1198, y about 381 (free view: centre
    // x 82..1198, y 292..473). A widget at the right edge, x 1100..1260, from `bottom` up `size.y`.
    struct Case {
        const char* what;
        bool button; ///< a Button, else a plain picture
        glm::vec2 size;
        float bottom;
        float x, y; ///< where the marker's centre goes; y < 0: where it was without the widget
    };
    const Case cases[] = {
        // No room above (the mission text) or below (the driving controls): beside it, to the left.
        {"a work button as tall as the free view's middle", true, {160.0f, 100.0f}, 330.0f, 1054.0f, -1.0f},
        {"a small picture (speedometer)", false, {160.0f, 100.0f}, 330.0f, 1054.0f, -1.0f},
        {"a low button with room above it", true, {160.0f, 50.0f}, 300.0f, 1198.0f, 396.0f},
        {"a high button with room below it", true, {160.0f, 50.0f}, 420.0f, 1198.0f, 374.0f},
        {"a band wider than 40% of the canvas", false, {600.0f, 100.0f}, 330.0f, 1198.0f, -1.0f},
    };
    for (const Case& c : cases) {
        MarkerRig rig;
        Object& widget = makeObject(rig.scene, "Widget", &rig.canvas);
        auto* rect = widget.addComponent<rc::RectTransform>();
        rect->anchorMin = rect->anchorMax = {1.0f, 0.0f};
        rect->pivot = {1.0f, 0.0f};
        rect->anchoredPosition = {-20.0f, c.bottom};
        rect->sizeDelta = c.size;
        if (c.button)
            widget.addComponent<rc::Button>();
        else
            widget.addComponent<rc::Image>();
        widget.setActive(false);
        rig.zone.transform().setPosition({60.0f, 2.0f, 5.0f});
        rig.ctx.simulate(0.5);
        const glm::vec2 clear = rig.om->placed();
        ASSERT_TRUE(rig.om->atEdge()) << c.what;
        EXPECT_NEAR(clear.x, 1198.0f, 1.0f) << c.what;
        widget.setActive(true);
        rig.ctx.simulate(0.5); // a scan finds it
        EXPECT_NEAR(rig.om->placed().x, c.x, 1.0f) << c.what;
        EXPECT_NEAR(rig.om->placed().y, c.y < 0.0f ? clear.y : c.y, 1.0f) << c.what;
        EXPECT_LE(rig.om->placed().y, 473.5f) << c.what << ": never up under the mission text";
        widget.setActive(false); // hidden: no obstacle after the next scan
        rig.ctx.simulate(0.5);
        EXPECT_NEAR(rig.om->placed().x, clear.x, 1.0f) << c.what;
        EXPECT_NEAR(rig.om->placed().y, clear.y, 1.0f) << c.what;
    }
}

TEST(ObjectiveMarker, TheMarkerKeepsOffThePlayerMachine) {
    // The camera, 2 m up, looks along +Z at a 3 x 2 x 6 m machine 10 m ahead (its box z 7..13):
    // the machine's top lies on the horizon (y 360 on the canvas), its front foot at y 182.
    struct Case {
        const char* what;
        glm::vec3 objective;
        bool lifted;
    };
    const Case cases[] = {
        {"hidden behind the machine", {0.0f, 1.0f, 20.0f}, true},
        {"between the camera and the machine", {0.0f, 1.8f, 5.0f}, false},
        {"beside the machine, clear of it on screen", {8.0f, 1.0f, 20.0f}, false},
        {"behind the camera: the arrow at the bottom edge, beside the machine", {1.0f, 1.0f, -30.0f}, false},
    };
    for (const Case& c : cases) {
        MarkerRig rig;
        makeMachine(rig, {0.0f, 0.0f, 10.0f}, {3.0f, 2.0f, 6.0f}, {0.0f, 1.0f, 0.0f});
        rig.zone.transform().setPosition(c.objective);
        rig.ctx.simulate(0.5);
        ASSERT_EQ(rig.om->objective(), &rig.zone) << c.what;
        if (c.objective.z < 0.0f) {
            // The machine covers x 506..774 on screen at its front: the arrow (84 wide) stays at
            // the bottom edge, right of it, on the side the objective lies.
            ASSERT_TRUE(rig.om->atEdge()) << c.what;
            EXPECT_EQ(rig.pin->sprite, "arrowdown") << c.what;
            EXPECT_NEAR(rig.om->placed().y, 292.0f, 1.0f) << c.what;
            EXPECT_GE(rig.om->placed().x, 774.0f + 42.0f) << c.what;
            continue;
        }
        ASSERT_FALSE(rig.om->atEdge()) << c.what;
        // Where the objective projects (60 degrees vertical, 720 units high): y = 360 + 360 * dy / (z tan
        // 30).
        const float projected =
            360.0f + 360.0f * (c.objective.y - 2.0f) / (c.objective.z * std::tan(glm::radians(30.0f)));
        if (c.lifted) {
            EXPECT_NEAR(rig.om->placed().y, 360.0f + 42.0f, 2.0f) << c.what << ": just above the machine";
            EXPECT_NEAR(rig.om->placed().x, 640.0f, 1.0f) << c.what << ": over where the objective lies";
        } else {
            EXPECT_NEAR(rig.om->placed().y, projected, 1.0f) << c.what << ": where the objective is";
        }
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
        makeMachine(rig, {0.0f, 0.0f, 0.0f}, {3.0f, 2.0f, 10.0f}, {0.0f, 1.0f, -2.0f});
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
