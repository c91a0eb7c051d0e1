/*
 * Sends the program's heap and mapping calls through one gate, ShouldFail, which numbers each
 * request and picks the one to refuse. Requests it lets through go on to the system's allocator,
 * and Taken, GivenBack and Mapped then adjust the balances. The counters are globals shared by the
 * C wrappers, the replaced operators and AllocationWindow, whose constructor resets them and whose
 * Close reads them. With no window open, calls pass through unnumbered and uncounted.
 */
#include "allocation_faults.h"

#include <sys/mman.h>
#include <sys/types.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <new>

// The system's allocator, behind the linker's --wrap=malloc and friends.
extern "C" {
// The linker binds these names to the original functions. Calling plain malloc from the wrappers
// instead would lead back into __wrap_malloc and recurse.
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* block, std::size_t size);
void* __real_aligned_alloc(std::size_t alignment, std::size_t size);
int __real_posix_memalign(void** block, std::size_t alignment, std::size_t size);
void __real_free(void* block);
void* __real_mmap(void* address, std::size_t length, int protection, int flags, int fd, off_t offset);
int __real_munmap(void* address, std::size_t length);
void* __real_mremap(void* address, std::size_t old_length, std::size_t new_length, int flags, ...);
}

namespace talvane_faults {
namespace {

std::atomic<bool> window_open{false};
// Numbering starts at 1, so 0 matches no call.
std::atomic<std::uint64_t> fail_at{0};
std::atomic<std::uint64_t> calls{0};
std::atomic<bool> failed{false};
// Signed, because freeing a block inside the window that was taken before it opened brings the
// balance below zero.
std::atomic<std::int64_t> live{0};
std::atomic<std::int64_t> mapped{0};
std::atomic<std::size_t> largest{0};

// Numbers one allocation call; true when this one is to fail.
bool ShouldFail(std::size_t size) noexcept {
  if (!window_open.load(std::memory_order_relaxed)) return false;
  // fetch_add returns the old value, hence the + 1. With fail_at 3, the first two calls pass, the
  // third fails and the fourth passes again, so code recovering from the failure can still
  // allocate.
  const std::uint64_t number = calls.fetch_add(1, std::memory_order_relaxed) + 1;
  // Recorded before the verdict, so a refused request counts towards the largest too.
  if (size > largest.load(std::memory_order_relaxed)) largest.store(size, std::memory_order_relaxed);
  if (number != fail_at.load(std::memory_order_relaxed)) return false;
  failed.store(true, std::memory_order_relaxed);
  return true;
}

void Mapped(std::int64_t bytes) noexcept {
  if (window_open.load(std::memory_order_relaxed)) mapped.fetch_add(bytes, std::memory_order_relaxed);
}

void Taken(const void* block) noexcept {
  if (block != nullptr && window_open.load(std::memory_order_relaxed)) live.fetch_add(1, std::memory_order_relaxed);
}

void GivenBack(const void* block) noexcept {
  if (block != nullptr && window_open.load(std::memory_order_relaxed)) live.fetch_sub(1, std::memory_order_relaxed);
}

void* Allocate(std::size_t size) noexcept {
  if (ShouldFail(size)) return nullptr;
  // malloc(0) may return null, which AllocateOrThrow would take for exhaustion, while operator new
  // must return a block even for size 0. ShouldFail has already seen the unpadded size.
  void* block = __real_malloc(size == 0 ? 1 : size);
  Taken(block);
  return block;
}

void Release(void* block) noexcept {
  GivenBack(block);
  __real_free(block);
}

void* AllocateOrThrow(std::size_t size) {
  // A single attempt that does not consult the new-handler, so one throwing new uses exactly one
  // call number.
  if (void* block = Allocate(size)) return block;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) noexcept {
  if (ShouldFail(size)) return nullptr;
  // The rounding below turns size 20 at alignment 16 into 35 / 16 * 16 = 32; the tally keeps the
  // 20 asked for.
  const auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a size that is a multiple of the alignment.
  void* block = __real_aligned_alloc(align, (size + align - 1) / align * align);
  Taken(block);
  return block;
}

void* AllocateAlignedOrThrow(std::size_t size, std::align_val_t alignment) {
  if (void* block = AllocateAligned(size, alignment)) return block;
  throw std::bad_alloc();
}

}  // namespace

AllocationWindow::AllocationWindow(std::uint64_t fail_at_call) noexcept {
  fail_at.store(fail_at_call);
  calls.store(0);
  failed.store(false);
  live.store(0);
  mapped.store(0);
  largest.store(0);
  // Opened last, so that the first call counted finds every counter already reset.
  window_open.store(true);
}

AllocationWindow::~AllocationWindow() { Close(); }

// A repeated call skips the closing and only reads the counters. Since open_ belongs to the
// object, destroying a window that was closed earlier does not shut one opened after it.
Tally AllocationWindow::Close() noexcept {
  if (open_) {
    window_open.store(false);
    open_ = false;
  }
  return Tally{calls.load(), failed.load(), live.load(), mapped.load(), largest.load()};
}

}  // namespace talvane_faults

using talvane_faults::Allocate;
using talvane_faults::AllocateOrThrow;
using talvane_faults::Release;

extern "C" {

void* __wrap_malloc(std::size_t size) { return Allocate(size); }

// Uses the real calloc rather than Allocate, whose memory is not zeroed.
void* __wrap_calloc(std::size_t count, std::size_t size) {
  if (talvane_faults::ShouldFail(count * size)) return nullptr;
  void* block = __real_calloc(count, size);
  talvane_faults::Taken(block);
  return block;
}

void* __wrap_realloc(void* block, std::size_t size) {
  // Refusing before the real call leaves the old block untouched and still owned by the caller, as
  // a failed realloc must.
  if (talvane_faults::ShouldFail(size)) return nullptr;
  void* moved = __real_realloc(block, size);
  // A new block from null, or a block given back for size 0; otherwise the
  // count stays as it was.
  if (block == nullptr) talvane_faults::Taken(moved);
  else if (size == 0 && moved == nullptr) talvane_faults::GivenBack(block);
  return moved;
}

void* __wrap_aligned_alloc(std::size_t alignment, std::size_t size) {
  if (talvane_faults::ShouldFail(size)) return nullptr;
  void* block = __real_aligned_alloc(alignment, size);
  talvane_faults::Taken(block);
  return block;
}

int __wrap_posix_memalign(void** block, std::size_t alignment, std::size_t size) {
  if (talvane_faults::ShouldFail(size)) return ENOMEM;
  const int result = __real_posix_memalign(block, alignment, size);
  // *block holds a new block only on success, so it is not read otherwise.
  if (result == 0) talvane_faults::Taken(*block);
  return result;
}

void __wrap_free(void* block) { Release(block); }

void* __wrap_mmap(void* address, std::size_t length, int protection, int flags, int fd, off_t offset) {
  if (talvane_faults::ShouldFail(length)) return MAP_FAILED;
  void* const mapping = __real_mmap(address, length, protection, flags, fd, offset);
  // Counts the length as passed, not rounded to pages: mapping 5000 bytes and unmapping 8192
  // leaves -3192.
  if (mapping != MAP_FAILED) talvane_faults::Mapped(static_cast<std::int64_t>(length));
  return mapping;
}

void* __wrap_mremap(void* address, std::size_t old_length, std::size_t new_length, int flags, ...) {
  // Only growth is numbered and can be refused; shrinking or moving at the same size goes straight
  // through.
  if (new_length > old_length && talvane_faults::ShouldFail(new_length)) return MAP_FAILED;
  void* target = nullptr;
  // The fifth argument is read only when the flag says the caller passed one; reading an absent
  // argument is undefined.
  if ((flags & MREMAP_FIXED) != 0) {
    va_list rest;
    va_start(rest, flags);
    target = va_arg(rest, void*);
    va_end(rest);
  }
  void* const moved = __real_mremap(address, old_length, new_length, flags, target);
  if (moved != MAP_FAILED) {
    // Both lengths are made signed before subtracting, so shrinking 8192 to 4096 adds -4096
    // instead of wrapping round.
    talvane_faults::Mapped(static_cast<std::int64_t>(new_length) - static_cast<std::int64_t>(old_length));
  }
  return moved;
}

// Never refused and takes no call number; a failed unmap leaves the balance alone.
int __wrap_munmap(void* address, std::size_t length) {
  const int result = __real_munmap(address, length);
  if (result == 0) talvane_faults::Mapped(-static_cast<std::int64_t>(length));
  return result;
}

}  // extern "C"

// These reach __real_malloc through Allocate, not the wrapped malloc, so one new is numbered once.
void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }

using talvane_faults::AllocateAligned;
using talvane_faults::AllocateAlignedOrThrow;
void* operator new(std::size_t size, std::align_val_t alignment) { return AllocateAlignedOrThrow(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return AllocateAlignedOrThrow(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, alignment);
}
// Aligned blocks come from aligned_alloc, which free accepts, so they share Release with the plain
// forms.
void operator delete(void* block, std::align_val_t) noexcept { Release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { Release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { Release(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { Release(block); }
