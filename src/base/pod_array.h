// PodArray: a growable array of trivially copyable values in a block of
// base/system_memory.h.
//
// The loader's entry log grows to millions of entries whose count is known
// only at the end. A std::vector doubles by allocating anew and copying, so
// for a moment it holds the old array and one twice its size; a large block
// grows where it lies (its pages remapped), so the log never costs much
// more than its entries, and what it frees leaves the process.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "base/checks.h"
#include "base/system_memory.h"

namespace talvane {

template <class T>
class PodArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  PodArray() noexcept = default;
  PodArray(const PodArray&) = delete;
  PodArray& operator=(const PodArray&) = delete;
  PodArray(PodArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  PodArray& operator=(PodArray&& other) noexcept {
    if (this != &other) {
      FreeBlock(data_, capacity_ * sizeof(T));
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
  }
  ~PodArray() { FreeBlock(data_, capacity_ * sizeof(T)); }

  // Throws std::bad_alloc, leaving the array as it was.
  void push_back(const T& value) {
    make_room(size_ + 1);
    data_[size_++] = value;
  }
  // For callers that have checked size() < capacity().
  void push_back_within_capacity(const T& value) noexcept {
    TALVANE_ASSERT(size_ < capacity_);
    data_[size_++] = value;
  }
  // Room for `size` values at least, grown by half as much again at a time
  // (the last growth overshoots less than doubling would). Throws
  // std::bad_alloc.
  void make_room(std::size_t size) {
    if (size > capacity_) Grow(std::max(size, capacity_ + capacity_ / 2 + 16));
  }
  // Exactly `capacity` slots; throws std::bad_alloc.
  void reserve(std::size_t capacity) {
    if (capacity > capacity_) Grow(capacity);
  }
  // `size` values, uninitialised; throws std::bad_alloc.
  void resize_uninitialized(std::size_t size) {
    reserve(size);
    size_ = size;
  }
  // Gives back the slots beyond size(); never fails.
  void shrink_to_fit() noexcept {
    if (capacity_ == size_) return;
    if (size_ == 0) {
      *this = PodArray();
      return;
    }
    if (void* smaller = ResizeBlock(data_, capacity_ * sizeof(T), size_ * sizeof(T))) {
      data_ = static_cast<T*>(smaller);
      capacity_ = size_;
    }
  }
  void clear() noexcept { *this = PodArray(); }
  // No values, the room kept.
  void empty_keeping_room() noexcept { size_ = 0; }
  // `size` values of all-zero bytes in place of the contents; throws
  // std::bad_alloc.
  void assign_zeros(std::size_t size) {
    *this = PodArray();
    resize_uninitialized(size);
    if (size != 0) std::memset(static_cast<void*>(data_), 0, size * sizeof(T));
  }
  T* data() noexcept { return data_; }
  const T* data() const noexcept { return data_; }

  T* begin() noexcept { return data_; }
  T* end() noexcept { return data_ + size_; }
  const T* begin() const noexcept { return data_; }
  const T* end() const noexcept { return data_ + size_; }
  // Values within size() only.
  T& operator[](std::size_t i) noexcept {
    TALVANE_ASSERT(i < size_);
    return data_[i];
  }
  const T& operator[](std::size_t i) const noexcept {
    TALVANE_ASSERT(i < size_);
    return data_[i];
  }
  // Of a non-empty array.
  T& back() noexcept {
    TALVANE_ASSERT(size_ != 0);
    return data_[size_ - 1];
  }
  const T& back() const noexcept {
    TALVANE_ASSERT(size_ != 0);
    return data_[size_ - 1];
  }
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  std::size_t capacity() const noexcept { return capacity_; }

 private:
  void Grow(std::size_t capacity) {
    if (capacity > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    void* bigger = ResizeBlock(data_, capacity_ * sizeof(T), capacity * sizeof(T));
    if (bigger == nullptr) throw std::bad_alloc();
    data_ = static_cast<T*>(bigger);
    capacity_ = capacity;
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace talvane
