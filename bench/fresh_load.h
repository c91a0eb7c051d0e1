// Loads timed in fresh processes.
//
// A host loads its file once, at start-up, in a process that has never
// loaded it: a cold heap, pages not yet mapped, the kernel's huge-page and
// page-cache state as it happens to be. A load repeated in one process
// measures a warm allocator instead. So each timed load here is a new run
// of this program (/proc/self/exe) that loads one file with one contender,
// measures itself and reports on a pipe.
//
// Memory is measured in the same child, where nothing else has touched the
// heap: held after the load and the peak during it, each the larger of the
// heap counter's bytes and the growth of the process's own RSS.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "harness.h"

namespace talvane_bench {

struct FreshLoad {
  double load_ns = 0;
  double heap_after = 0;  // heap counter, above what the child held before
  double heap_peak = 0;
  double anon_held = 0;  // growth of RssAnon from before the load to after it
  double rss_peak = 0;   // VmHWM above VmRSS before the load, file pages taken off; 0 if unknown
  bool rss_peak_known = false;
  // Huge-page faults during the load, served and fallen back (machine-wide
  // counts: see process_memory.h).
  double huge_faults = 0;
  double huge_fallbacks = 0;

  double held() const { return heap_after > anon_held ? heap_after : anon_held; }
  double peak() const { return heap_peak > rss_peak ? heap_peak : rss_peak; }
};

// The child's side: loads `path` once with `runner`, prints the figures on
// stdout in the form LoadInFreshProcess reads. Returns the exit status.
int RunChildLoad(Runner& runner, const char* path);

// The parent's side: runs this program again as a child that loads `path`
// with the contender named `contender`. Nothing when the child fails.
std::optional<FreshLoad> LoadInFreshProcess(const std::string& contender, const std::string& path);

// The command-line options that make a run of this program a child.
inline constexpr const char* kChildLoadOption = "--child-load";
inline constexpr const char* kChildFileOption = "--file";

}  // namespace talvane_bench
