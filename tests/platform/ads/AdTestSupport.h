// Shared fixture of the sandbox ad network tests: a runtime, a network with exact
// settings (no jitter, fixed latencies), and helpers that record what comes back.
#pragma once

#include "platform/ads/SandboxAdNetwork.h"

#include "support/Recorder.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace rc::ads::test {

/// What a future completed with, and when (real seconds of the runtime).
template <class T> struct Outcome {
    bool done = false;
    int error = -1;
    std::string message;
    std::optional<typename Future<T>::Value> value;
    double at = -1.0;
};

template <class T> std::shared_ptr<Outcome<T>> watch(Future<T> future, rc::test::RuntimeTestContext& ctx) {
    auto out = std::make_shared<Outcome<T>>();
    future.onCompletion([out, &ctx](const Future<T>& f) {
        out->done = true;
        out->error = f.error();
        out->message = f.errorMessage();
        if (f.result()) out->value = *f.result();
        out->at = ctx.time().unscaledTime;
    });
    return out;
}

inline SandboxAdSettings exactSettings() {
    SandboxAdSettings s;
    s.initializeLatencySeconds = 0.0;
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded,
                       AdFormat::RewardedInterstitial, AdFormat::AppOpen})
        s.format(f).loadLatencySeconds = 0.5;
    return s;
}

struct AdNetworkFixture : ::testing::Test {
    rc::test::RuntimeTestContext ctx;
    std::unique_ptr<SandboxAdNetwork> net;
    rc::test::Journal j;

    void start(SandboxAdSettings settings = exactSettings(), bool initialise = true) {
        net = std::make_unique<SandboxAdNetwork>(ctx.runtime(), std::move(settings));
        if (initialise) {
            net->initialize();
            ctx.stepFrame();
        }
    }
    void TearDown() override { net.reset(); }

    /// Callbacks that write "opened", "impression", "paid:<micros>", "clicked", "closed",
    /// "failed:<code name>" into the journal.
    FullScreenAdCallbacks journalCallbacks() {
        FullScreenAdCallbacks c;
        c.onFullScreenContentOpened = [this] { j.entries.push_back("opened"); };
        c.onImpression = [this] { j.entries.push_back("impression"); };
        c.onPaid = [this](const AdValue& v) { j.entries.push_back("paid:" + std::to_string(v.valueMicros)); };
        c.onClicked = [this] { j.entries.push_back("clicked"); };
        c.onFullScreenContentClosed = [this] { j.entries.push_back("closed"); };
        c.onFullScreenContentFailed = [this](const AdError& e) {
            j.entries.push_back(std::string("failed:") + adErrorCodeName(e.code));
        };
        return c;
    }

    /// Loads `ad` with `unitId` and runs frames until the load completes.
    template <class Ad>
    std::shared_ptr<Outcome<ResponseInfo>> loadNow(Ad& ad, const std::string& unitId = "unit") {
        auto out = watch(ad->load(unitId, {}), ctx);
        ctx.runUntil([&] { return out->done; }, 30.0);
        return out;
    }
};

} // namespace rc::ads::test
