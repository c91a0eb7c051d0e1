// The tool's own door to the system: what its streams need on each
// platform (tools/system/posix/, tools/system/windows/).
#pragma once

#include <string>

namespace talvane_cli {

// Makes standard input, output and error pass bytes unchanged: the tool
// prints texts byte for byte, and reads files from standard input the same
// way. (Windows' C runtime turns LF into CR LF on text streams.)
void UseBinaryStandardStreams() noexcept;

// Whether `path` names a FIFO: a named pipe, or the name of a pipe that a
// shell hands over (`talvane get <(...)`, /dev/fd/63). The library loads
// regular files only, and never waits on a FIFO; the tool reads one as it
// reads standard input, once, to its end (Windows has none: false).
bool IsFifo(const std::string& path) noexcept;

}  // namespace talvane_cli
