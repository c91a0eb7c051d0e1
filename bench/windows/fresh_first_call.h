// First calls timed in fresh processes: the program runs itself again for
// each, so that a first call meets a process that has read nothing yet (no
// profile cache, a new heap), as a program's start-up does. The child
// reports the time on its standard output.
#pragma once

#include <optional>
#include <string>

#include "first_calls.h"
#include "profile_queries.h"

namespace talvane_bench {

// The child's side: `contender`'s first call on `path` asking
// [section] id; prints its load and its call in nanoseconds. Returns the
// exit status.
int RunChildFirstCall(const std::string& contender, const std::string& path, const std::string& section,
                      std::uint32_t id);

// The parent's side. Nothing when the child fails.
std::optional<FirstCall> FirstCallInFreshProcess(const std::string& contender, const std::string& path,
                                                 const ProfileQuery& q);

// The options that make a run a child (values never hold a double quote).
inline constexpr const char* kChildContender = "--child-first";
inline constexpr const char* kChildFile = "--file";
inline constexpr const char* kChildSection = "--section";
inline constexpr const char* kChildId = "--id";

}  // namespace talvane_bench
