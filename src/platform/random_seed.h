// What the table's hash keys ask of the system, one file per platform
// (platform/posix/random_seed.cpp, platform/windows/random_seed.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

namespace talvane {

// Fills `bytes` with `size` bytes from the system's random source without
// blocking: getrandom on Linux, rand_s on Windows (which msvcrt.dll serves,
// so the DLL imports nothing beyond KERNEL32 and msvcrt). False when the
// source cannot answer at once; the bytes are then unspecified.
bool SystemRandomBytes(unsigned char* bytes, std::size_t size) noexcept;

// What sets this process and thread apart from others at the same moment
// (ids, a high-resolution counter): part of the fallback key.
std::uint64_t ProcessEntropy() noexcept;

}  // namespace talvane
