/// Status: the result of an operation that can fail on bad data or I/O.
///
/// Used instead of exceptions: the callee says what failed in `error`, the
/// caller logs it or passes it on. Programmer errors are asserts instead.
#pragma once

#include <string>
#include <utility>

namespace rc {

struct Status {
    bool ok = true;
    std::string error;

    static Status success() { return {}; }
    static Status failure(std::string message) { return {false, std::move(message)}; }
    explicit operator bool() const { return ok; }
};

} // namespace rc
