// The tool's own door to the system: what its streams need on each
// platform (tools/system/posix/, tools/system/windows/).
#pragma once

namespace talvane_cli {

// Makes standard input, output and error pass bytes unchanged: the tool
// prints texts byte for byte, and reads files from standard input the same
// way. (Windows' C runtime turns LF into CR LF on text streams.)
void UseBinaryStandardStreams() noexcept;

}  // namespace talvane_cli
