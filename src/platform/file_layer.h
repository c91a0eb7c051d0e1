// FileLayer: the loader's only door to the file system.
//
// The loader needs four things from the system: open an existing file for
// reading, take its size, read it whole, close it. Each platform puts its own
// file functions behind this interface (POSIX calls in
// platform/posix/file_layer.cpp, the Windows file API in
// platform/windows/file_layer.cpp), and tests put failures behind it on
// demand.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/load_status.h"

namespace talvane {

class FileLayer {
 public:
  // An open file: a descriptor or a HANDLE, as the platform has it.
  using Handle = std::intptr_t;

  virtual ~FileLayer() = default;

  // Opens an existing regular file for reading. On success *file is open
  // and must be given to Close; on failure nothing is open.
  virtual LoadStatus Open(const char* path, Handle* file) noexcept = 0;

  // The file's size in bytes.
  virtual LoadStatus Size(Handle file, std::uint64_t* size) noexcept = 0;

  // Reads exactly `size` bytes from the start of the file into `into`.
  // Fewer bytes, or a file that turns out to have changed, is kReadError.
  virtual LoadStatus ReadAll(Handle file, char* into, std::size_t size) noexcept = 0;

  virtual void Close(Handle file) noexcept = 0;
};

// The platform's file functions.
FileLayer& SystemFileLayer() noexcept;

}  // namespace talvane
