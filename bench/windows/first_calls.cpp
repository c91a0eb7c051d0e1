/*
 * Times one first call of a contender between two clock readings, with flushing and releasing left
 * until after the second. Part of each answer goes to g_sink, which gives the timed work a visible
 * use. FirstCallOf picks the contender by name and builds it before the clock starts.
 */
#include "first_calls.h"

#include "harness.h"

namespace talvane_bench {

double ProfileFirstCall(const ProfileApi& profile, const ProfileQuery& q) {
  char buffer[kCapacity];
  const std::int64_t start = NowNs();
  profile.Find(q, buffer, kCapacity, kDefault);
  const std::int64_t stop = NowNs();
  g_sink = static_cast<unsigned char>(buffer[0]);
  profile.Forget();
  return static_cast<double>(stop - start);
}

double TalvaneFirstCall(TalvaneContender& talvane, const std::string& path, const ProfileQuery& q) {
  char buffer[kCapacity];
  buffer[0] = '\0';  // a failed load writes nothing
  const std::int64_t start = NowNs();
  const bool loaded = talvane.Load(path.c_str());
  const int found = talvane.Find(q, buffer, kCapacity, kDefault);
  const std::int64_t stop = NowNs();
  g_sink = static_cast<std::uint64_t>(found) + static_cast<unsigned char>(buffer[0]);
  talvane.Release();
  // The lookup runs even after a failed load, but -1 then replaces its time.
  return loaded ? static_cast<double>(stop - start) : -1;
}

double FloorFirstCall(const std::string& path) {
  const std::int64_t start = NowNs();
  const long long lines = ReadFloor::Read(path.c_str());
  const std::int64_t stop = NowNs();
  g_sink = static_cast<std::uint64_t>(lines);
  // An empty file counts 0 lines and still yields a time; only the reader's -1 means failure.
  return lines < 0 ? -1 : static_cast<double>(stop - start);
}

double FirstCallOf(std::string_view name, const std::string& path, const ProfileQuery& q) {
  if (name == ProfileApi::kName) return ProfileFirstCall(ProfileApi(path), q);
  if (name == TalvaneContender::kName) {
    TalvaneContender talvane;
    return TalvaneFirstCall(talvane, path, q);
  }
  if (name == ReadFloor::kName) return FloorFirstCall(path);
  return -1;
}

}  // namespace talvane_bench
