// LoadStatus: why a load did or did not give a table. The exported
// functions show only success or failure; the command-line tool turns the
// reason into a message.
#pragma once

namespace talvane {

enum class LoadStatus {
  kOk,
  kNotFound,          // no such file
  kNoPermission,      // the system refused to open it for reading
  kNotRegularFile,    // a directory, FIFO, socket or device
  kSharingViolation,  // another program holds it open for writing (Windows)
  kTooLarge,          // 4 GiB or more
  kOutOfMemory,
  kReadError,  // the read failed, ended early, or the file changed size
  kOpenError,  // any other refusal to open
};

}  // namespace talvane
