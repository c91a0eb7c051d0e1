// TALVANE_ASSERT(condition): a precondition that the code documents,
// checked in the builds made to find faults and free in a release.
//
// CMake defines TALVANE_CHECKS for Debug builds and for the sanitizer and
// fuzzing builds. There, a condition that does not hold writes where it
// failed to stderr and aborts: a broken precondition is a fault of the
// library itself, never something a file or a host can cause, so the
// message never reaches a shipped build. Without TALVANE_CHECKS the
// condition is not evaluated at all (and is no hint to the optimiser
// either: a wrong assumption there would turn a fault into undefined
// behaviour).
#pragma once

#ifdef TALVANE_CHECKS
#include <cstdio>
#include <cstdlib>

namespace talvane::checks_detail {

[[noreturn]] inline void Failed(const char* condition, const char* file, int line) noexcept {
  // Nothing to do should the message not get out: the abort follows.
  static_cast<void>(std::fprintf(stderr, "%s:%d: talvane: check failed: %s\n", file, line, condition));
  static_cast<void>(std::fflush(stderr));
  std::abort();
}

}  // namespace talvane::checks_detail

#define TALVANE_ASSERT(condition) \
  ((condition) ? static_cast<void>(0) : ::talvane::checks_detail::Failed(#condition, __FILE__, __LINE__))
#else
#define TALVANE_ASSERT(condition) static_cast<void>(0)
#endif
