// The floor's buffer, apart from the timed read, so that the timed span of
// the floor holds the read and the line count and nothing else: the buffer
// is given back by Release(), outside the timing, as the candidate's table
// is given back by ReleaseTalvane(), which is not timed either. A free in
// the timed span would be an munmap for a buffer past the mapping
// threshold and make the floor look slower than it is.
//
// `Memory` is where the bytes come from (malloc and free); the benchmark's
// own test plugs in a counter to show that no give-back happens while the
// floor is timed.
#pragma once

#include <cstddef>
#include <cstdlib>

namespace talvane_bench {

struct MallocMemory {
  static void* Take(std::size_t bytes) { return std::malloc(bytes); }
  static void Give(void* block) { std::free(block); }
};

template <class Memory = MallocMemory>
class FloorBuffer {
 public:
  FloorBuffer() = default;
  FloorBuffer(const FloorBuffer&) = delete;
  FloorBuffer& operator=(const FloorBuffer&) = delete;
  ~FloorBuffer() { Release(); }

  // Fresh memory for `bytes` bytes (at least one), the old block given
  // back first. Null when there is none.
  char* Take(std::size_t bytes) {
    Release();
    data_ = static_cast<char*>(Memory::Take(bytes == 0 ? 1 : bytes));
    return data_;
  }
  void Release() {
    if (data_ != nullptr) Memory::Give(data_);
    data_ = nullptr;
  }
  const char* data() const { return data_; }

 private:
  char* data_ = nullptr;
};

}  // namespace talvane_bench
