// WriteFileReplacing on Windows. What the name stands for decides how it
// is written: a file on disk with one name (or a name not there yet) is
// replaced by a new file beside it, written and flushed, then moved over
// it in one MoveFileEx; a link is followed, so that its target is what
// gets replaced; a device (NUL, CON, a COM port), a pipe and a file with
// further hard links are written in place.
#include <windows.h>

#include <string>

#include "system/replace_file.h"

namespace talvane_cli {
namespace {

std::string LastError() {
  char text[256];
  const DWORD error = GetLastError();
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == '.')) --length;
  if (length == 0) return "error " + std::to_string(error);
  return std::string(text, length);
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

bool WriteAll(HANDLE file, std::string_view bytes) {
  const char* at = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const DWORD piece = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteFile(file, at, piece, &written, nullptr) || written == 0) return false;
    at += written;
    left -= written;
  }
  return true;
}

// The name of the file that `file` is open on, without the \\?\ prefix
// where a drive letter or a share follows it.
std::optional<std::string> FinalName(HANDLE file) {
  std::string name(MAX_PATH, '\0');
  DWORD length = GetFinalPathNameByHandleA(file, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
  if (length >= name.size()) {
    name.resize(length + 1);
    length = GetFinalPathNameByHandleA(file, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
  }
  if (length == 0 || length >= name.size()) return std::nullopt;
  name.resize(length);
  if (name.starts_with("\\\\?\\UNC\\")) return "\\\\" + name.substr(8);
  if (name.starts_with("\\\\?\\") && name.size() > 5 && name[5] == ':') return name.substr(4);
  return name;
}

std::optional<std::string> WriteInPlace(HANDLE file, const std::string& path, std::string_view bytes, bool disk) {
  const bool written = (!disk || SetEndOfFile(file)) && WriteAll(file, bytes) && (!disk || FlushFileBuffers(file));
  const std::string reason = written ? "" : LastError();
  CloseHandle(file);
  if (!written) return "cannot write " + Quoted(path) + ": " + reason;
  return std::nullopt;
}

std::optional<std::string> ReplaceDiskFile(const std::string& path, std::string_view bytes) {
  std::string temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (unsigned attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = path + ".tmp" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt);
    file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) return "cannot create a temporary file beside " + Quoted(path) + ": " + LastError();
  const auto fail = [&](const std::string& what) {
    const std::string reason = LastError();
    CloseHandle(file);
    DeleteFileA(temporary.c_str());
    return what + ": " + reason;
  };
  if (!WriteAll(file, bytes)) return fail("cannot write " + Quoted(temporary));
  if (!FlushFileBuffers(file)) return fail("cannot write " + Quoted(temporary));
  CloseHandle(file);
  if (!MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const std::string reason = LastError();
    DeleteFileA(temporary.c_str());
    return "cannot rename " + Quoted(temporary) + " to " + Quoted(path) + ": " + reason;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> WriteFileReplacing(const std::string& path, std::string_view bytes) {
  // What is there now, opened for writing but not yet changed, so that a
  // device answers as a device.
  HANDLE existing = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (existing == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return ReplaceDiskFile(path, bytes);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      return "cannot write " + Quoted(path) + ": it is a folder";
    SetLastError(error);
    return "cannot open " + Quoted(path) + " for writing: " + LastError();
  }
  const bool disk = GetFileType(existing) == FILE_TYPE_DISK;
  BY_HANDLE_FILE_INFORMATION information{};
  if (!disk || (GetFileInformationByHandle(existing, &information) && information.nNumberOfLinks > 1))
    return WriteInPlace(existing, path, bytes, disk);
  const DWORD attributes = GetFileAttributesA(path.c_str());
  const bool link = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  const auto target = link ? FinalName(existing) : std::optional<std::string>(path);
  CloseHandle(existing);
  return ReplaceDiskFile(target ? *target : path, bytes);
}

}  // namespace talvane_cli
