/// Asking the cache for memory a loop will read a few iterations later.
///
/// Loops over many separately allocated things (components, tweens, routine frames) miss the cache
/// on nearly every element once there are more of them than the cache holds; requesting the element
/// a few places ahead lets those waits overlap. A prefetch never faults and changes no value, so an
/// address that is stale by then is harmless.
#pragma once

#include <cstddef>

namespace rc {

/// How many elements ahead the frame loops ask for.
inline constexpr size_t kPrefetchAhead = 32;

/// Requests the cache lines holding the first `Bytes` bytes at `p` (nothing for a null pointer).
template <size_t Bytes> inline void prefetchBytes(const void* p) {
    if (!p) return;
    const char* b = static_cast<const char*>(p);
    for (size_t off = 0; off < Bytes; off += 64)
        __builtin_prefetch(b + off);
    __builtin_prefetch(b + Bytes - 1); // the last line when `p` is not line aligned
}

} // namespace rc
