// ByteBuffer: one owned block of bytes.
//
// The loader reads a resource file into one of these, and the string table
// then keeps it as its text store. It is a raw block rather than a
// std::vector so that a failed allocation is an ordinary result (no
// exception), growth is never implied, and the table can give back the
// unused tail once the load has packed its texts.
//
// Small blocks come from malloc. Large ones, on Linux, come straight from
// the system, aligned to 2 MiB and offered to transparent huge pages: a
// 50 MB resource file then costs a few dozen page faults instead of some
// twelve thousand (each one dear, in a virtual machine above all), and a
// lookup reaches any text without a TLB miss. Where the system declines,
// the block simply has ordinary pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace talvane {

class ByteBuffer {
 public:
  ByteBuffer() noexcept = default;
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;
  ByteBuffer(ByteBuffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        mapped_(std::exchange(other.mapped_, 0)) {}
  ByteBuffer& operator=(ByteBuffer&& other) noexcept {
    if (this != &other) {
      Free();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
  }
  ~ByteBuffer() { Free(); }

  // Replaces the contents with `size` uninitialised bytes. A size of 0 is a
  // valid, empty buffer. Returns false, leaving the buffer empty, when the
  // memory cannot be had.
  [[nodiscard]] bool Allocate(std::size_t size) noexcept {
    Free();
    if (size == 0) return true;
    if (size >= kMapFrom && MapHuge(size)) return true;
    data_ = static_cast<char*>(std::malloc(size));
    if (data_ == nullptr) return false;
    size_ = size;
    return true;
  }

  // Keeps the first `size` bytes (size <= this->size()) and returns the rest
  // to the system where it can. Never fails: if that is declined, the block
  // simply stays as large as it was.
  void ShrinkTo(std::size_t size) noexcept {
    if (size >= size_) return;
    if (size == 0) {
      Free();
      return;
    }
#if defined(__linux__)
    if (mapped_ != 0) {
      const std::size_t keep = RoundUp(size, PageSize());
      if (keep < mapped_ && ::munmap(data_ + keep, mapped_ - keep) == 0) mapped_ = keep;
      size_ = size;
      return;
    }
#endif
    if (void* smaller = std::realloc(data_, size)) data_ = static_cast<char*>(smaller);
    size_ = size;
  }

  char* data() noexcept { return data_; }
  const char* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }

 private:
  // Blocks from this size on are mapped: below it, rounding up to a huge
  // page would cost more memory than the faults it saves are worth.
  static constexpr std::size_t kMapFrom = std::size_t{4} << 20;
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;

  static constexpr std::size_t RoundUp(std::size_t n, std::size_t to) noexcept { return (n + to - 1) / to * to; }

#if defined(__linux__)
  static std::size_t PageSize() noexcept {
    const long page = ::sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<std::size_t>(page) : 4096;
  }

  // Maps round_up(size, 2 MiB) bytes at a 2 MiB boundary: a larger mapping
  // is taken and its unaligned ends given back.
  bool MapHuge(std::size_t size) noexcept {
    const std::size_t length = RoundUp(size, kHugePage);
    if (length < size || length + kHugePage < length) return false;  // would wrap
    void* raw = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return false;
    char* const start = static_cast<char*>(raw);
    const std::size_t head = RoundUp(reinterpret_cast<std::uintptr_t>(start), kHugePage) - reinterpret_cast<std::uintptr_t>(start);
    const std::size_t tail = kHugePage - head;
    // Should the system refuse to cut an end off, nothing may stay mapped
    // that Free would not unmap: give it all back and let malloc serve.
    if (head != 0 && ::munmap(start, head) != 0) {
      ::munmap(start, length + kHugePage);
      return false;
    }
    if (tail != 0 && ::munmap(start + head + length, tail) != 0) {
      ::munmap(start + head, length + tail);
      return false;
    }
    data_ = start + head;
    size_ = size;
    mapped_ = length;
#if defined(MADV_HUGEPAGE)
    ::madvise(data_, length, MADV_HUGEPAGE);  // a hint: declined, it changes nothing
#endif
    return true;
  }
#else
  bool MapHuge(std::size_t) noexcept { return false; }
#endif

  void Free() noexcept {
#if defined(__linux__)
    if (mapped_ != 0) ::munmap(data_, mapped_);
    else std::free(data_);
#else
    std::free(data_);
#endif
    data_ = nullptr;
    size_ = 0;
    mapped_ = 0;
  }

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapped_ = 0;  // bytes mapped from the system; 0: from malloc
};

}  // namespace talvane
