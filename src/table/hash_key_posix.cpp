#include <sys/random.h>
#include <unistd.h>

#include <cstring>

#include "table/hash_key.h"

namespace talvane {

HashKey NewHashKey() noexcept {
  HashKey key;
  unsigned char bytes[16];
  // Never blocks: early in boot, with the pool not yet ready, the fallback
  // below serves instead.
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bytes)) {
    std::memcpy(&key.k0, bytes, 8);
    std::memcpy(&key.k1, bytes + 8, 8);
    return key;
  }
  key.k0 = MomentEntropy();
  key.k1 = MixBits(key.k0 ^ static_cast<std::uint64_t>(::getpid()));
  return key;
}

}  // namespace talvane
