// Writing a command's output file whole, or not at all: the bytes go to a
// temporary file beside the target, which then takes the target's name in
// one rename. A reader of the target sees the old file or the new one,
// never a part; a failure, or the process killed while it writes, leaves
// the old one as it was and no temporary file behind. (Devices, pipes and
// files with further hard links are written in place: see each system's
// file.)
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace talvane_cli {

// Makes `path` hold exactly `bytes`. Returns nothing on success, else a
// description of what failed ("cannot create a temporary file beside
// 'out.txt': Permission denied").
std::optional<std::string> WriteFileReplacing(const std::string& path, std::string_view bytes);

// Whether `a` and `b` name one regular file (through links, other names or
// hard links): an output that would overwrite an input. False where either
// is not there or is no regular file.
bool IsSameRegularFile(const std::string& a, const std::string& b);

}  // namespace talvane_cli
