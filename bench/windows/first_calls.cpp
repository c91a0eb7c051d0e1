/*
 * Times a contender's first call between two or three NowNs readings and returns the spans as a
 * FirstCall. FirstCallOf picks the contender by name. What a call took (cache entry, loaded table,
 * buffer) is given back after the last reading, and part of each answer goes to g_sink so that the
 * timed work has a use.
 */
#include "first_calls.h"

#include "harness.h"

namespace talvane_bench {

FirstCall ProfileFirstCall(const ProfileApi& profile, const ProfileQuery& q) {
  char buffer[kCapacity];
  const std::int64_t start = NowNs();
  profile.Find(q, buffer, kCapacity, kDefault);
  const std::int64_t stop = NowNs();
  g_sink = static_cast<unsigned char>(buffer[0]);
  profile.Forget();
  const auto ns = static_cast<double>(stop - start);
  return FirstCall{ns, ns};
}

// Both spans share one start: a load of 3,000,000 ns and a lookup of 1,000 ns give load_ns
// 3,000,000 and call_ns 3,001,000.
FirstCall TalvaneFirstCall(TalvaneContender& talvane, const std::string& path, const ProfileQuery& q) {
  char buffer[kCapacity];
  buffer[0] = '\0';  // a failed load writes nothing
  const std::int64_t start = NowNs();
  const bool loaded = talvane.Load(path.c_str());
  const std::int64_t loaded_at = NowNs();
  const int found = talvane.Find(q, buffer, kCapacity, kDefault);
  const std::int64_t stop = NowNs();
  g_sink = static_cast<std::uint64_t>(found) + static_cast<unsigned char>(buffer[0]);
  talvane.Release();
  // Tested only after Release(), so a failed load returns -1 in both fields.
  if (!loaded) return FirstCall{};
  return FirstCall{static_cast<double>(loaded_at - start), static_cast<double>(stop - start)};
}

FirstCall FloorFirstCall(const std::string& path) {
  FloorBuffer<> buffer;
  const std::int64_t start = NowNs();
  const long long lines = ReadFloor::Read(path.c_str(), buffer);
  const std::int64_t stop = NowNs();
  g_sink = static_cast<std::uint64_t>(lines);
  buffer.Release();  // after the timing, as the candidate's release
  if (lines < 0) return FirstCall{};
  const auto ns = static_cast<double>(stop - start);
  return FirstCall{ns, ns};
}

FirstCall FirstCallOf(std::string_view name, const std::string& path, const ProfileQuery& q) {
  if (name == ProfileApi::kName) return ProfileFirstCall(ProfileApi(path), q);
  if (name == TalvaneContender::kName) {
    TalvaneContender talvane;
    return TalvaneFirstCall(talvane, path, q);
  }
  if (name == ReadFloor::kName) return FloorFirstCall(path);
  // An unknown name returns the same -1 pair as an unreadable file.
  return FirstCall{};
}

}  // namespace talvane_bench
