// ReplacingFile on Windows. What the name stands for decides how it is
// written: a file on disk with one name (or a name not there yet) is
// replaced by a new file beside it, written as the result comes, flushed,
// then moved over it in one MoveFileEx; a link is followed, so that its
// target is what gets replaced; a device (NUL, CON, a COM port), a pipe and
// a file with further hard links are written in place, once the result is
// whole (held meanwhile in an unnamed temporary file, tmpfile).
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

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

// The result held, then written through the handle of what is there.
class InPlaceFile final : public ReplacingFile {
 public:
  InPlaceFile(HANDLE file, std::string path, bool disk)
      : file_(file), path_(std::move(path)), disk_(disk), spool_(std::tmpfile()) {}
  ~InPlaceFile() override { Abandon(); }

  bool Write(std::string_view bytes) override {
    if (failed_) return false;
    if (spool_ != nullptr) {
      failed_ = std::fwrite(bytes.data(), 1, bytes.size(), spool_) != bytes.size();
    } else {
      held_.append(bytes);  // no temporary file to be had: memory
    }
    return !failed_;
  }

  std::optional<std::string> Commit() override {
    if (failed_ || file_ == INVALID_HANDLE_VALUE) {
      Abandon();
      return "cannot write " + Quoted(path_) + ": the result could not be held";
    }
    bool written = !disk_ || SetEndOfFile(file_);
    if (spool_ != nullptr) {
      written = written && std::fflush(spool_) == 0 && std::fseek(spool_, 0, SEEK_SET) == 0;
      char chunk[1 << 16];
      std::size_t got;
      while (written && (got = std::fread(chunk, 1, sizeof chunk, spool_)) != 0) {
        written = WriteAll(file_, std::string_view(chunk, got));
      }
    } else {
      written = written && WriteAll(file_, held_);
    }
    written = written && (!disk_ || FlushFileBuffers(file_));
    const std::string reason = written ? "" : LastError();
    Abandon();
    if (!written) return "cannot write " + Quoted(path_) + ": " + reason;
    return std::nullopt;
  }

  void Abandon() noexcept override {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    if (spool_ != nullptr) static_cast<void>(std::fclose(spool_));
    spool_ = nullptr;
    held_.clear();
  }

 private:
  HANDLE file_;
  std::string path_;
  bool disk_;
  std::FILE* spool_;
  std::string held_;
  bool failed_ = false;
};

// A file on disk replaced: the result goes into a new file beside it,
// moved over it at the commit.
class TemporaryFile final : public ReplacingFile {
 public:
  TemporaryFile(HANDLE file, std::string path, std::string temporary)
      : file_(file), path_(std::move(path)), temporary_(std::move(temporary)) {}
  ~TemporaryFile() override { Abandon(); }

  bool Write(std::string_view bytes) override {
    if (file_ == INVALID_HANDLE_VALUE || !reason_.empty()) return false;
    if (!WriteAll(file_, bytes)) reason_ = LastError();
    return reason_.empty();
  }

  std::optional<std::string> Commit() override {
    if (file_ == INVALID_HANDLE_VALUE) return "cannot write " + Quoted(temporary_);
    if (reason_.empty() && !FlushFileBuffers(file_)) reason_ = LastError();
    if (!reason_.empty()) {
      const std::string reason = reason_;
      Abandon();
      return "cannot write " + Quoted(temporary_) + ": " + reason;
    }
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    if (!MoveFileExA(temporary_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      const std::string reason = LastError();
      DeleteFileA(temporary_.c_str());
      return "cannot rename " + Quoted(temporary_) + " to " + Quoted(path_) + ": " + reason;
    }
    return std::nullopt;
  }

  void Abandon() noexcept override {
    if (file_ == INVALID_HANDLE_VALUE) return;
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    DeleteFileA(temporary_.c_str());
  }

 private:
  HANDLE file_;
  std::string path_;
  std::string temporary_;
  std::string reason_;  // of a failed write
};

std::unique_ptr<ReplacingFile> OpenTemporary(const std::string& path, std::string* failure) {
  std::string temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (unsigned attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = path + ".tmp" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt);
    file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) {
    *failure = "cannot create a temporary file beside " + Quoted(path) + ": " + LastError();
    return nullptr;
  }
  return std::make_unique<TemporaryFile>(file, path, temporary);
}

// The volume and file index of a file on disk, which every name and hard
// link of it shares.
std::optional<BY_HANDLE_FILE_INFORMATION> IdentityOf(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information) &&
                     (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  CloseHandle(file);
  if (!known) return std::nullopt;
  return information;
}

}  // namespace

bool IsSameRegularFile(const std::string& a, const std::string& b) {
  const auto first = IdentityOf(a);
  const auto second = IdentityOf(b);
  return first && second && first->dwVolumeSerialNumber == second->dwVolumeSerialNumber &&
         first->nFileIndexHigh == second->nFileIndexHigh && first->nFileIndexLow == second->nFileIndexLow;
}

std::unique_ptr<ReplacingFile> OpenReplacing(const std::string& path, std::string* failure) {
  // What is there now, opened for writing but not yet changed, so that a
  // device answers as a device.
  HANDLE existing = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (existing == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return OpenTemporary(path, failure);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      *failure = "cannot write " + Quoted(path) + ": it is a folder";
      return nullptr;
    }
    SetLastError(error);
    *failure = "cannot open " + Quoted(path) + " for writing: " + LastError();
    return nullptr;
  }
  const bool disk = GetFileType(existing) == FILE_TYPE_DISK;
  BY_HANDLE_FILE_INFORMATION information{};
  if (!disk || (GetFileInformationByHandle(existing, &information) && information.nNumberOfLinks > 1)) {
    return std::make_unique<InPlaceFile>(existing, path, disk);
  }
  const DWORD attributes = GetFileAttributesA(path.c_str());
  const bool link = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  const auto target = link ? FinalName(existing) : std::optional<std::string>(path);
  CloseHandle(existing);
  return OpenTemporary(target ? *target : path, failure);
}

std::optional<std::string> WriteFileReplacing(const std::string& path, std::string_view bytes) {
  std::string failure;
  const auto file = OpenReplacing(path, &failure);
  if (!file) return failure;
  file->Write(bytes);
  return file->Commit();
}

}  // namespace talvane_cli
