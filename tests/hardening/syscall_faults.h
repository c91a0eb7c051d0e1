// System call faults under the POSIX file layer, for the test build that
// links a static copy of the library.
//
// While a SyscallWindow is open, read() and open() go through the plan it
// was given: reads cut to a few bytes (as POSIX allows any read to be),
// calls interrupted by a signal first (EINTR, after which the caller must
// try again), a read numbered `fail_at` failing with EIO, or one numbered
// `end_at` finding the end of the file early, or every open refused with
// `open_errno`, or getrandom() failing. The calls are reached through
// the linker's --wrap (see CMakeLists.txt). One window at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace talvane_syscalls {

struct Plan {
  std::size_t most_per_read = 0;  // 0: as many bytes as asked for
  bool interrupt = false;         // every open and read fails once with EINTR first
  std::uint32_t fail_at = 0;      // read number N fails with EIO (0: none)
  std::uint32_t end_at = 0;       // read number N returns 0 (0: none)
  int open_errno = 0;             // every open fails with this errno (0: none)
  bool no_random = false;         // getrandom fails (ENOSYS, as on an old kernel)
};

class SyscallWindow {
 public:
  explicit SyscallWindow(const Plan& plan) noexcept;
  SyscallWindow(const SyscallWindow&) = delete;
  SyscallWindow& operator=(const SyscallWindow&) = delete;
  ~SyscallWindow();

  // Reads made so far, each retry of an interrupted one counted anew.
  std::uint32_t reads() const noexcept;
  // Whether the read numbered fail_at or end_at was reached.
  bool struck() const noexcept;
};

}  // namespace talvane_syscalls
