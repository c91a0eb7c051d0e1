// The first call of each contender on a file, as a program's start-up
// makes it: the profile API's first GetPrivateProfileStringA (which reads
// and parses the file), Talvane's InitTalvane and its first lookup, and the
// floor (the file read whole with ReadFile and its lines counted).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "profile_contenders.h"
#include "profile_queries.h"

namespace talvane_bench {

inline constexpr DWORD kCapacity = 256;
inline constexpr const char* kDefault = "?";

// Each returns nanoseconds, or a negative number when the file cannot be
// read. The profile API's cache is flushed afterwards, so the next call
// reads the file again.
double ProfileFirstCall(const ProfileApi& profile, const ProfileQuery& q);
double TalvaneFirstCall(TalvaneContender& talvane, const std::string& path, const ProfileQuery& q);
double FloorFirstCall(const std::string& path);

// The first call of the contender named `name` (one of the three kName),
// on a full path; negative on failure or an unknown name.
double FirstCallOf(std::string_view name, const std::string& path, const ProfileQuery& q);

}  // namespace talvane_bench
