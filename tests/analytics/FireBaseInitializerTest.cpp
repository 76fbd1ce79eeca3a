// FireBaseInitializer: the dependency check and the start of Firebase analytics.
#include "AnalyticsFixture.h"

using namespace analyticstest;
using rc::analytics::DependencyStatus;

namespace {

// The pointers are borrowed: the scene owns the components. They are null until
// makeFirebaseObject() runs, and handler stays null when it is called with false.
class FireBaseInitializerTest : public AnalyticsTest {
  protected:
    FireBaseInitializer* initializer = nullptr;
    FirebaseAnalyticsHandler* handler = nullptr;

    /// The usual arrangement: initializer and handler on one root object.
    void makeFirebaseObject(bool withHandler = true) {
        // Created inactive so that both components are in place before either one starts; on an
        // active object the initializer would be live before its handler was added.
        rc::Object& o = ctx.scene().createInactiveObject("Firebase");
        initializer = o.addComponent<FireBaseInitializer>();
        if (withHandler) handler = o.addComponent<FirebaseAnalyticsHandler>();
        o.setActive(true);
    }
};

TEST_F(FireBaseInitializerTest, AvailableDependenciesStartFirebaseAnalyticsOnTheMainThreadLater) {
    startServices();
    makeFirebaseObject();
    EXPECT_EQ(FireBaseInitializer::Instance.get(), initializer);
    EXPECT_EQ(initializer->_dependencyStatus, DependencyStatus::UnavailableOther); // not known yet
    // Stops at 0.4 s, short of the 0.5 s answer, so neither component may have started yet. The
    // next step reaches 0.6 s, just past it.
    ctx.simulate(kCheckSeconds - 0.1);
    EXPECT_FALSE(initializer->_firebaseInitialized);
    EXPECT_FALSE(handler->isInitialized);
    ctx.simulate(0.2);
    EXPECT_EQ(initializer->_dependencyStatus, DependencyStatus::Available);
    EXPECT_TRUE(initializer->_firebaseInitialized);
    EXPECT_TRUE(handler->isInitialized);
    EXPECT_TRUE(firebase->initialized());
    EXPECT_TRUE(firebase->collectionEnabled());
    EXPECT_EQ(firebase->userProperties().at(rc::analytics::kUserPropertySignUpMethod), "Google");
    // Half an hour, 1,800,000 in milliseconds.
    EXPECT_EQ(firebase->sessionTimeoutMilliseconds(), 30 * 60 * 1000);
    EXPECT_TRUE(ctx.logged("Enabling data collection."));
    EXPECT_TRUE(ctx.logged("Set user properties."));
    EXPECT_EQ(records("firebase", "dependencyCheck").size(), 1u);
}

// Runs the same test once for each status other than Available.
class UnavailableDependencies : public FireBaseInitializerTest,
                                public ::testing::WithParamInterface<DependencyStatus> {};

TEST_P(UnavailableDependencies, LeaveFirebaseOffForTheRunWithTheStatusNamed) {
    startServices(GetParam());
    makeFirebaseObject();
    ctx.simulate(1.0);
    EXPECT_EQ(initializer->_dependencyStatus, GetParam());
    EXPECT_FALSE(initializer->_firebaseInitialized);
    EXPECT_FALSE(handler->isInitialized);
    // The message must end in the status name, and the count of 1 shows that it is logged a single
    // time.
    EXPECT_EQ(ctx.log().count(std::string("Could not resolve all Firebase dependencies: ") +
                              rc::analytics::dependencyStatusName(GetParam())),
              1);
    // The handler was never initialised, so this event has to be dropped. The further 5 s are ten
    // times the check's length, so a retry would show up as a second dependencyCheck record.
    handler->LogFirebaseEvent("level_start", "level", "1");
    ctx.simulate(5.0); // never retried
    EXPECT_TRUE(records("firebase", "event").empty());
    EXPECT_EQ(records("firebase", "dependencyCheck").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(FireBaseInitializer, UnavailableDependencies,
                         ::testing::Values(DependencyStatus::UnavailableMissing,
                                           DependencyStatus::UnavailableUpdateRequired,
                                           DependencyStatus::UnavailableOther));

// The first initializer to start keeps Instance. The later one must neither run its own check nor
// take over.
TEST_F(FireBaseInitializerTest, ASecondInitializerDoesNothing) {
    startServices();
    makeFirebaseObject();
    FireBaseInitializer* first = initializer;
    rc::Object& other = ctx.scene().createObject("Firebase (reloaded)");
    FireBaseInitializer* second = other.addComponent<FireBaseInitializer>();
    ctx.simulate(1.0);
    EXPECT_EQ(FireBaseInitializer::Instance.get(), first);
    EXPECT_EQ(records("firebase", "dependencyCheck").size(), 1u);
    EXPECT_FALSE(second->_firebaseInitialized);
    // This is also the value before any answer. The service reports Available here, so a check
    // made by the second initializer would have changed it.
    EXPECT_EQ(second->_dependencyStatus, DependencyStatus::UnavailableOther);
    EXPECT_FALSE(ctx.scene().survivesLoads(other));
}

// Two rounds: an initializer on a child object is lost with its scene, then one on a root object
// outlives the same kind of load.
TEST_F(FireBaseInitializerTest, OnlyARootInitializerSurvivesSceneLoads) {
    startServices();
    rc::Object& parent = ctx.scene().createObject("Services");
    rc::Object& child = ctx.scene().createObject("Firebase", &parent);
    child.addComponent<FireBaseInitializer>();
    EXPECT_FALSE(ctx.scene().survivesLoads(parent));
    ctx.simulate(1.0);
    ctx.runtime().scenes().loadScene("B");
    // The load is requested above and its result is looked at after a frame has run.
    ctx.stepFrame();
    EXPECT_TRUE(FireBaseInitializer::Instance.empty());

    // This round needs Instance to be empty, as checked just above; otherwise the new initializer
    // would count as a second one and do nothing.
    makeFirebaseObject();
    ctx.runtime().scenes().loadScene("A");
    ctx.stepFrame();
    EXPECT_EQ(FireBaseInitializer::Instance.get(), initializer);
}

// The initializer's own flag does not depend on a handler. Turning on collection is the handler's
// part, so without one no setting record appears.
TEST_F(FireBaseInitializerTest, WithoutAHandlerFirebaseAnalyticsStaysOff) {
    startServices();
    makeFirebaseObject(false);
    ctx.simulate(1.0);
    EXPECT_TRUE(initializer->_firebaseInitialized);
    EXPECT_TRUE(records("firebase", "setting").empty()); // nobody enabled collection
    EXPECT_EQ(ctx.log().countAtLeast(rc::LogLevel::Error), 0);
}

// startServices() is left out on purpose, so there is no Firebase service to find. The outbox is
// null as well, which is why the checks read the log and not records().
TEST_F(FireBaseInitializerTest, WithoutFirebaseInTheProgramItSaysSoOnce) {
    makeFirebaseObject();
    ctx.simulate(1.0);
    EXPECT_FALSE(initializer->_firebaseInitialized);
    EXPECT_EQ(ctx.log().count("runs without Firebase"), 1);
    EXPECT_EQ(ctx.log().countAtLeast(rc::LogLevel::Error), 0);
}

// The object goes before any time has passed, while 1.0 s runs well beyond the 0.5 s answer. An
// answer that still reached the removed initializer would start Firebase and fail the test.
TEST_F(FireBaseInitializerTest, AnInitializerRemovedBeforeTheAnswerStartsNothing) {
    startServices();
    makeFirebaseObject();
    ctx.scene().destroy(initializer->object());
    ctx.simulate(1.0);
    EXPECT_FALSE(firebase->initialized());
}

} // namespace
