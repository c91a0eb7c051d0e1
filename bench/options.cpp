/*
 * Turns the command line into an Options that starts from its defaults. Arguments are applied from
 * left to right, so a later one overrides an earlier one, and parsing stops at the first unknown
 * or bad argument with the earlier ones already stored. HostileBytes then picks the size that
 * applies to a given shape.
 */
#include "options.h"

#include <cstdio>
#include <optional>
#include <string_view>

#include "command_line.h"
#include "fresh_load.h"

namespace talvane_bench {
namespace {

// Plain assignments, so position matters: "--quick --reps=9" keeps 9 repetitions, while "--reps=9
// --quick" ends with 1. Fields not named here, such as peers_max and seed, keep their values.
void SetQuick(Options* o) {
  o->sizes = {1000, 20000};
  o->reps = 1;
  o->fresh = 5;
  o->queries = 20000;
  o->shape_entries = 20000;
  o->shape_bytes = 1000000;
  o->collide_bytes = 100000;
  o->headers_bytes = 220000;
  o->tiny_bytes = 200000;
  o->huge_bytes = 2000000;
}

}  // namespace

bool ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Has three outcomes: empty when the argument is some other option, false when it is this one
    // with a bad or too small value, true when the value was stored. The target's type may differ
    // from option to option.
    auto count = [&](std::string_view name, auto* target, std::uint64_t least) {
      const auto v = OptionValue(arg, name);
      if (!v) return std::optional<bool>();
      const auto n = ParseCount(*v);
      if (!n || *n < least) return std::optional<bool>(false);
      *target = static_cast<std::remove_pointer_t<decltype(target)>>(*n);
      return std::optional<bool>(true);
    };
    auto text = [&](std::string_view name, std::string* target) {
      const auto v = OptionValue(arg, name);
      if (v) *target = std::string(*v);
      return v.has_value();
    };
    std::optional<bool> counted;
    if (arg == "--quick") {
      SetQuick(o);
    } else if (arg == "--keep") {
      o->keep = true;
    } else if (arg == "--no-hostile") {
      o->hostile = false;
    } else if (arg == "--thp-disable") {
      o->thp_disable = true;
    } else if (auto v = OptionValue(arg, "--sizes")) {
      // Parsed into a local first, so a bad list leaves the sizes as they were; a good one
      // replaces the whole list.
      const auto sizes = ParseCountList(*v);
      if (!sizes) return false;
      o->sizes = *sizes;
    } else if ((counted = count("--reps", &o->reps, 1)) || (counted = count("--fresh", &o->fresh, 1)) ||
               (counted = count("--queries", &o->queries, 1)) || (counted = count("--peers-max", &o->peers_max, 0)) ||
               (counted = count("--shape-entries", &o->shape_entries, 1)) ||
               (counted = count("--shape-bytes", &o->shape_bytes, 1)) ||
               (counted = count("--collide-bytes", &o->collide_bytes, 1)) ||
               (counted = count("--headers-bytes", &o->headers_bytes, 1)) ||
               (counted = count("--tiny-bytes", &o->tiny_bytes, 1)) ||
               (counted = count("--huge-bytes", &o->huge_bytes, 1)) || (counted = count("--seed", &o->seed, 0))) {
      // The chain above stops at the first option whose name matches, good value or not, because
      // it tests only whether the optional is filled. "--reps=0" therefore arrives here holding
      // false and is refused.
      if (!*counted) return false;
    } else if (text("--dir", &o->dir) || text("--csv", &o->csv) || text(kChildLoadOption, &o->child_contender) ||
               text(kChildFileOption, &o->child_file) || text("--write-shape", &o->write_shape) ||
               text("--out", &o->out)) {
    } else {
      return false;
    }
  }
  return true;
}

// The two child-process options are accepted by ParseOptions but not listed here.
void PrintUsage(const char* program) {
  std::fprintf(stderr,
               "usage: %s [--quick] [--sizes=1k,100k,1M,10M] [--reps=N] [--fresh=N] [--queries=N] [--peers-max=N]\n"
               "          [--shape-entries=N] [--shape-bytes=N] [--collide-bytes=N] [--headers-bytes=N]\n"
               "          [--tiny-bytes=N] [--huge-bytes=N] [--no-hostile] [--thp-disable] [--dir=PATH] [--csv=PATH] "
               "[--seed=N] [--keep]\n"
               "       %s --write-shape=SHAPE --out=PATH [the size options]\n",
               program, program);
}

// Shapes without a size of their own, and unknown names, get shape_bytes.
std::uint64_t HostileBytes(const Options& o, const std::string& shape) {
  if (shape == "colliding-names") return o.collide_bytes;
  if (shape == "headers-only") return o.headers_bytes;
  if (shape == "tiny-sections") return o.tiny_bytes;
  if (shape == "long-line" || shape == "long-name") return o.huge_bytes;
  return o.shape_bytes;
}

}  // namespace talvane_bench
