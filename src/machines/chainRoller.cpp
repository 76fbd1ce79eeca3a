/*
 * Drives the chain, roller and siren visuals from the vehicle's speed and throttle each frame, and
 * runs the stop at the stay area. The stop has two halves: onTriggerEnter applies the immediate
 * changes and freezes the body, then aftertask waits and hands control back. The two blade
 * operations are independent of this and each join two tweens through the completion callback of
 * turn.
 */
#include "machines/chainRoller.h"

#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "flow/levelMission.h"
#include "machines/VehicleLinks.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TweenAnimation.h"
#include "platform/core/TypeBuilder.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"

using vehiclelinks::setActive;

// Each first run overwrites this handle, so with several rollers in a scene the last one to start
// holds it.
rc::Handle<chainRoller> chainRoller::instance;

void chainRoller::onFirstRun() {
    instance = handleAs<chainRoller>();
    vehiclelinks::frameFollowCamera(followCamera.get(), Distance, Height, *this, "followCamera");
    if (LevelManager* lm = LevelManager::instance.get()) {
        setActive(lm->instructionPanel, true, *lm, "instructionPanel");
    } else {
        rc::logError("chainRoller on " + object().path() + ": no LevelManager to show the instructions");
    }
}

void chainRoller::update() {
    rc::VehicleController* vehicle =
        vehiclelinks::vehicleOn(&object(), *this, "(own vehicle)", &vehicleReported_);
    // Without a vehicle the rest of the frame is skipped, and chains, rollers and siren keep the
    // state they had.
    if (!vehicle) return;
    const float speed = vehiclelinks::speedOf(*vehicle);
    // Between the two thresholds neither speed test holds: at 0.8 the chains stand still but the
    // rollers are not paused. The offset comes from the running time and is not accumulated, so
    // with moveSpeed 0.5 at 10 s its X is -5, however long the chains have been turning.
    if (speed >= kChainSpeed) {
        const float t = static_cast<float>(runtime().time().time);
        const glm::vec2 offset{-(t * moveSpeed), kChainOffsetY};
        if (rc::MeshRenderer* chain = rightChain.get())
            chain->setTextureOffset(rc::MeshRenderer::kMainTex, offset);
        if (rc::MeshRenderer* chain = leftChain.get())
            chain->setTextureOffset(rc::MeshRenderer::kMainTex, offset);
    }
    // The comparison is made in double. The float nearest to 0.6 is slightly above the double 0.6,
    // so that reading does not yet pause the rollers.
    if (static_cast<double>(speed) <= kRollerStop) {
        if (rc::TweenAnimation* roller = leftRoller.get()) roller->pause();
        if (rc::TweenAnimation* roller = rightRoller.get()) roller->pause();
    }
    // This has to follow the pause above: with throttle at a standstill the rollers are paused and
    // then played in the same frame, so play wins. Negative input counts as throttle too.
    // Releasing the throttle hides the siren but leaves the rollers turning until the speed falls
    // to the stop value.
    if (vehiclelinks::throttleOf(*vehicle) != 0.0f) {
        if (rc::TweenAnimation* roller = leftRoller.get()) roller->play();
        if (rc::TweenAnimation* roller = rightRoller.get()) roller->play();
        setActive(sirenLights, true, *this, "sirenLights", &sirenReported_);
    } else {
        setActive(sirenLights, false, *this, "sirenLights", &sirenReported_);
    }
}

// Starts a tween of the pivot's local rotation to (angleX, 0, 0) and hands `then` to its
// completion. With no pivot it reports the field and returns, so `then` does not run and the
// second half of a blade movement is dropped with the first.
void chainRoller::turn(const rc::Handle<rc::Object>& pivot, const char* field, float angleX,
                       std::function<void()> then) {
    rc::Object* target = pivot.get();
    if (!target) {
        vehiclelinks::reportMissing(*this, field);
        return;
    }
    auto tween = runtime().tweens().localRotate(*target, {angleX, 0.0f, 0.0f}, kTurnSeconds);
    // The second movement of each pair passes nullptr, which makes an empty function; calling that
    // would throw, so it is not attached.
    if (then) tween.onComplete(std::move(then));
}

void chainRoller::bladeDown() {
    // The callback runs only when the first tween ends, so it holds a handle instead of `this` and
    // does nothing if the component has gone by then. The blade handle and angle are read at that
    // moment, not when the operation was called.
    auto self = handleAs<chainRoller>();
    turn(rollerArm, "rollerArm", rollerArmDownAngle, [self] {
        if (chainRoller* c = self.get()) c->turn(c->blade, "blade", c->bladeDownAngle, nullptr);
    });
}

// Reverses the order of bladeDown, so the blade is back at its normal angle before the arm starts
// to move. The whole movement takes 2 s, one kTurnSeconds for each part.
void chainRoller::bladeNormal() {
    auto self = handleAs<chainRoller>();
    turn(blade, "blade", bladeAngle, [self] {
        if (chainRoller* c = self.get()) c->turn(c->rollerArm, "rollerArm", c->rollerArmAngle, nullptr);
    });
}

void chainRoller::onTriggerEnter(const rc::Contact& contact) {
    rc::Object* other = contact.otherObject();
    // The null test must come first, since compareTag is called through the pointer.
    if (!other || !other->compareTag(kStayAreaTag) || !vehiclelinks::otherIsLive(contact)) return;
    if (GameManager* gm = GameManager::instance.get()) {
        setActive(gm->gamePlayControls, false, *gm, "gamePlayControls");
        setActive(gm->taskComplete, true, *gm, "taskComplete");
        gm->particles();
    } else {
        rc::logError("chainRoller on " + object().path() + ": no GameManager for the stop");
    }
    other->setActive(false);
    if (auto* box = other->getComponent<rc::BoxCollider>()) box->setEnabled(false);
    // The freeze goes through this object and the release in aftertask through `player`, so both
    // must lead to the same body for the machine to be let go again.
    vehiclelinks::setFrozen(&object(), true, *this, "(own body)");
    startRoutine(aftertask());
}

rc::Routine chainRoller::aftertask() {
    ChainRollerSpeed = true;
    co_await rc::WaitSeconds{kStopSeconds};
    // Looked up after the wait, because a pointer taken before it could be stale. No further wait
    // follows, so one lookup serves both uses below.
    GameManager* gm = GameManager::instance.get();
    if (gm) setActive(gm->taskComplete, false, *gm, "taskComplete");
    setActive(controlBtns, true, *this, "controlBtns");
    setActive(arrow, false, *this, "arrow");
    vehiclelinks::setFrozen(player.get(), false, *this, "player");
    // A missing mission is logged without leaving the routine, so the play controls still come
    // back.
    if (levelMission* mission = levelMission::instance.get()) {
        setActive(mission->healthBar, true, *mission, "healthBar");
    } else {
        rc::logError("chainRoller on " + object().path() + ": no levelMission to show the mission bar");
    }
    if (gm) setActive(gm->gamePlayControls, true, *gm, "gamePlayControls");
}

// ChainRollerSpeed is not registered here: it is run-time state that starts false and is set by
// aftertask.
void chainRoller::describe(rc::TypeBuilder<chainRoller>& t) {
    t.field("followCamera", &chainRoller::followCamera);
    t.field("Distance", &chainRoller::Distance);
    t.field("Height", &chainRoller::Height);
    t.field("player", &chainRoller::player);
    t.field("leftChain", &chainRoller::leftChain);
    t.field("rightChain", &chainRoller::rightChain);
    t.field("moveSpeed", &chainRoller::moveSpeed);
    t.field("leftRoller", &chainRoller::leftRoller);
    t.field("rightRoller", &chainRoller::rightRoller);
    t.field("rollerArm", &chainRoller::rollerArm);
    t.field("blade", &chainRoller::blade);
    t.field("sirenLights", &chainRoller::sirenLights);
    t.field("controlBtns", &chainRoller::controlBtns);
    t.field("rollerArmAngle", &chainRoller::rollerArmAngle);
    t.field("bladeAngle", &chainRoller::bladeAngle);
    t.field("rollerArmDownAngle", &chainRoller::rollerArmDownAngle);
    t.field("bladeDownAngle", &chainRoller::bladeDownAngle);
    t.field("arrow", &chainRoller::arrow);
    t.op("bladeDown", &chainRoller::bladeDown);
    t.op("bladeNormal", &chainRoller::bladeNormal);
}
