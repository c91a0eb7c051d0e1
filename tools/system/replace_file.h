// Writing a command's output file whole, or not at all: the bytes go to a
// temporary file beside the target, which then takes the target's name in
// one rename. A reader of the target sees the old file or the new one,
// never a part; a failure leaves the old one as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace talvane_cli {

// Makes `path` hold exactly `bytes`. Returns nothing on success, else a
// description of what failed ("cannot create a temporary file beside
// 'out.txt': Permission denied").
std::optional<std::string> WriteFileReplacing(const std::string& path, std::string_view bytes);

}  // namespace talvane_cli
