/*
 * Each wrapper hands its call on to the real one unless an open window's plan tells it to fail or
 * shorten it. The window's constructor stores the plan and resets the counters before it sets
 * `window_open`, and the wrappers test that flag before they act on the plan. All of this state is
 * global, so a second window would replace the first one's plan and counts.
 */
#include "syscall_faults.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>

extern "C" {
ssize_t __real_read(int fd, void* into, std::size_t size);
int __real_open(const char* path, int flags, ...);
ssize_t __real_getrandom(void* into, std::size_t size, unsigned flags);
}

namespace talvane_syscalls {
namespace {

std::atomic<bool> window_open{false};
Plan plan;
std::atomic<std::uint32_t> reads_made{0};
std::atomic<bool> struck_yet{false};
bool interrupted_last = false;  // so that an interrupted call goes through when tried again

// True when this call is to fail with EINTR.
bool InterruptNow() noexcept {
  if (!plan.interrupt) return false;
  // Opens and reads share this flag: calls 1, 3 and 5 fail, calls 2, 4 and 6 go through.
  interrupted_last = !interrupted_last;
  return interrupted_last;
}

}  // namespace

SyscallWindow::SyscallWindow(const Plan& p) noexcept {
  plan = p;
  reads_made.store(0);
  struck_yet.store(false);
  interrupted_last = false;
  window_open.store(true);
}

SyscallWindow::~SyscallWindow() { window_open.store(false); }

std::uint32_t SyscallWindow::reads() const noexcept { return reads_made.load(); }
bool SyscallWindow::struck() const noexcept { return struck_yet.load(); }

}  // namespace talvane_syscalls

extern "C" {

ssize_t __wrap_read(int fd, void* into, std::size_t size) {
  using namespace talvane_syscalls;
  if (!window_open.load()) return __real_read(fd, into, size);
  // Counted before the interruption, so an interrupted read uses up its number and `fail_at` or
  // `end_at` cannot strike there.
  const std::uint32_t number = reads_made.fetch_add(1) + 1;
  if (InterruptNow()) {
    errno = EINTR;
    return -1;
  }
  if (number == plan.fail_at) {
    struck_yet.store(true);
    errno = EIO;
    return -1;
  }
  if (number == plan.end_at) {
    struck_yet.store(true);
    return 0;
  }
  // With a limit of 5, a request for 4096 bytes becomes 5 and one for 3 stays 3.
  if (plan.most_per_read != 0 && size > plan.most_per_read) size = plan.most_per_read;
  return __real_read(fd, into, size);
}

int __wrap_open(const char* path, int flags, ...) {
  mode_t mode = 0;
  // Without O_CREAT the caller may have passed no third argument to read.
  if ((flags & O_CREAT) != 0) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, unsigned));
    va_end(arguments);
  }
  if (talvane_syscalls::window_open.load() && talvane_syscalls::InterruptNow()) {
    errno = EINTR;
    return -1;
  }
  if (talvane_syscalls::window_open.load() && talvane_syscalls::plan.open_errno != 0) {
    errno = talvane_syscalls::plan.open_errno;
    return -1;
  }
  return __real_open(path, flags, mode);
}

ssize_t __wrap_getrandom(void* into, std::size_t size, unsigned flags) {
  if (talvane_syscalls::window_open.load() && talvane_syscalls::plan.no_random) {
    errno = ENOSYS;
    return -1;
  }
  return __real_getrandom(into, size, flags);
}

}  // extern "C"
