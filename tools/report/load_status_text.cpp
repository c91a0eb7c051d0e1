/*
 * Maps each load status to a fixed English phrase that a message can end with. The phrases are
 * string literals, so the pointer stays valid for the whole run and nobody frees it.
 */
#include "report/load_status_text.h"

namespace talvane_cli {

using talvane::LoadStatus;

const char* DescribeLoadStatus(LoadStatus status) noexcept {
  switch (status) {
    case LoadStatus::kOk: return "loaded";
    case LoadStatus::kNotFound: return "no such file";
    case LoadStatus::kNoPermission: return "permission denied";
    case LoadStatus::kNotRegularFile: return "not a regular file";
    case LoadStatus::kSharingViolation: return "opened by another program for writing";
    case LoadStatus::kTooLarge: return "file too large (4 GiB or more)";
    case LoadStatus::kOutOfMemory: return "out of memory";
    case LoadStatus::kReadError: return "read error (or the file changed while it was read)";
    case LoadStatus::kOpenError: return "cannot be opened";
  }
  // Reached only by a value outside the cases above; callers never get null.
  return "unknown error";
}

}  // namespace talvane_cli
