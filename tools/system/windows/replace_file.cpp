// WriteFileReplacing on Windows: a new file beside the target, written and
// flushed, then moved over the target in one MoveFileEx.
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

}  // namespace

std::optional<std::string> WriteFileReplacing(const std::string& path, std::string_view bytes) {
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
  const char* at = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const DWORD piece = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteFile(file, at, piece, &written, nullptr) || written == 0)
      return fail("cannot write " + Quoted(temporary));
    at += written;
    left -= written;
  }
  if (!FlushFileBuffers(file)) return fail("cannot write " + Quoted(temporary));
  CloseHandle(file);
  if (!MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const std::string reason = LastError();
    DeleteFileA(temporary.c_str());
    return "cannot rename " + Quoted(temporary) + " to " + Quoted(path) + ": " + reason;
  }
  return std::nullopt;
}

}  // namespace talvane_cli
