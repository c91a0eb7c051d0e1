// The Windows file layer: CreateFileA, GetFileSize, ReadFile, CloseHandle.
//
// The file is opened with read sharing only, so while it is open no one
// can write it, and a file that someone holds open for writing fails to
// open at all (a sharing violation): the one read of the full size
// therefore sees the file whole and unchanging.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstddef>

#include "platform/file_layer.h"

namespace talvane {
namespace {

HANDLE ToWin(FileLayer::Handle file) noexcept { return reinterpret_cast<HANDLE>(file); }

LoadStatus StatusFromOpenError(DWORD error) noexcept {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE: return LoadStatus::kNotFound;
    case ERROR_ACCESS_DENIED: return LoadStatus::kNoPermission;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return LoadStatus::kSharingViolation;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return LoadStatus::kOutOfMemory;
    default: return LoadStatus::kOpenError;
  }
}

class WindowsFileLayer final : public FileLayer {
 public:
  LoadStatus Open(const char* path, Handle* file) noexcept override {
    const HANDLE opened =
        ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      // Opening a folder is refused as access denied; say what it is.
      const DWORD attributes = ::GetFileAttributesA(path);
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return LoadStatus::kNotRegularFile;
      }
      return StatusFromOpenError(error);
    }
    // A device name such as NUL, CON or COM1 opens too; reading one gives
    // no file, or waits for input, so only files on disk load.
    if (::GetFileType(opened) != FILE_TYPE_DISK) {
      ::CloseHandle(opened);
      return LoadStatus::kNotRegularFile;
    }
    *file = reinterpret_cast<Handle>(opened);
    return LoadStatus::kOk;
  }

  LoadStatus Size(Handle file, std::uint64_t* size) noexcept override {
    DWORD high = 0;
    ::SetLastError(NO_ERROR);
    const DWORD low = ::GetFileSize(ToWin(file), &high);
    // INVALID_FILE_SIZE is also a valid low word; only an error makes it one.
    if (low == INVALID_FILE_SIZE && ::GetLastError() != NO_ERROR) return LoadStatus::kReadError;
    // A file of 4 GiB or more does not fit the 32-bit size; it fails whole
    // rather than loading its first part.
    if (high != 0) return LoadStatus::kTooLarge;
    *size = low;
    return LoadStatus::kOk;
  }

  LoadStatus ReadAll(Handle file, char* into, std::size_t size) noexcept override {
    if (size == 0) return LoadStatus::kOk;
    if (size > MAXDWORD) return LoadStatus::kTooLarge;
    // ReadFile into pages never touched faults each of them twice: the
    // copy reads a page before it writes it. One write a page first (the
    // bytes are overwritten by the read) makes it one fault a page, which
    // saves about a third of the read's time.
    constexpr std::size_t kPage = 4096;
    for (std::size_t at = 0; at < size; at += kPage) into[at] = 0;
    into[size - 1] = 0;
    DWORD got = 0;
    if (!::ReadFile(ToWin(file), into, static_cast<DWORD>(size), &got, nullptr)) return LoadStatus::kReadError;
    return got == size ? LoadStatus::kOk : LoadStatus::kReadError;
  }

  void Close(Handle file) noexcept override { ::CloseHandle(ToWin(file)); }
};

}  // namespace

FileLayer& SystemFileLayer() noexcept {
  static WindowsFileLayer layer;
  return layer;
}

}  // namespace talvane
