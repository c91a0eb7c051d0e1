// The two contenders of the Windows benchmark, each asked as a host asks
// it: the profile API with the id as text and the file's full name on
// every call, Talvane.dll through its exports with a handle.
#pragma once

#include <windows.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "contenders/talvane_contender.h"
#include "profile_queries.h"

namespace talvane_bench {

class ProfileApi {
 public:
  static constexpr const char* kName = "GetPrivateProfileStringA";

  // `full_path`: a name the profile API takes as it is (a name without a
  // folder would be looked for in the Windows folder).
  explicit ProfileApi(std::string full_path) : path_(std::move(full_path)) {}

  // Copies the text or the default into buffer; returns the length copied,
  // which says nothing about whether the entry was there.
  DWORD Find(const ProfileQuery& q, char* buffer, DWORD capacity, const char* default_text) const {
    return GetPrivateProfileStringA(q.section, q.id_text, default_text, buffer, capacity, path_.c_str());
  }

  // The profile API keeps the files it read last in a cache, and answers
  // from it while a file's write time stays the same. All three names NULL
  // flush this file out of it, so the next Find reads and parses the file
  // again, as a program's first call does.
  void Forget() const { WritePrivateProfileStringA(nullptr, nullptr, nullptr, path_.c_str()); }

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Line feeds in [p, end). Sixteen bytes at a time where SSE2 is there:
// msvcrt's memchr, under Wine, looks at one byte at a time, and the floor
// must not be slower than it need be.
inline long long CountLineFeeds(const char* p, const char* const end) {
  long long lines = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  while (end - p >= 16) {
    // Each byte counter takes at most 255 matches before it is summed.
    __m128i counts = _mm_setzero_si128();
    for (int i = 0; i < 255 && end - p >= 16; ++i, p += 16) {
      counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), lf));
    }
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    lines += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
  }
#endif
  for (; p < end; ++p) lines += *p == '\n' ? 1 : 0;
  return lines;
}

// The floor of a first call: the file read whole with ReadFile into fresh
// memory and its lines counted, with no table at all. What it costs on
// this system, no loader can beat by much.
class ReadFloor {
 public:
  static constexpr const char* kName = "read+count (floor)";

  // The number of lines, or -1 when the file cannot be read.
  static long long Read(const char* path) {
    const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    long long lines = -1;
    const DWORD size = GetFileSize(file, nullptr);
    char* data = size != INVALID_FILE_SIZE ? static_cast<char*>(std::malloc(size == 0 ? 1 : size)) : nullptr;
    DWORD got = 0;
    if (data != nullptr && ReadFile(file, data, size, &got, nullptr) != FALSE && got == size) {
      lines = CountLineFeeds(data, data + size);
    }
    std::free(data);
    CloseHandle(file);
    return lines;
  }
};

}  // namespace talvane_bench
