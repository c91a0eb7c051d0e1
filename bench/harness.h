// The benchmark's timing machinery: one Runner per contender, so that the
// lookup loop of each is compiled for it alone, and the medians.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "queries.h"

namespace talvane_bench {

inline std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 != 0 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

struct PassResult {
  double ns = 0;               // the whole pass
  std::uint64_t found = 0;     // calls that returned 1 (checking passes only)
  std::uint64_t checksum = 0;  // of every text copied out (checking passes only)
};

class Runner {
 public:
  virtual ~Runner() = default;
  virtual const char* name() const = 0;
  virtual bool Load(const char* path) = 0;
  virtual void Release() = 0;
  // One pass over the queries. A checking pass also hashes every text it
  // gets back, so that contenders can be compared; a timed pass keeps only
  // what stops the compiler from dropping the calls.
  virtual PassResult Pass(const std::vector<Query>& queries, bool checking) = 0;
};

// Where timed passes leave their result, so the calls cannot be dropped.
inline volatile std::uint64_t g_sink = 0;

constexpr std::uint32_t kBufferCapacity = 256;
constexpr const char* kDefaultText = "?";

template <class Contender>
class RunnerOf final : public Runner {
 public:
  template <class... Args>
  explicit RunnerOf(Args&&... args) : contender_(std::forward<Args>(args)...) {}
  const char* name() const override { return Contender::kName; }
  bool Load(const char* path) override { return contender_.Load(path); }
  void Release() override { contender_.Release(); }
  Contender& contender() { return contender_; }

  PassResult Pass(const std::vector<Query>& queries, bool checking) override {
    char buffer[kBufferCapacity];
    PassResult result;
    if (checking) {
      for (const Query& q : queries) {
        const int found = contender_.Find(q, buffer, kBufferCapacity, kDefaultText);
        result.found += static_cast<std::uint64_t>(found);
        for (const char* p = buffer; *p != '\0'; ++p)
          result.checksum = (result.checksum ^ static_cast<unsigned char>(*p)) * 0x100000001b3ull;
        result.checksum = (result.checksum ^ 0xffu) * 0x100000001b3ull;
      }
      return result;
    }
    std::uint64_t sink = 0;
    const std::int64_t start = NowNs();
    for (const Query& q : queries) {
      sink += static_cast<std::uint64_t>(contender_.Find(q, buffer, kBufferCapacity, kDefaultText));
      sink += static_cast<unsigned char>(buffer[0]);
    }
    result.ns = static_cast<double>(NowNs() - start);
    g_sink = sink;
    return result;
  }

 private:
  Contender contender_;
};

}  // namespace talvane_bench
