/// Coroutine: the one compatibility point for C++20 coroutines.
///
/// g++ and newer libc++ ship <coroutine>; the web toolchain's libc++ 13 only has
/// <experimental/coroutine>. Game and runtime code name `rc::coro::...` only.
/// Define RC_EXPERIMENTAL_COROUTINE to force the experimental path (checked with
/// clang 14 and libc++, which then also needs -Wno-deprecated-experimental-coroutine).
#pragma once

#if __has_include(<coroutine>) && !defined(RC_EXPERIMENTAL_COROUTINE)
#include <coroutine>
namespace rc::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
} // namespace rc::coro
#else
#include <experimental/coroutine>
namespace rc::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace rc::coro
#endif
