/*
 * Measures one load in a newly spawned copy of the running program. The parent starts the child
 * with its stdout on a pipe, reads until the pipe closes, reaps the child and parses its one-line
 * report. The child takes its baselines, loads, takes the same readings again and prints the
 * differences. The two sides share the report's format, so its fields must change in both
 * together.
 */
#include "fresh_load.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "heap_counter.h"
#include "process_memory.h"

extern char** environ;

namespace talvane_bench {

int RunChildLoad(Runner& runner, const char* path) {
  const RssSnapshot before = ReadRss();
  const bool peak_reset = ResetRssHighWater();
  // Read again after the reset, so that the peak is compared with the resident size at the moment
  // the high-water mark restarted.
  const RssSnapshot at_reset = ReadRss();
  const std::size_t heap_before = HeapBytesInUse();
  HeapResetPeak();
  const HugePageFaults faults_before = ReadHugePageFaults();

  const std::int64_t start = NowNs();
  const bool loaded = runner.Load(path);
  const std::int64_t stop = NowNs();
  if (!loaded) return 1;

  // All readings come before Release(), so the loaded table still counts as held.
  const std::size_t heap_after = HeapBytesInUse();
  const std::size_t heap_peak = HeapPeakBytes();
  const RssSnapshot after = ReadRss();
  const HugePageFaults faults_after = ReadHugePageFaults();
  runner.Release();

  FreshLoad f;
  f.load_ns = static_cast<double>(stop - start);
  // Converted to double before subtracting, so a shrinking heap gives a negative figure instead of
  // wrapping around.
  f.heap_after = static_cast<double>(heap_after) - static_cast<double>(heap_before);
  f.heap_peak = static_cast<double>(heap_peak) - static_cast<double>(heap_before);
  if (before.valid && after.valid) f.anon_held = static_cast<double>(after.anon) - static_cast<double>(before.anon);
  if (peak_reset && at_reset.valid && after.valid) {
    // The high-water mark counts file pages too (the program's own code
    // paged in during the load); those that are still resident come off.
    const double file_growth = static_cast<double>(after.file) - static_cast<double>(at_reset.file);
    // With 10 MB resident at the reset, a high-water mark of 50 MB and 2 MB of new file pages, the
    // peak is 38 MB. A drop in file pages is ignored, as subtracting it would raise the result.
    f.rss_peak = static_cast<double>(after.high_water) - static_cast<double>(at_reset.resident) -
                 (file_growth > 0 ? file_growth : 0);
    f.rss_peak_known = true;
  }
  f.huge_faults = static_cast<double>(faults_after.served - faults_before.served);
  f.huge_fallbacks = static_cast<double>(faults_after.fell_back - faults_before.fell_back);
  std::printf("fresh-load %.0f %.0f %.0f %.0f %.0f %d %.0f %.0f\n", f.load_ns, f.heap_after, f.heap_peak, f.anon_held,
              f.rss_peak, f.rss_peak_known ? 1 : 0, f.huge_faults, f.huge_fallbacks);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

std::optional<FreshLoad> LoadInFreshProcess(const std::string& contender, const std::string& path) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in this order in the child: stdout must become the write end before both
  // original descriptors are closed.
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);

  std::string program = "talvane_bench";
  std::string load = std::string(kChildLoadOption) + "=" + contender;
  std::string file = std::string(kChildFileOption) + "=" + path;
  char* args[] = {program.data(), load.data(), file.data(), nullptr};
  pid_t child = 0;
  // The program to run comes from the /proc path; args[0] is only the name the child sees.
  const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  std::string report;
  if (spawned == 0) {
    char chunk[256];
    // Reading ends when no write end is left open, which is why the parent closes its own copy
    // first. Draining before waitpid also means the child cannot block on a full pipe while the
    // parent waits for it.
    for (ssize_t n; (n = ::read(pipe_ends[0], chunk, sizeof chunk)) > 0;)
      report.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(pipe_ends[0]);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;

  FreshLoad f;
  int known = 0;
  // All eight fields must convert, so a cut-off report yields nothing rather than zeros.
  if (std::sscanf(report.c_str(), "fresh-load %lf %lf %lf %lf %lf %d %lf %lf", &f.load_ns, &f.heap_after, &f.heap_peak,
                  &f.anon_held, &f.rss_peak, &known, &f.huge_faults, &f.huge_fallbacks) != 8) {
    return std::nullopt;
  }
  f.rss_peak_known = known != 0;
  return f;
}

}  // namespace talvane_bench
