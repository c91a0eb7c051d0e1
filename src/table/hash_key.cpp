/*
 * Draws a table's 128-bit hash key from sixteen system random bytes, eight to each half. When that
 * draw reports failure, the key is mixed from clocks, a stack address, a counter and
 * ProcessEntropy instead.
 */
#include "table/hash_key.h"

#include <atomic>
#include <chrono>
#include <cstring>

#include "platform/random_seed.h"

namespace talvane {

std::uint64_t MomentEntropy() noexcept {
  // Tables made in the same nanosecond still differ by the counter.
  static std::atomic<std::uint64_t> tables_made{0};
  const int on_stack = 0;
  const auto where = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&on_stack));
  const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  const auto wall = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  // Relaxed order is enough, as the counter only has to hand out distinct values and guards no
  // other memory.
  return MixBits(now ^ MixBits(where ^ MixBits(wall + tables_made.fetch_add(1, std::memory_order_relaxed))));
}

HashKey NewHashKey() noexcept {
  HashKey key;
  unsigned char bytes[16];
  if (SystemRandomBytes(bytes, sizeof bytes)) {
    std::memcpy(&key.k0, bytes, 8);
    std::memcpy(&key.k1, bytes + 8, 8);
    return key;
  }
  key.k0 = MomentEntropy() ^ MixBits(ProcessEntropy());
  key.k1 = MixBits(key.k0 ^ ProcessEntropy());
  return key;
}

}  // namespace talvane
