/// SandboxRandom: the seeded random numbers of the sandbox services.
///
/// std::mt19937's output sequence is fixed by the standard, but the standard
/// distributions are not (libstdc++ and libc++ differ), so the draws are made here from
/// the raw 32-bit outputs: the same seed gives the same outcomes on every platform.
#pragma once

#include <cstdint>
#include <random>

namespace rc::ads {

class SandboxRandom {
  public:
    explicit SandboxRandom(uint32_t seed) : engine_(seed) {}

    /// Uniform in [0, 1), in steps of 2^-32.
    double uniform01() { return double(uint32_t(engine_())) * (1.0 / 4294967296.0); }
    /// True with probability `rate` (0 never, 1 always). Always draws one number.
    bool chance(double rate) { return uniform01() < rate; }

  private:
    std::mt19937 engine_;
};

} // namespace rc::ads
