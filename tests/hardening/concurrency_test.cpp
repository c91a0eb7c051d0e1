// Many threads on one handle, while other threads load and release handles
// of their own.
//
// A single-threaded pass first answers a fixed list of lookups (hits, misses
// and capacities that cut the text); then sixteen threads each run a million
// lookups over that list, each from its own starting point and stride, and
// compare every result and every byte of the buffer with the single-threaded
// answer. Meanwhile loader threads keep loading their own files, looking up
// in them and releasing them. Under ThreadSanitizer any race shows; without
// it the comparison still catches a lookup that reads a table being changed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "talvane.h"
#include "talvane_test_support.h"

namespace talvane_test {
namespace {

constexpr int kLookupThreads = 16;
constexpr std::uint32_t kLookupsPerThread = 1'000'000;
constexpr int kLoaderThreads = 4;
constexpr std::uint32_t kBufferSize = 48;

struct Query {
  std::string section;
  std::uint32_t id;
  std::uint32_t capacity;
  const char* default_text;
};

struct Result {
  std::int32_t found;
  char buffer[kBufferSize];
};

std::string SharedFile() {
  std::string file = "[Menu]\n1=Open\n2=Save\n3=Save as...\n4=\n[Messages]\r\n";
  for (int id = 1; id <= 200; ++id) {
    file += std::to_string(id) + "=Message number " + std::to_string(id) + " of the messages\r\n";
  }
  file += "[Scattered]\n";
  for (int id = 0; id < 100; ++id)
    file += std::to_string(static_cast<std::uint32_t>(id) * 104729u) + "=s" + std::to_string(id) + "\n";
  return file;
}

std::vector<Query> Queries() {
  const char* const sections[] = {"Menu", " MENU ", "messages", "Scattered", "Missing", ""};
  const std::uint32_t capacities[] = {0, 1, 4, 9, kBufferSize};
  const char* const defaults[] = {"default text that is long", nullptr};
  std::vector<Query> queries;
  for (const char* section : sections) {
    for (std::uint32_t id : {0u, 1u, 2u, 4u, 5u, 150u, 201u, 104729u, 99u * 104729u, 4294967295u}) {
      for (std::uint32_t capacity : capacities) {
        for (const char* default_text : defaults) queries.push_back(Query{section, id, capacity, default_text});
      }
    }
  }
  return queries;
}

Result RunQuery(TalvaneHandle handle, const Query& query) {
  Result result;
  std::memset(result.buffer, kSentinel, sizeof result.buffer);
  result.found =
      GetResourceString(handle, query.section.c_str(), query.id, result.buffer, query.capacity, query.default_text);
  return result;
}

// The t-th step size that is prime to `count`: each thread visits every
// query, in an order of its own.
std::uint32_t StrideFor(int t, std::uint32_t count) {
  std::uint32_t stride = 1;
  for (int found = 0;; ++stride) {
    if (std::gcd(stride, count) == 1 && found++ == t) return stride;
  }
}

bool Same(const Result& a, const Result& b) {
  return a.found == b.found && std::memcmp(a.buffer, b.buffer, sizeof a.buffer) == 0;
}

TEST(Concurrency, LookupsOnOneHandleAgreeWithASingleThreadedPass) {
  const TempFolder folder;
  const Handle shared = folder.LoadText(SharedFile(), "shared.txt");
  ASSERT_NE(shared, nullptr);
  const std::vector<Query> queries = Queries();
  std::vector<Result> expected;
  for (const Query& query : queries) expected.push_back(RunQuery(shared.get(), query));

  std::vector<std::string> own_files;
  for (int i = 0; i < kLoaderThreads; ++i) {
    own_files.push_back(
        folder.Write("own" + std::to_string(i) + ".txt", "[Own]\n1=loader " + std::to_string(i) + "\n" + SharedFile()));
  }

  std::atomic<int> lookup_threads_running{kLookupThreads};
  std::atomic<std::uint64_t> mismatches{0};
  std::atomic<std::uint64_t> loads{0};
  std::atomic<std::uint64_t> failed_loads{0};

  std::vector<std::thread> threads;
  for (int t = 0; t < kLoaderThreads; ++t) {
    threads.emplace_back([&, t] {
      const std::string want = "loader " + std::to_string(t);
      // At least a few loads each, however fast the lookups finish.
      for (int round = 0; round < 3 || lookup_threads_running.load() > 0; ++round) {
        const TalvaneHandle own = InitTalvane(own_files[static_cast<std::size_t>(t)].c_str());
        if (own == nullptr) {
          failed_loads.fetch_add(1);
          continue;
        }
        char buffer[32];
        if (GetResourceString(own, "own", 1, buffer, sizeof buffer, nullptr) != 1 || want != buffer) {
          mismatches.fetch_add(1);
        }
        ReleaseTalvane(own);
        loads.fetch_add(1);
      }
    });
  }
  for (int t = 0; t < kLookupThreads; ++t) {
    threads.emplace_back([&, t] {
      const auto count = static_cast<std::uint32_t>(queries.size());
      std::uint32_t at = static_cast<std::uint32_t>(t) * 7919u % count;
      const std::uint32_t stride = StrideFor(t, count);
      std::uint64_t wrong = 0;
      for (std::uint32_t i = 0; i < kLookupsPerThread; ++i) {
        if (!Same(RunQuery(shared.get(), queries[at]), expected[at])) ++wrong;
        at = (at + stride) % count;
      }
      mismatches.fetch_add(wrong);
      lookup_threads_running.fetch_sub(1);
    });
  }
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(mismatches.load(), 0u);
  EXPECT_EQ(failed_loads.load(), 0u);
  EXPECT_GE(loads.load(), 3u * kLoaderThreads);
}

}  // namespace
}  // namespace talvane_test
