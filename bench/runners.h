// The contenders of the Linux benchmark: the floor first, then Talvane,
// then the peers that are installed.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "harness.h"

namespace talvane_bench {

std::vector<std::unique_ptr<Runner>> MakeRunners(bool with_peers);

// The one contender of that name, or nothing.
std::unique_ptr<Runner> MakeRunnerNamed(std::string_view name);

}  // namespace talvane_bench
