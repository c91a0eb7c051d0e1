// talvane_bench: Talvane against its peers and the floor, in one run, on
// the same generated files.
//
//   talvane_bench [--quick] [--sizes=1k,100k,1M,10M] [--fresh=7] [--reps=5] [--queries=262144]
//                 [--peers-max=1M] [--shape-entries=1M] [--shape-bytes=40M] [--collide-bytes=1M]
//                 [--headers-bytes=11M] [--tiny-bytes=18M] [--huge-bytes=100M] [--no-hostile] [--thp-disable]
//                 [--dir=PATH] [--csv=PATH] [--seed=1] [--keep]
//   talvane_bench --write-shape=SHAPE --out=PATH [the size options]
//
// It writes every file first (into --dir, which must exist, or a new
// temporary folder):
//   - for each size an ordinary LF and CRLF file (resource_generator.h);
//   - at --shape-entries, the generator's other shapes (resource_generator.h):
//     wide gaps (CR LF), scattered ids, sections of 1 to 5,000 entries, of
//     one and of three, scattered ids 500 to a section, short lines, and
//     16-byte texts (CR LF);
//   - the hostile shapes of hostile_shapes.h, of the sizes the options give.
// Then it times loads, each in a fresh process (fresh_load.h): --fresh
// rounds, every file and contender once a round, the rounds spread over the
// run with the lookup passes between them, so that no state of the machine
// (huge pages, page cache, a noisy neighbour) falls on one contender's
// loads alone. Each load also measures the memory held after it and the
// peak during it, and how much of it is on transparent huge pages
// (--thp-disable denies them to every load, to compare). The peers load the ordinary LF files up to --peers-max
// entries (they need gigabytes above that); the floor and Talvane load all.
//
// The lookup passes (hits, misses on a known section, misses on an unknown
// section) run in this process on the ordinary LF files, median of --reps,
// each contender's answers checked against the ideal hash first.
//
// It prints Markdown tables and the goals with the ratios of this run, and
// writes every figure as CSV for the plot script. --write-shape writes one
// hostile file and stops (for timing the tool on the same shapes).
//
// Run it pinned to one core: taskset -c 1 talvane_bench
#include <sched.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "colliding_lookups.h"
#include "command_line.h"
#include "fresh_load.h"
#include "heap_counter.h"
#include "hostile_shapes.h"
#include "lookups.h"
#include "options.h"
#include "report.h"
#include "resource_generator.h"
#include "results.h"
#include "runners.h"

namespace talvane_bench {
namespace {

// One file, and the contenders that load it in fresh processes.
struct PlannedFile {
  std::uint64_t entries = 0;
  std::string variant;
  std::string path;
  std::vector<std::string> contenders;
};

std::vector<std::string> ContenderNames(bool with_peers) {
  std::vector<std::string> names;
  for (const auto& runner : MakeRunners(with_peers)) names.emplace_back(runner->name());
  return names;
}

class FileSet {
 public:
  explicit FileSet(std::string dir, bool keep) : dir_(std::move(dir)), keep_(keep) {}
  FileSet(const FileSet&) = delete;
  FileSet& operator=(const FileSet&) = delete;
  ~FileSet() {
    if (keep_) return;
    for (const PlannedFile& file : files_) std::filesystem::remove(file.path);
  }

  // A generated file; its manifest is kept for the lookups.
  const GeneratedFile* Generate(std::uint64_t entries, const std::string& variant, const GeneratorOptions& options,
                                bool with_peers, Results& results) {
    const std::string path = dir_ + "/resources-" + CountText(entries) + "-" + variant + ".txt";
    auto manifest = std::make_unique<GeneratedFile>();
    if (!GenerateResourceFile(path, options, manifest.get())) return nullptr;
    Add(PlannedFile{entries, variant, path, ContenderNames(with_peers)}, manifest->bytes, manifest->entry_lines,
        results);
    manifests_.push_back(std::move(manifest));
    return manifests_.back().get();
  }

  bool WriteHostile(HostileShape shape, std::uint64_t bytes, Results& results) {
    const std::string path = dir_ + "/hostile-" + HostileShapeName(shape) + ".txt";
    ShapeFile written;
    if (!WriteHostileFile(path, shape, bytes, &written)) return false;
    Add(PlannedFile{written.entry_lines, HostileShapeName(shape), path, ContenderNames(false)}, written.bytes,
        written.entry_lines, results);
    return true;
  }

  const std::vector<PlannedFile>& files() const { return files_; }
  const std::string& PathOf(std::uint64_t entries, const std::string& variant) const {
    for (const PlannedFile& file : files_) {
      if (file.entries == entries && file.variant == variant) return file.path;
    }
    return dir_;
  }
  // The first file of `variant` (files are never added after the rounds
  // begin, so the pointer stays good).
  const PlannedFile* Find(const std::string& variant) const {
    for (const PlannedFile& file : files_) {
      if (file.variant == variant) return &file;
    }
    return nullptr;
  }

 private:
  void Add(PlannedFile file, std::uint64_t bytes, std::uint64_t entry_lines, Results& results) {
    for (const std::string& contender : file.contenders) {
      Figures& f = results.at(file.entries, file.variant, contender);
      f.file_bytes = bytes;
      f.entry_lines = entry_lines;
    }
    std::fprintf(stderr, "wrote %s: %.1f MB\n", file.path.c_str(), static_cast<double>(bytes) / 1e6);
    files_.push_back(std::move(file));
  }

  std::string dir_;
  bool keep_;
  std::vector<PlannedFile> files_;
  std::vector<std::unique_ptr<GeneratedFile>> manifests_;
};

// One round: every file and contender loaded once, each in a new process,
// starting at a different place in the list each round.
bool FreshRound(const FileSet& files, int round, int rounds, Results& results) {
  struct Job {
    const PlannedFile* file;
    const std::string* contender;
  };
  std::vector<Job> jobs;
  for (const PlannedFile& file : files.files()) {
    for (const std::string& contender : file.contenders) jobs.push_back(Job{&file, &contender});
  }
  bool ok = true;
  const std::size_t first = jobs.size() * static_cast<std::size_t>(round) / static_cast<std::size_t>(rounds);
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const Job& job = jobs[(first + i) % jobs.size()];
    const auto load = LoadInFreshProcess(*job.contender, job.file->path);
    if (!load) {
      std::fprintf(stderr, "%s could not load %s in a fresh process\n", job.contender->c_str(), job.file->path.c_str());
      ok = false;
      continue;
    }
    results.at(job.file->entries, job.file->variant, *job.contender).loads.push_back(*load);
  }
  return ok;
}

std::string MakeWorkDir(const Options& o, bool* made) {
  *made = false;
  if (!o.dir.empty()) return o.dir;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/talvane-bench-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return std::string();
  *made = true;
  return pattern;
}

int Run(const Options& o) {
  cpu_set_t cpus;
  if (sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) != 1) {
    std::fprintf(stderr, "note: not pinned to one core (run under taskset -c 1 for steadier figures)\n");
  }
  // Inherited by every child: their loads then get no transparent huge
  // pages, whatever the library asks for.
  if (o.thp_disable && ::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0) {
    std::fprintf(stderr, "cannot disable transparent huge pages for this process\n");
    return 1;
  }
  bool made_dir = false;
  const std::string dir = MakeWorkDir(o, &made_dir);
  if (dir.empty()) {
    std::fprintf(stderr, "cannot make a folder for the files\n");
    return 1;
  }

  Results results;
  bool ok = true;
  {
    FileSet files(dir, o.keep);
    std::vector<std::function<bool()>> lookup_work;
    for (const std::uint64_t entries : o.sizes) {
      const GeneratedFile* manifest =
          files.Generate(entries, "lf", GeneratorOptions{entries, o.seed, false}, entries <= o.peers_max, results);
      if (manifest == nullptr ||
          !files.Generate(entries, "crlf", GeneratorOptions{entries, o.seed, true}, false, results)) {
        std::fprintf(stderr, "cannot write the files in %s\n", dir.c_str());
        return 1;
      }
      const std::string path = files.PathOf(entries, "lf");
      lookup_work.push_back([&o, &results, manifest, path, entries] {
        auto runners = MakeRunners(entries <= o.peers_max);
        std::fprintf(stderr, "lookups on %s entries\n", CountText(entries).c_str());
        return MeasureLookups(LookupPlan{o.reps, o.queries, o.seed}, runners, path, *manifest, entries, results);
      });
    }
    for (const IdShape shape :
         {IdShape::kWideGaps, IdShape::kScattered, IdShape::kMixedSizes, IdShape::kOnePerSection,
          IdShape::kThreePerSection, IdShape::kScattered500, IdShape::kShortLines, IdShape::kShortTexts}) {
      const bool crlf = shape == IdShape::kWideGaps || shape == IdShape::kShortTexts;
      const GeneratorOptions options{o.shape_entries, o.seed, crlf, shape};
      const GeneratedFile* written = files.Generate(o.shape_entries, IdShapeName(shape), options, false, results);
      if (written == nullptr) return 1;
      // A shape named by its sections' size is measured on exactly that
      // shape: every section but the last holds that many entries.
      const std::uint64_t per_section = shape == IdShape::kOnePerSection     ? 1
                                        : shape == IdShape::kThreePerSection ? 3
                                                                             : 0;
      if (per_section != 0 &&
          (written->sections.empty() || written->entry_lines > per_section * written->sections.size() ||
           written->entry_lines <= per_section * (written->sections.size() - 1))) {
        std::fprintf(stderr, "the %s file is not of that shape -- FAULT\n", IdShapeName(shape));
        return 1;
      }
    }
    if (o.hostile) {
      for (const HostileShape shape : kHostileShapes) {
        if (!files.WriteHostile(shape, HostileBytes(o, HostileShapeName(shape)), results)) return 1;
      }
      const PlannedFile* colliding = files.Find(HostileShapeName(HostileShape::kCollidingNames));
      lookup_work.push_back([&o, &results, colliding] {
        std::fprintf(stderr, "lookups on colliding names\n");
        const std::size_t calls = std::min<std::size_t>(o.queries, 4096);
        if (MeasureCollidingLookups(colliding->path.c_str(), colliding->entries, calls, o.reps, &results.colliding())) {
          return true;
        }
        std::fprintf(stderr, "talvane answered lookups of colliding names wrongly -- FAULT\n");
        return false;
      });
    }

    // The fresh rounds, with the lookup passes spread between them.
    std::size_t done = 0;
    for (int round = 0; round < o.fresh; ++round) {
      std::fprintf(stderr, "fresh processes, round %d of %d\n", round + 1, o.fresh);
      ok = FreshRound(files, round, o.fresh, results) && ok;
      const std::size_t until =
          lookup_work.size() * static_cast<std::size_t>(round + 1) / static_cast<std::size_t>(o.fresh);
      for (; done < until; ++done) ok = lookup_work[done]() && ok;
    }
  }
  if (made_dir && !o.keep) std::filesystem::remove(dir);

  if (!HeapCounterAvailable()) std::printf("(heap figures are not available in this build: memory is RSS alone)\n");
  PrintTables(o, results);
  PrintGoals(o, results);
  if (!o.csv.empty()) WriteCsv(o.csv, results);
  return ok ? 0 : 1;
}

int WriteShapeOnly(const Options& o) {
  const auto shape = HostileShapeNamed(o.write_shape);
  if (!shape || o.out.empty()) {
    std::fprintf(stderr, "--write-shape needs one of:");
    for (const HostileShape s : kHostileShapes) std::fprintf(stderr, " %s", HostileShapeName(s));
    std::fprintf(stderr, ", and --out=PATH\n");
    return 2;
  }
  ShapeFile written;
  if (!WriteHostileFile(o.out, *shape, HostileBytes(o, o.write_shape), &written)) {
    std::fprintf(stderr, "cannot write %s\n", o.out.c_str());
    return 1;
  }
  std::printf("%s: %llu bytes, %llu entry lines, %llu headers\n", o.out.c_str(),
              static_cast<unsigned long long>(written.bytes), static_cast<unsigned long long>(written.entry_lines),
              static_cast<unsigned long long>(written.header_lines));
  return 0;
}

int RunChild(const Options& o) {
  const auto runner = MakeRunnerNamed(o.child_contender);
  if (runner == nullptr) return 2;
  return RunChildLoad(*runner, o.child_file.c_str());
}

}  // namespace
}  // namespace talvane_bench

int main(int argc, char** argv) {
  talvane_bench::Options options;
  if (!talvane_bench::ParseOptions(argc, argv, &options)) {
    talvane_bench::PrintUsage(argv[0]);
    return 2;
  }
  if (!options.child_contender.empty()) return talvane_bench::RunChild(options);
  if (!options.write_shape.empty()) return talvane_bench::WriteShapeOnly(options);
  return talvane_bench::Run(options);
}
