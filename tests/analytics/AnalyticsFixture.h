// Shared fixture of the analytics start-up tests: a runtime with the analytics outbox
// and both services (GameAnalytics with well-formed keys, Firebase with a dependency
// check of fixed length and outcome).
#pragma once

#include "analytics/FireBaseInitializer.h"
#include "analytics/FirebaseAnalyticsHandler.h"
#include "platform/analytics/AnalyticsOutbox.h"
#include "platform/analytics/OutboxFirebaseAnalytics.h"
#include "platform/analytics/OutboxGameAnalytics.h"
#include "platform/core/Object.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace analyticstest {

// Length of the simulated dependency check, in seconds. One test steps to 0.4 s and then to 0.6 s
// around it, and others simulate 1.0 s and expect the answer by then, so a new value must keep
// within those steps.
constexpr double kCheckSeconds = 0.5;

// Adds no objects, so a test finds in scenes A and B what it put there itself.
inline rc::Status noScene(rc::Scene&, rc::Object&) {
    return {};
}

// SetUp starts no service, so a test can also run the components without one; the three pointers
// stay null until startServices(), and records() must not be called before it.
class AnalyticsTest : public ::testing::Test {
  protected:
    rc::test::RuntimeTestContext ctx;
    std::unique_ptr<rc::analytics::AnalyticsOutbox> outbox;
    std::unique_ptr<rc::analytics::OutboxGameAnalytics> ga;
    std::unique_ptr<rc::analytics::OutboxFirebaseAnalytics> firebase;

    void SetUp() override {
        ctx.runtime().scenes().setBuildList({{"A", "", noScene}, {"B", "", noScene}});
        ctx.runtime().scenes().loadNow(0);
    }
    void TearDown() override {
        // The services hold on to the outbox they were built with, so they go first. Resetting a
        // null pointer does nothing, which suits tests that never started them.
        firebase.reset();
        ga.reset();
        outbox.reset();
    }

    void startServices(rc::analytics::DependencyStatus status = rc::analytics::DependencyStatus::Available) {
        outbox = std::make_unique<rc::analytics::AnalyticsOutbox>(ctx.runtime(), std::filesystem::path());
        rc::analytics::KeySources none;
        // Finds no key in the environment, so the configured ones count whatever the test machine
        // has set.
        none.environment = [](const char*) { return std::optional<std::string>(); };
        ga = std::make_unique<rc::analytics::OutboxGameAnalytics>(*outbox, none);
        ga->configureKeys(std::string(32, 'k'), std::string(40, 's'));
        firebase = std::make_unique<rc::analytics::OutboxFirebaseAnalytics>(
            *outbox, rc::analytics::SandboxFirebaseSettings{status, kCheckSeconds});
    }

    // Keeps the outbox order; a matching line that is not JSON throws and fails the test.
    std::vector<nlohmann::json> records(const std::string& service, const std::string& kind) const {
        std::vector<nlohmann::json> out;
        for (const auto& r : outbox->records())
            if (r.service == service && r.kind == kind) out.push_back(nlohmann::json::parse(r.line));
        return out;
    }
};

} // namespace analyticstest
