/*
 * Finds out whether the profile API answers from a cache and whether a flush empties it. Probe
 * asks for one entry, swaps the text behind the API's back, then asks again before and after
 * Forget(). Those last two answers decide the finding.
 */
#include "profile_cache_check.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "profile_contenders.h"

namespace talvane_bench {
namespace {

bool WriteProbe(const std::string& path, const char* text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const std::size_t length = std::strlen(text);
  const bool written = std::fwrite(text, 1, length, file) == length;
  // fclose comes first so that the file is closed even after a short write, and a failed final
  // flush counts as failure.
  return std::fclose(file) == 0 && written;
}

bool SetWriteTime(const std::string& path, const FILETIME& time) {
  const HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const BOOL ok = SetFileTime(file, nullptr, nullptr, &time);
  CloseHandle(file);
  return ok != FALSE;
}

bool DateLongAgo(const std::string& path, FILETIME* time) {
  ULARGE_INTEGER now{};
  FILETIME system{};
  GetSystemTimeAsFileTime(&system);
  // The two halves are joined into 64 bits so that the subtraction can borrow across them. One
  // hour is 3600 * 10,000,000 = 36,000,000,000 steps, more than 32 bits hold.
  now.LowPart = system.dwLowDateTime;
  now.HighPart = system.dwHighDateTime;
  now.QuadPart -= 3600ull * 10000000ull;  // FILETIME counts 100 ns steps
  time->dwLowDateTime = now.LowPart;
  time->dwHighDateTime = now.HighPart;
  return SetWriteTime(path, *time);
}

// A missing file or entry gives "?", which matches neither probe text.
std::string Ask(const ProfileApi& api) {
  const ProfileQuery query{"Probe", "1", 1};
  char buffer[32];
  api.Find(query, buffer, sizeof buffer, "?");
  return buffer;
}

CacheFinding Probe(const ProfileApi& api) {
  // Same length and same write time: nothing but the bytes tells them apart.
  if (!WriteProbe(api.path(), "[Probe]\r\n1=before\r\n")) return CacheFinding::kFileTrouble;
  FILETIME written{};
  if (!DateLongAgo(api.path(), &written)) return CacheFinding::kFileTrouble;
  api.Forget();
  // This call also fills the cache, if there is one, for the next step to test.
  if (Ask(api) != "before") return CacheFinding::kFileTrouble;

  // Both texts are 19 bytes long. Rewriting changes the write time, so the saved one is put back
  // before asking.
  if (!WriteProbe(api.path(), "[Probe]\r\n1=after!\r\n") || !SetWriteTime(api.path(), written)) {
    return CacheFinding::kFileTrouble;
  }
  const bool cached = Ask(api) == "before";
  api.Forget();
  const std::string fresh = Ask(api);
  // Tested before cached, since old text after a flush rules out timing whatever the earlier
  // answer was.
  if (fresh != "after!") return CacheFinding::kFlushIgnored;
  return cached ? CacheFinding::kFlushRereads : CacheFinding::kNoCacheSeen;
}

}  // namespace

bool SetWrittenLongAgo(const std::string& path) {
  FILETIME time{};
  return DateLongAgo(path, &time);
}

CacheFinding CheckProfileCache(const std::string& full_path) {
  const ProfileApi api(full_path);
  const CacheFinding finding = Probe(api);
  // Runs for every finding, so neither a cached copy nor the probe file is left for later calls.
  api.Forget();
  DeleteFileA(full_path.c_str());
  return finding;
}

const char* DescribeCacheFinding(CacheFinding finding) {
  switch (finding) {
    case CacheFinding::kFlushRereads:
      return "the profile API answered a changed file (write time put back) from its cache, and read it again "
             "after WritePrivateProfileStringA(NULL, NULL, NULL, file): each first call below follows that flush";
    case CacheFinding::kNoCacheSeen:
      return "the profile API read a changed file again at once (no cache seen): each first call reads the file";
    case CacheFinding::kFlushIgnored:
      return "the profile API still answered from its cache after the flush: its first calls cannot be timed";
    case CacheFinding::kFileTrouble:
      return "the probe file for the profile API's cache could not be written, dated or read back";
  }
  return "?";
}

}  // namespace talvane_bench
