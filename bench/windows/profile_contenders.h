// The two contenders of the Windows benchmark, each asked as a host asks
// it: the profile API with the id as text and the file's full name on
// every call, Talvane.dll through its exports with a handle.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "contenders/floor_buffer.h"
#include "contenders/talvane_contender.h"
#include "line_count.h"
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

// The floor of a first call: the file read whole with ReadFile into fresh
// memory and its lines counted, with no table at all. What it costs on
// this system, no loader can beat by much. Only the read and the count are
// timed: the bytes stay in `buffer` until its Release(), outside the
// timing, as Talvane's ReleaseTalvane is outside its own.
class ReadFloor {
 public:
  static constexpr const char* kName = "read+count (floor)";

  // The number of lines, or -1 when the file cannot be read (the buffer is
  // then given back at once).
  template <class Memory>
  static long long Read(const char* path, FloorBuffer<Memory>& buffer) {
    const HANDLE file =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    long long lines = -1;
    const DWORD size = GetFileSize(file, nullptr);
    char* data = size != INVALID_FILE_SIZE ? buffer.Take(size) : nullptr;
    DWORD got = 0;
    if (data != nullptr && ReadFile(file, data, size, &got, nullptr) != FALSE && got == size) {
      lines = CountLineFeeds(data, data + size);
    } else {
      buffer.Release();
    }
    CloseHandle(file);
    return lines;
  }
};

}  // namespace talvane_bench
