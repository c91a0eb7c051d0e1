// The benchmark's own test: the floor's timed span is the read and the
// line count, and gives nothing back. A floor that frees its buffer while
// it is timed (an munmap, past the mapping threshold) looks slower than it
// is, and every ratio against it looks better than it is.
//
// Two checks, each on a file small enough to stay on the heap and one past
// the mapping threshold: the timed call with a counting memory source
// (taken once, given back never, the bytes still there), on every target;
// and on Linux the contender the benchmark runs, under the benchmark's own
// heap counter, which sees every free and munmap of the process.
//
//   talvane_floor_span_test (run in a folder it may write to)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "contenders/floor_buffer.h"
#if defined(_WIN32)
#include "profile_contenders.h"
#else
#include "contenders/floor_contender.h"
#include "heap_counter.h"
#endif

namespace talvane_bench {
namespace {

struct CountingMemory {
  static inline int takes = 0;
  static inline int gives = 0;
  static void* Take(std::size_t bytes) {
    ++takes;
    return std::malloc(bytes);
  }
  static void Give(void* block) {
    ++gives;
    std::free(block);
  }
};

int failures = 0;

void Expect(bool ok, const char* what, std::size_t bytes) {
  if (ok) return;
  std::fprintf(stderr, "FAILED (%zu-byte file): %s\n", bytes, what);
  ++failures;
}

// `bytes` or a few more, in lines of 32; returns the text written.
std::string WriteFile(const char* path, std::size_t bytes) {
  std::string text;
  for (int n = 1; text.size() < bytes; ++n) {
    char line[40];
    std::snprintf(line, sizeof line, "%09d=abcdefghijklmnopqrstu\n", n);
    text += line;
  }
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fclose(file) != 0) {
    std::fprintf(stderr, "cannot write %s\n", path);
    std::exit(2);
  }
  return text;
}

long long TimedSpan(const char* path, FloorBuffer<CountingMemory>& buffer) {
#if defined(_WIN32)
  return ReadFloor::Read(path, buffer);
#else
  return ReadAndCount(path, buffer);
#endif
}

void CheckFile(const char* path, std::size_t bytes) {
  const std::string text = WriteFile(path, bytes);
  const long long lines = static_cast<long long>(text.size() / 32);

  CountingMemory::takes = 0;
  CountingMemory::gives = 0;
  {
    FloorBuffer<CountingMemory> buffer;
    const long long counted = TimedSpan(path, buffer);
    Expect(counted == lines, "the floor counts every line", bytes);
    Expect(CountingMemory::takes == 1, "the timed span takes its buffer once", bytes);
    Expect(CountingMemory::gives == 0, "the timed span gives nothing back", bytes);
    Expect(buffer.data() != nullptr && std::memcmp(buffer.data(), text.data(), text.size()) == 0,
           "the bytes read are still held after the timed span", bytes);
    buffer.Release();
    Expect(CountingMemory::gives == 1, "the release gives the buffer back", bytes);
  }

#if !defined(_WIN32)
  if (HeapCounterAvailable() != 0) {
    FloorContender floor;
    const std::size_t held_before = HeapBytesInUse();
    const std::size_t give_backs = HeapGiveBacks();
    Expect(floor.Load(path), "the floor contender loads", bytes);
    Expect(HeapGiveBacks() == give_backs, "FloorContender::Load frees and unmaps nothing", bytes);
    Expect(HeapBytesInUse() >= held_before + text.size(), "FloorContender::Load leaves the file's bytes held", bytes);
    floor.Release();
    Expect(HeapGiveBacks() > give_backs, "FloorContender::Release gives the buffer back", bytes);
    Expect(HeapBytesInUse() < held_before + text.size(), "after Release the bytes are no longer held", bytes);
  }
#endif
  std::remove(path);
}

}  // namespace
}  // namespace talvane_bench

int main() {
  // Small: served from the heap. Large: past glibc's mapping threshold
  // (128 KiB at first), where the free would be an munmap.
  talvane_bench::CheckFile("talvane-floor-span-small.txt", 4096);
  talvane_bench::CheckFile("talvane-floor-span-large.txt", 3u << 20);
  if (talvane_bench::failures != 0) return 1;
  std::printf("the floor's timed span holds the read and the count, and no give-back\n");
  return 0;
}
