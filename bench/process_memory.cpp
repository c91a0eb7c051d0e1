/*
 * Reads memory figures from the kernel's text files line by line, and restarts the RSS peak. A
 * file that cannot be opened gives default values or false.
 */
#include "process_memory.h"

#include <cstdio>

namespace talvane_bench {

RssSnapshot ReadRss() {
  RssSnapshot s;
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return s;
  char line[256];
  int seen = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    unsigned long long kb = 0;
    if (std::sscanf(line, "RssAnon: %llu", &kb) == 1) {
      s.anon = kb * 1024;
      ++seen;
    } else if (std::sscanf(line, "RssFile: %llu", &kb) == 1 || std::sscanf(line, "RssShmem: %llu", &kb) == 1) {
      s.file += kb * 1024;
    } else if (std::sscanf(line, "VmRSS: %llu", &kb) == 1) {
      s.resident = kb * 1024;
      ++seen;
    } else if (std::sscanf(line, "VmHWM: %llu", &kb) == 1) {
      s.high_water = kb * 1024;
      ++seen;
    }
  }
  std::fclose(status);
  // Needs RssAnon, VmRSS and VmHWM; the file and shared figures are summed but not required.
  s.valid = seen == 3;
  return s;
}

HugePageFaults ReadHugePageFaults() {
  HugePageFaults faults;
  std::FILE* vmstat = std::fopen("/proc/vmstat", "r");
  if (vmstat == nullptr) return faults;
  char line[256];
  while (std::fgets(line, sizeof line, vmstat) != nullptr) {
    unsigned long long n = 0;
    // A longer name sharing this prefix does not match, since the number must follow directly
    // after the space.
    if (std::sscanf(line, "thp_fault_alloc %llu", &n) == 1) faults.served = n;
    if (std::sscanf(line, "thp_fault_fallback %llu", &n) == 1) faults.fell_back = n;
  }
  std::fclose(vmstat);
  return faults;
}

bool ResetRssHighWater() {
  std::FILE* refs = std::fopen("/proc/self/clear_refs", "w");
  if (refs == nullptr) return false;
  const bool written = std::fputs("5", refs) >= 0;
  // The close comes first so that it happens even after a failed write; buffered text may reach
  // the kernel only then, so its result counts too.
  return std::fclose(refs) == 0 && written;
}

}  // namespace talvane_bench
