/*
 * Switches the C runtime's standard descriptors to binary mode.
 */
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "system/standard_streams.h"

namespace talvane_cli {

void UseBinaryStandardStreams() noexcept {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // In text mode a Ctrl-Z byte (0x1A) would also end the input early.
  _setmode(_fileno(stdin), _O_BINARY);
}

bool IsFifo(const std::string&) noexcept { return false; }

}  // namespace talvane_cli
