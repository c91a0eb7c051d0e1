// talvane_bench: Talvane against its peers and the floor, in one run, on
// the same generated files.
//
//   talvane_bench [--quick] [--sizes=1k,100k,1M,10M] [--reps=5] [--queries=262144]
//                 [--peers-max=1M] [--dir=PATH] [--csv=PATH] [--seed=1] [--keep]
//
// For each size it writes an LF and a CRLF file (into --dir, which must
// exist, or a new temporary folder), then measures, per contender on the LF
// file and for Talvane and the floor on the CRLF one too: load time (path to ready table; medians over --reps), heap
// held after the load and the peak during it, and lookup time for hits,
// for misses on a known section and for misses on an unknown section. The
// repetitions go round the contenders in turn, so that a noisy moment hits
// all of them alike. Peers run up to --peers-max entries (they need
// gigabytes above that). It prints Markdown tables, the targets with the
// ratios measured, and writes every figure as CSV for the plot script.
//
// Run it pinned to one core: taskset -c 1 talvane_bench
#include <malloc.h>
#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "command_line.h"
#include "contenders/floor_contender.h"
#include "contenders/getline_map_contender.h"
#include "contenders/talvane_contender.h"
#include "harness.h"
#include "heap_counter.h"
#include "queries.h"
#include "resource_generator.h"
#if defined(TALVANE_BENCH_HAVE_INIH)
#include "contenders/inih_contender.h"
#endif
#if defined(TALVANE_BENCH_HAVE_SIMPLEINI)
#include "contenders/simpleini_contender.h"
#endif

namespace talvane_bench {
namespace {

struct Options {
  std::vector<std::uint64_t> sizes = {1000, 100000, 1000000, 10000000};
  int reps = 5;
  std::size_t queries = 1u << 18;
  std::uint64_t peers_max = 1000000;
  std::uint64_t seed = 1;
  std::string dir;
  std::string csv;
  bool keep = false;
};

constexpr QueryKind kKinds[] = {QueryKind::kHit, QueryKind::kMissAbsentId, QueryKind::kMissUnknownSection};

bool ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value_of = [&](std::string_view name) { return OptionValue(arg, name); };
    if (arg == "--quick") {
      o->sizes = {1000, 20000};
      o->reps = 1;
      o->queries = 20000;
    } else if (arg == "--keep") {
      o->keep = true;
    } else if (auto v = value_of("--sizes")) {
      const auto sizes = ParseCountList(*v);
      if (!sizes) return false;
      o->sizes = *sizes;
    } else if (auto r = value_of("--reps")) {
      const auto n = ParseCount(*r);
      if (!n || *n == 0) return false;
      o->reps = static_cast<int>(*n);
    } else if (auto q = value_of("--queries")) {
      const auto n = ParseCount(*q);
      if (!n || *n == 0) return false;
      o->queries = static_cast<std::size_t>(*n);
    } else if (auto p = value_of("--peers-max")) {
      const auto n = ParseCount(*p);
      if (!n) return false;
      o->peers_max = *n;
    } else if (auto s = value_of("--seed")) {
      const auto n = ParseCount(*s);
      if (!n) return false;
      o->seed = *n;
    } else if (auto d = value_of("--dir")) {
      o->dir = std::string(*d);
    } else if (auto c = value_of("--csv")) {
      o->csv = std::string(*c);
    } else {
      return false;
    }
  }
  return true;
}

// Every figure of one contender on one file.
struct Figures {
  std::uint64_t file_bytes = 0;
  std::uint64_t entry_lines = 0;
  double load_ns = 0;
  double heap_after = 0;
  double heap_peak = 0;
  std::map<QueryKind, double> lookup_ns;  // per call
};

// (entries, "lf"/"crlf", contender) -> figures
using Key = std::tuple<std::uint64_t, std::string, std::string>;

class Results {
 public:
  Figures& at(std::uint64_t entries, const std::string& variant, const std::string& contender) {
    if (!figures_.count(Key{entries, variant, contender})) order_.push_back(Key{entries, variant, contender});
    return figures_[Key{entries, variant, contender}];
  }
  const Figures* find(std::uint64_t entries, const std::string& variant, const std::string& contender) const {
    const auto it = figures_.find(Key{entries, variant, contender});
    return it == figures_.end() ? nullptr : &it->second;
  }
  const Figures& get(const Key& key) const { return figures_.at(key); }
  const std::vector<Key>& order() const { return order_; }

 private:
  std::map<Key, Figures> figures_;
  std::vector<Key> order_;
};

std::vector<std::unique_ptr<Runner>> MakeRunners(bool with_peers) {
  std::vector<std::unique_ptr<Runner>> runners;
  runners.push_back(std::make_unique<RunnerOf<FloorContender>>());
  runners.push_back(std::make_unique<RunnerOf<TalvaneContender>>());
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

// Gives the allocator's free lists back to the system after a release, so
// that the next contender does not pay for sorting millions of small
// blocks that the previous one freed (glibc does that work at the next
// large request, whoever makes it).
void SettleHeap() { malloc_trim(0); }

// Heap held after one load and the peak during it, above what was held
// before; the table is released again.
bool MeasureHeap(Runner& runner, const std::string& path, Figures* f) {
  const std::size_t before = HeapBytesInUse();
  HeapResetPeak();
  if (!runner.Load(path.c_str())) return false;
  f->heap_after = static_cast<double>(HeapBytesInUse()) - static_cast<double>(before);
  f->heap_peak = static_cast<double>(HeapPeakBytes()) - static_cast<double>(before);
  runner.Release();
  SettleHeap();
  return true;
}

bool MeasureLoads(const Options& o, std::vector<std::unique_ptr<Runner>>& runners, const std::string& path,
                  const GeneratedFile& manifest, std::uint64_t entries, const std::string& variant, Results& results) {
  std::map<std::string, std::vector<double>> times;
  for (auto& runner : runners) {
    Figures& f = results.at(entries, variant, runner->name());
    f.file_bytes = std::filesystem::file_size(path);
    f.entry_lines = manifest.entry_lines;
    if (!MeasureHeap(*runner, path, &f)) {
      std::fprintf(stderr, "%s could not load %s\n", runner->name(), path.c_str());
      return false;
    }
  }
  for (int rep = 0; rep < o.reps; ++rep) {
    for (auto& runner : runners) {
      const std::int64_t start = NowNs();
      const bool loaded = runner->Load(path.c_str());
      const std::int64_t stop = NowNs();
      runner->Release();
      SettleHeap();
      if (!loaded) return false;
      times[runner->name()].push_back(static_cast<double>(stop - start));
    }
  }
  for (auto& runner : runners) results.at(entries, variant, runner->name()).load_ns = Median(times[runner->name()]);
  return true;
}

// Loads every contender, checks what each answers against the floor's
// ideal table, then times the passes. Returns false when Talvane answers
// differently from the floor (a fault, not a figure).
bool MeasureLookups(const Options& o, std::vector<std::unique_ptr<Runner>>& runners, const std::string& path,
                    const GeneratedFile& manifest, std::uint64_t entries, Results& results) {
  {
    std::vector<std::pair<std::string, std::string>> pairs;
    ForEachEntry(path.c_str(), [&](std::string key, std::string text) { pairs.emplace_back(std::move(key), std::move(text)); });
    static_cast<RunnerOf<FloorContender>&>(*runners[0]).contender().Build(pairs);
  }
  for (std::size_t i = 1; i < runners.size(); ++i) {
    if (!runners[i]->Load(path.c_str())) return false;
  }

  bool ok = true;
  std::map<QueryKind, std::unique_ptr<QuerySet>> sets;
  for (const QueryKind kind : kKinds) {
    sets[kind] = std::make_unique<QuerySet>(manifest, kind, o.queries, o.seed * 1000 + static_cast<std::uint64_t>(kind));
    const auto& queries = sets[kind]->queries();
    const PassResult ideal = runners[0]->Pass(queries, true);
    for (auto& runner : runners) {
      const PassResult got = runner->Pass(queries, true);  // also the warm-up
      const std::uint64_t want_found = kind == QueryKind::kHit ? queries.size() : 0;
      if (got.found != want_found || got.checksum != ideal.checksum) {
        const bool talvane = std::strcmp(runner->name(), TalvaneContender::kName) == 0;
        std::fprintf(stderr, "%s, %s, %s: found %llu of %llu, texts %s the ideal table's%s\n", CountText(entries).c_str(),
                     QueryKindName(kind), runner->name(), static_cast<unsigned long long>(got.found),
                     static_cast<unsigned long long>(queries.size()),
                     got.checksum == ideal.checksum ? "equal to" : "differ from",
                     talvane ? " -- FAULT" : " (a peer's own rules)");
        if (talvane) ok = false;
      }
    }
  }

  std::map<std::pair<std::string, QueryKind>, std::vector<double>> times;
  for (int rep = 0; rep < o.reps; ++rep) {
    for (const QueryKind kind : kKinds) {
      const auto& queries = sets[kind]->queries();
      for (auto& runner : runners) {
        times[{runner->name(), kind}].push_back(runner->Pass(queries, false).ns / static_cast<double>(queries.size()));
      }
    }
  }
  for (auto& runner : runners) {
    Figures& f = results.at(entries, "lf", runner->name());
    for (const QueryKind kind : kKinds) f.lookup_ns[kind] = Median(times[{runner->name(), kind}]);
    runner->Release();
  }
  static_cast<RunnerOf<FloorContender>&>(*runners[0]).contender().Drop();
  return ok;
}

std::string Fixed(double v, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", digits, v);
  return text;
}

// Three significant figures or so, for times and ratios alike.
std::string Short(double v) {
  if (v >= 100) return Fixed(v, 0);
  if (v >= 10) return Fixed(v, 1);
  return Fixed(v, 2);
}

void WriteCsv(const std::string& path, const Results& results) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return;
  }
  std::fprintf(out, "entries,variant,contender,metric,value\n");
  for (const Key& key : results.order()) {
    const Figures& f = results.get(key);
    auto row = [&](const char* metric, double value) {
      std::fprintf(out, "%llu,%s,%s,%s,%.6g\n", static_cast<unsigned long long>(std::get<0>(key)),
                   std::get<1>(key).c_str(), std::get<2>(key).c_str(), metric, value);
    };
    row("file_bytes", static_cast<double>(f.file_bytes));
    row("entry_lines", static_cast<double>(f.entry_lines));
    row("load_ns", f.load_ns);
    row("load_mb_per_s", static_cast<double>(f.file_bytes) / 1e6 / (f.load_ns / 1e9));
    row("load_ns_per_entry", f.load_ns / static_cast<double>(f.entry_lines));
    if (HeapCounterAvailable()) {
      row("heap_after_bytes", f.heap_after);
      row("heap_peak_bytes", f.heap_peak);
    }
    for (const auto& [kind, ns] : f.lookup_ns) row((std::string("lookup_ns_") + QueryKindName(kind)).c_str(), ns);
  }
  std::fclose(out);
}

void PrintTables(const Options& o, const Results& results) {
  const bool heap = HeapCounterAvailable() != 0;
  std::printf("\n### Load: from path to ready table (median of %d)\n\n", o.reps);
  std::printf("| entries | line ends | file MB | contender | load ms | MB/s | ns/entry | x floor | heap after / file | peak / file |\n");
  std::printf("|---:|---|---:|---|---:|---:|---:|---:|---:|---:|\n");
  for (const Key& key : results.order()) {
    const auto& [entries, variant, name] = key;
    const Figures& f = results.get(key);
    const Figures* floor = results.find(entries, variant, FloorContender::kName);
    const double file = static_cast<double>(f.file_bytes);
    std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", CountText(entries).c_str(),
                variant == "lf" ? "LF" : "CR LF", Short(file / 1e6).c_str(), name.c_str(), Short(f.load_ns / 1e6).c_str(),
                Fixed(file / 1e6 / (f.load_ns / 1e9), 0).c_str(),
                Short(f.load_ns / static_cast<double>(f.entry_lines)).c_str(),
                floor != nullptr ? Short(f.load_ns / floor->load_ns).c_str() : "-",
                heap ? Fixed(f.heap_after / file, 2).c_str() : "-", heap ? Fixed(f.heap_peak / file, 2).c_str() : "-");
  }

  std::printf("\n### Lookup: ns per call, and x the ideal hash (median of %d passes of %zu calls)\n\n", o.reps, o.queries);
  std::printf("| entries | contender | hit ns | x ideal | miss, absent id ns | x ideal | miss, unknown section ns | x ideal |\n");
  std::printf("|---:|---|---:|---:|---:|---:|---:|---:|\n");
  for (const Key& key : results.order()) {
    const auto& [entries, variant, name] = key;
    const Figures& f = results.get(key);
    if (f.lookup_ns.empty()) continue;
    const Figures* floor = results.find(entries, variant, FloorContender::kName);
    std::printf("| %s | %s", CountText(entries).c_str(), name == FloorContender::kName ? "ideal hash (floor)" : name.c_str());
    for (const QueryKind kind : kKinds) {
      const double ns = f.lookup_ns.at(kind);
      std::printf(" | %s | %s", Short(ns).c_str(), Short(ns / floor->lookup_ns.at(kind)).c_str());
    }
    std::printf(" |\n");
  }
}

// The targets, as ratios measured in this run.
void PrintTargets(const Options& o, const Results& results) {
  std::printf("\n### Targets\n\n| figure | entries | measured | target | |\n|---|---:|---:|---|---|\n");
  auto line = [](const std::string& figure, std::uint64_t entries, double value, const char* target, bool met) {
    std::printf("| %s | %s | %s | %s | %s |\n", figure.c_str(), CountText(entries).c_str(), Short(value).c_str(), target,
                met ? "met" : "**missed**");
  };
  const std::string t = TalvaneContender::kName;
  for (const std::uint64_t n : o.sizes) {
    if (n != 100000 && n != 1000000 && o.sizes.size() > 2) continue;  // the targets speak of 100k and 1M
    const Figures* me = results.find(n, "lf", t);
    const Figures* floor = results.find(n, "lf", FloorContender::kName);
    if (me == nullptr || floor == nullptr) continue;
    line("load, x floor", n, me->load_ns / floor->load_ns, "<= 3", me->load_ns <= 3 * floor->load_ns);
    for (const char* peer : {"SimpleIni", "inih+unordered_map"}) {
      if (const Figures* p = results.find(n, "lf", peer)) {
        const double gain = p->load_ns / me->load_ns;
        const double want = std::string(peer) == "SimpleIni" ? 5 : 14;
        line(std::string("load, ") + peer + " / talvane", n, gain, want == 5 ? ">= 5" : ">= 14", gain >= want);
      }
    }
    for (const QueryKind kind : kKinds) {
      const double mine = me->lookup_ns.at(kind);
      line(std::string("lookup ") + QueryKindName(kind) + ", x ideal", n, mine / floor->lookup_ns.at(kind), "<= 1.25",
           mine <= 1.25 * floor->lookup_ns.at(kind));
      double slowest_gain = 0;
      bool any = false;
      for (const char* peer : {"SimpleIni", "inih+unordered_map", "getline+map"}) {
        if (const Figures* p = results.find(n, "lf", peer)) {
          const double gain = p->lookup_ns.at(kind) / mine;
          slowest_gain = any ? std::min(slowest_gain, gain) : gain;
          any = true;
        }
      }
      if (any) line(std::string("lookup ") + QueryKindName(kind) + ", nearest peer / talvane", n, slowest_gain, ">= 3", slowest_gain >= 3);
    }
    if (HeapCounterAvailable()) {
      const double file = static_cast<double>(me->file_bytes);
      line("heap after load / file", n, me->heap_after / file, "<= 1.5", me->heap_after <= 1.5 * file);
      line("heap peak during load / file", n, me->heap_peak / file, "<= 2.5", me->heap_peak <= 2.5 * file);
    }
  }
  const Figures* small = results.find(100000, "lf", t);
  const Figures* large = results.find(10000000, "lf", t);
  if (small != nullptr && large != nullptr) {
    const double growth = (large->load_ns / static_cast<double>(large->entry_lines)) /
                          (small->load_ns / static_cast<double>(small->entry_lines));
    line("load ns/entry, 10M / 100k", 10000000, growth, "<= 1.5", growth <= 1.5);
  }
  for (const std::uint64_t n : o.sizes) {
    const Figures* me = results.find(n, "lf", t);
    const Figures* floor = results.find(n, "lf", FloorContender::kName);
    if (me == nullptr || floor == nullptr) continue;
    double worst = 0;
    for (const QueryKind kind : kKinds) worst = std::max(worst, me->lookup_ns.at(kind) / floor->lookup_ns.at(kind));
    line("lookup, worst kind x ideal", n, worst, "<= 2", worst <= 2);
  }
}

int Run(const Options& o) {
  cpu_set_t cpus;
  if (sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) != 1) {
    std::fprintf(stderr, "note: not pinned to one core (run under taskset -c 1 for steadier figures)\n");
  }
  std::string dir = o.dir;
  bool made_dir = false;
  if (dir.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/talvane-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::fprintf(stderr, "cannot make a folder for the files\n");
      return 1;
    }
    dir = pattern;
    made_dir = true;
  }

  Results results;
  bool ok = true;
  for (const std::uint64_t entries : o.sizes) {
    GeneratedFile manifest;
    GeneratedFile crlf_manifest;
    const std::string lf_path = dir + "/resources-" + CountText(entries) + "-lf.txt";
    const std::string crlf_path = dir + "/resources-" + CountText(entries) + "-crlf.txt";
    if (!GenerateResourceFile(lf_path, GeneratorOptions{entries, o.seed, false}, &manifest) ||
        !GenerateResourceFile(crlf_path, GeneratorOptions{entries, o.seed, true}, &crlf_manifest)) {
      std::fprintf(stderr, "cannot write the files in %s\n", dir.c_str());
      return 1;
    }
    std::fprintf(stderr, "%s entries: %.1f MB, %zu sections\n", CountText(entries).c_str(),
                 static_cast<double>(manifest.bytes) / 1e6, manifest.sections.size());

    auto runners = MakeRunners(entries <= o.peers_max);
    ok = MeasureLoads(o, runners, lf_path, manifest, entries, "lf", results) && ok;
    auto crlf_runners = MakeRunners(false);
    ok = MeasureLoads(o, crlf_runners, crlf_path, crlf_manifest, entries, "crlf", results) && ok;
    ok = MeasureLookups(o, runners, lf_path, manifest, entries, results) && ok;
    if (!o.keep) {
      std::filesystem::remove(lf_path);
      std::filesystem::remove(crlf_path);
    }
  }
  if (made_dir && !o.keep) std::filesystem::remove(dir);

  if (!HeapCounterAvailable()) std::printf("(heap figures are not available in this build)\n");
  PrintTables(o, results);
  PrintTargets(o, results);
  if (!o.csv.empty()) WriteCsv(o.csv, results);
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace talvane_bench

int main(int argc, char** argv) {
  talvane_bench::Options options;
  if (!talvane_bench::ParseOptions(argc, argv, &options)) {
    std::fprintf(stderr,
                 "usage: %s [--quick] [--sizes=1k,100k,1M,10M] [--reps=N] [--queries=N] [--peers-max=N]\n"
                 "          [--dir=PATH] [--csv=PATH] [--seed=N] [--keep]\n",
                 argv[0]);
    return 2;
  }
  return talvane_bench::Run(options);
}
