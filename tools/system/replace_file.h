// Writing a command's output file whole, or not at all: the bytes go, as
// they are made, to a temporary file beside the target (unnamed until it
// is whole, where the file system can), which then takes the target's name
// in one rename. A reader of the target sees the old file or the new one,
// never a part; a failure, a result abandoned part way (a refusal found
// while writing), or the process killed while it writes, leaves the old one
// as it was and no temporary file.
//
// What the name stands for decides how: a regular file with one name (or a
// name not there yet) is replaced so, keeping the old file's permissions
// and, where the system lets us, its owner; a link is followed, so that its
// target is what gets replaced; a device, a FIFO, a socket, a descriptor's
// name such as /dev/stdout, and a file with further hard links are written
// in place, as a shell's `>` would, once the result is whole.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace talvane_cli {

class ReplacingFile {
 public:
  virtual ~ReplacingFile() = default;  // abandons what was not committed
  // Appends `bytes`. Returns false after a failure, which Commit reports.
  virtual bool Write(std::string_view bytes) = 0;
  // Makes the target hold exactly what was written. Returns nothing on
  // success, else a description of what failed ("cannot write 'out.txt':
  // No space left on device"); the old file then stays.
  virtual std::optional<std::string> Commit() = 0;
  // Leaves nothing of what was written: the old file stays as it was.
  virtual void Abandon() noexcept = 0;
};

// Opens `path` for a result written in pieces. On failure (a folder, a
// temporary file that cannot be made) returns null and sets *failure.
std::unique_ptr<ReplacingFile> OpenReplacing(const std::string& path, std::string* failure);

// Makes `path` hold exactly `bytes`, as OpenReplacing, Write and Commit
// do. Returns nothing on success, else a description of what failed
// ("cannot create a temporary file beside 'out.txt': Permission denied").
std::optional<std::string> WriteFileReplacing(const std::string& path, std::string_view bytes);

// Whether `a` and `b` name one regular file (through links, other names or
// hard links): an output that would overwrite an input. False where either
// is not there or is no regular file.
bool IsSameRegularFile(const std::string& a, const std::string& b);

}  // namespace talvane_cli
