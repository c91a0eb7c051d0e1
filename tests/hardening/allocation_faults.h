// Allocation fault injection, for the test build that links a static copy of
// the library.
//
// While an AllocationWindow is open, every operator new, every malloc,
// calloc, realloc, aligned_alloc and posix_memalign, and every mmap is
// numbered from 1, and the one
// numbered `fail_at` fails: operator new throws std::bad_alloc, its nothrow
// forms and the C functions return null, mmap returns MAP_FAILED. The window
// also counts the blocks taken and given back and the bytes mapped and
// unmapped, so a test sees what a call left behind without any other tool
// (leak checkers do not see mappings), and the largest single request, so it
// sees that a call never asked for a file-sized block.
//
// The C functions are reached through the linker's --wrap (see
// CMakeLists.txt); operator new and delete are replaced for the program.
// One window at a time, on one thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace talvane_faults {

struct Tally {
  std::uint64_t calls = 0;  // allocation calls while the window was open
  bool failed = false;      // whether call number fail_at was reached (and failed)
  std::int64_t live = 0;    // blocks taken minus blocks given back
  std::int64_t mapped = 0;  // bytes mapped minus bytes unmapped
  std::size_t largest = 0;  // largest single request, in bytes
};

class AllocationWindow {
 public:
  // fail_at 0 fails nothing and only counts.
  explicit AllocationWindow(std::uint64_t fail_at = 0) noexcept;
  AllocationWindow(const AllocationWindow&) = delete;
  AllocationWindow& operator=(const AllocationWindow&) = delete;
  ~AllocationWindow();

  // Closes the window and returns what happened in it.
  Tally Close() noexcept;

 private:
  bool open_ = true;
};

}  // namespace talvane_faults
