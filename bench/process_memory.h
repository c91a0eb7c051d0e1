// The process's own view of its memory, from /proc/self: anonymous RSS
// (pages a load touched, whoever mapped them: malloc's arenas, mmap'd
// blocks, huge pages) and the RSS high-water mark, which can be reset.
//
// The heap counter sees every byte asked for; RSS sees what the kernel
// really had to give, rounding and mapped-but-untouched pages aside. The
// benchmark takes the larger of the two, so neither a library's own
// mappings nor a frugal allocator hides memory.
#pragma once

#include <cstdint>

namespace talvane_bench {

struct RssSnapshot {
  bool valid = false;
  std::uint64_t anon = 0;        // RssAnon
  std::uint64_t file = 0;        // RssFile + RssShmem
  std::uint64_t resident = 0;    // VmRSS
  std::uint64_t high_water = 0;  // VmHWM
};

RssSnapshot ReadRss();

// The kernel's counts of page faults served with a transparent huge page
// and of those that wanted one and fell back to small pages (/proc/vmstat:
// for the whole machine, so a difference over a short load is, nearly
// always, that load's own).
struct HugePageFaults {
  std::uint64_t served = 0;     // thp_fault_alloc
  std::uint64_t fell_back = 0;  // thp_fault_fallback
};
HugePageFaults ReadHugePageFaults();

// Restarts VmHWM at the current RSS (writes "5" to /proc/self/clear_refs).
// Returns false where the kernel does not allow it; the peak figures then
// fall back to the heap counter.
bool ResetRssHighWater();

}  // namespace talvane_bench
