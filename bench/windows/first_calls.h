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

// One first call, in nanoseconds. `load_ns` is the load alone (Talvane:
// InitTalvane; the floor: the read and the count), the span set against
// the floor; `call_ns` adds the first lookup (Talvane), the span set
// against the profile API's first call, which reads the file and answers.
// For the profile API and the floor the two are the same. Negative when
// the file cannot be read.
struct FirstCall {
  double load_ns = -1;
  double call_ns = -1;
};

// The profile API's cache is flushed afterwards, so the next call reads
// the file again. Nothing given back is timed: not Talvane's release, not
// the floor's buffer.
FirstCall ProfileFirstCall(const ProfileApi& profile, const ProfileQuery& q);
FirstCall TalvaneFirstCall(TalvaneContender& talvane, const std::string& path, const ProfileQuery& q);
FirstCall FloorFirstCall(const std::string& path);

// The first call of the contender named `name` (one of the three kName),
// on a full path; negative on failure or an unknown name.
FirstCall FirstCallOf(std::string_view name, const std::string& path, const ProfileQuery& q);

}  // namespace talvane_bench
