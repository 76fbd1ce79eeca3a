/// AdClock: the ads SDK's local time, in seconds, for ages and expiry of loaded ads
/// (an app-open ad is stale 4 hours after it loaded).
///
/// It reads a source clock (by default the runtime's real-time clock, virtual in headless
/// runs; never the wall clock) plus an offset that tests and scripts move forward with
/// `advance`, so "4 hours later" needs no 4 hours of frames. The game reads the same clock
/// for its own expiry times (`MobileAds::clock().now()`), so both agree.
/// Owned by the ads backend. Main thread only.
#pragma once

#include <functional>
#include <utility>

namespace rc::ads {

class AdClock {
  public:
    using Source = std::function<double()>;

    explicit AdClock(Source source) : source_(std::move(source)) {}

    /// Seconds since the source's start, plus every `advance`.
    double now() const { return (source_ ? source_() : 0.0) + offset_; }
    /// Moves the clock forward; a negative or non-finite amount is ignored with a warning.
    void advance(double seconds);

  private:
    Source source_;
    double offset_ = 0.0;
};

} // namespace rc::ads
