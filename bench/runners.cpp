/*
 * Builds a new list of runners on each call, wrapping each contender type in RunnerOf so that
 * callers handle them all through Runner pointers they own.
 */
#include "runners.h"

#include "contenders/floor_contender.h"
#include "contenders/getline_map_contender.h"
#include "contenders/talvane_contender.h"
#if defined(TALVANE_BENCH_HAVE_INIH)
#include "contenders/inih_contender.h"
#endif
#if defined(TALVANE_BENCH_HAVE_SIMPLEINI)
#include "contenders/simpleini_contender.h"
#endif

namespace talvane_bench {

std::vector<std::unique_ptr<Runner>> MakeRunners(bool with_peers) {
  std::vector<std::unique_ptr<Runner>> runners;
  runners.push_back(std::make_unique<RunnerOf<FloorContender>>());
  runners.push_back(std::make_unique<RunnerOf<TalvaneContender>>());
  // Without peers the list ends here with two runners, whichever libraries were built in.
  if (!with_peers) return runners;
#if defined(TALVANE_BENCH_HAVE_SIMPLEINI)
  runners.push_back(std::make_unique<RunnerOf<SimpleIniContender>>());
#endif
#if defined(TALVANE_BENCH_HAVE_INIH)
  runners.push_back(std::make_unique<RunnerOf<InihContender>>());
#endif
  runners.push_back(std::make_unique<RunnerOf<GetlineMapContender>>());
  return runners;
}

std::unique_ptr<Runner> MakeRunnerNamed(std::string_view name) {
  for (auto& runner : MakeRunners(true)) {
    // The move takes the match out of the temporary list, which destroys the other runners when
    // the loop is left.
    if (name == runner->name()) return std::move(runner);
  }
  return nullptr;
}

}  // namespace talvane_bench
