// ByteBuffer: one owned block of bytes.
//
// The loader reads a resource file into one of these, and the string table
// then keeps it as its text store. It is a raw block rather than a
// std::vector so that a failed allocation is an ordinary result (no
// exception), growth is never implied, and the table can give back the
// unused tail once the load has packed its texts.
//
// The block comes from base/system_memory.h, with ordinary pages.
// (Transparent huge pages saved page faults on a good day, but made a
// load's time depend on the kernel's state: up to twice as slow when it had
// none to give.)
#pragma once

#include <cstddef>
#include <utility>

#include "base/system_memory.h"

namespace talvane {

class ByteBuffer {
 public:
  ByteBuffer() noexcept = default;
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;
  ByteBuffer(ByteBuffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        block_size_(std::exchange(other.block_size_, 0)) {}
  ByteBuffer& operator=(ByteBuffer&& other) noexcept {
    if (this != &other) {
      FreeBlock(data_, block_size_);
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      block_size_ = std::exchange(other.block_size_, 0);
    }
    return *this;
  }
  ~ByteBuffer() { FreeBlock(data_, block_size_); }

  // Replaces the contents with `size` uninitialised bytes. A size of 0 is a
  // valid, empty buffer. Returns false, leaving the buffer empty, when the
  // memory cannot be had.
  [[nodiscard]] bool Allocate(std::size_t size) noexcept {
    *this = ByteBuffer();
    if (size == 0) return true;
    data_ = static_cast<char*>(AllocateBlock(size));
    if (data_ == nullptr) return false;
    size_ = block_size_ = size;
    return true;
  }

  // Keeps the first `size` bytes (size <= this->size()) and returns the rest
  // to the system where it can. Never fails: if that is declined, the block
  // simply stays as large as it was.
  void ShrinkTo(std::size_t size) noexcept {
    if (size >= size_) return;
    if (size == 0) {
      *this = ByteBuffer();
      return;
    }
    if (void* smaller = ResizeBlock(data_, block_size_, size)) {
      data_ = static_cast<char*>(smaller);
      block_size_ = size;
    }
    size_ = size;
  }

  // Keeps the first min(size, size()) bytes and makes the buffer `size`
  // bytes long, the new ones uninitialised. Returns false, the buffer as it
  // was, when a larger block cannot be had.
  [[nodiscard]] bool Resize(std::size_t size) noexcept {
    if (size <= block_size_) {
      ShrinkTo(size);
      size_ = size;
      return true;
    }
    void* bigger = ResizeBlock(data_, block_size_, size);
    if (bigger == nullptr) return false;
    data_ = static_cast<char*>(bigger);
    size_ = block_size_ = size;
    return true;
  }

  char* data() noexcept { return data_; }
  const char* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t block_size_ = 0;  // what the block was allocated with
};

}  // namespace talvane
