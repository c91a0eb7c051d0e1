// Why a file did not load, in words for the tool's messages.
#pragma once

#include "platform/load_status.h"

namespace talvane_cli {

// A short English phrase: "no such file", "not a regular file".
const char* DescribeLoadStatus(talvane::LoadStatus status) noexcept;

}  // namespace talvane_cli
