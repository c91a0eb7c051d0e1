#include "system/standard_streams.h"

namespace talvane_cli {

// POSIX streams never translate line ends.
void UseBinaryStandardStreams() noexcept {}

}  // namespace talvane_cli
