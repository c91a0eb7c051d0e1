/*
 * Turns the collected Results into Markdown tables on stdout and a CSV file. Rows are keyed by
 * entry count, file variant and contender, and a contender's time is divided by the floor's median
 * for the same entry count and variant. Hostile files are instead compared per byte with talvane's
 * own figures on one ordinary LF file, the one ReferenceEntries picks. PrintTables shows what was
 * measured, PrintGoals judges talvane against fixed limits, and WriteCsv keeps the figures for
 * other tools; each only reads the Results, so their order matters only to the printed page.
 */
#include "report.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "command_line.h"
#include "contenders/floor_contender.h"
#include "contenders/talvane_contender.h"
#include "heap_counter.h"
#include "hostile_shapes.h"
#include "lookups.h"
#include "number_text.h"

namespace talvane_bench {
namespace {

const std::string kTalvane = TalvaneContender::kName;
const std::string kFloor = FloorContender::kName;

std::string VariantText(const std::string& variant) {
  if (variant == "lf") return "ordinary, LF";
  if (variant == "crlf") return "ordinary, CR LF";
  if (variant == "wide-gaps") return "wide gaps, CR LF";
  return variant;
}

// The sizes the load goals speak of, or every size of a run that has none
// of them (a quick run).
std::vector<std::uint64_t> GoalSizes(const Options& o) {
  // Exact matches only: the default sizes lose 1000 here. A run of 5000 and 20000 matches nothing
  // and keeps both, so it still gets its verdicts.
  std::vector<std::uint64_t> sizes;
  for (const std::uint64_t n : o.sizes) {
    if (n == 100000 || n == 1000000 || n == 10000000) sizes.push_back(n);
  }
  return sizes.empty() ? o.sizes : sizes;
}

// The constructor prints the heading and Line one row, so nothing else may go to stdout while rows
// are still being added, or the table breaks apart.
class GoalTable {
 public:
  GoalTable() { std::printf("\n### Goals\n\n| figure | file | measured | goal | |\n|---|---|---:|---|---|\n"); }
  // The verdict comes from the caller's unrounded figure: 2.004 prints as 2.00 and still misses a
  // goal of <= 2.0.
  void Line(const std::string& figure, const std::string& file, double value, const char* goal, bool met) {
    std::printf("| %s | %s | %s | %s | %s |\n", figure.c_str(), file.c_str(), Short(value).c_str(), goal,
                met ? "met" : "**missed**");
  }
};

std::string FileText(std::uint64_t entries, const std::string& variant) {
  return IsHostileVariant(variant) ? variant : CountText(entries) + " " + VariantText(variant);
}

// "0 0 512(3) 0": each process's huge-page faults, fallbacks in brackets.
std::string HugePageText(const Figures& f) {
  std::string text;
  for (const FreshLoad& load : f.loads) {
    if (!text.empty()) text += ' ';
    text += Fixed(load.huge_faults, 0);
    if (load.huge_fallbacks > 0) {
      text += '(';
      text += Fixed(load.huge_fallbacks, 0);
      text += ')';
    }
  }
  return text;
}

}  // namespace

// Hostile files must be filed under the exact name HostileShapeName gives, for this test decides
// which table and which limits a row gets.
bool IsHostileVariant(const std::string& variant) { return HostileShapeNamed(variant).has_value(); }

// Nearest size by ratio, not by difference: for shape_entries of 1000000, a size of 10000000 (10
// times off) beats 1000 (1000 times off), though 1000 is nearer by subtraction. On a tie the
// earlier size stays. o.sizes must not be empty.
std::uint64_t ReferenceEntries(const Options& o) {
  std::uint64_t best = o.sizes.front();
  for (const std::uint64_t n : o.sizes) {
    const double d = std::fabs(std::log(static_cast<double>(n) / static_cast<double>(o.shape_entries)));
    const double best_d = std::fabs(std::log(static_cast<double>(best) / static_cast<double>(o.shape_entries)));
    if (d < best_d) best = n;
  }
  return best;
}

void PrintTables(const Options& o, const Results& results) {
  std::printf("\n### Load: from path to ready table, each in a fresh process (%d processes spread over the run)\n\n",
              o.fresh);
  std::printf(
      "Memory is the larger of the heap counter's bytes and the growth of anonymous RSS (held after the load), and the "
      "larger of the heap peak and the RSS high-water mark (peak during it); the worst of the processes. Huge-page "
      "faults: those served during each load, and in brackets those that fell back to small pages, one figure per "
      "process in the order run.\n\n");
  std::printf(
      "| entries | file | file MB | bytes/entry | contender | median ms | min ms | max ms | MB/s | ns/entry | median x "
      "floor | min-max x floor | held / file | peak / file | huge-page faults (fallbacks) |\n");
  std::printf("|---:|---|---:|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const Key& key : results.order()) {
    const auto& [entries, variant, name] = key;
    const Figures& f = results.get(key);
    // Keys with lookups but no loads have nothing to show here, and hostile shapes get the table
    // below.
    if (f.loads.empty() || IsHostileVariant(variant)) continue;
    const Figures* floor = results.find(entries, variant, kFloor);
    const double median = f.median_load_ns();
    // Both ends are divided by the floor's median, so the spread is the contender's alone. A floor
    // that took 9 to 12 ms with a median of 10 shows 0.90-1.20 in its own row.
    const std::string spread = floor != nullptr ? Short(f.fastest_load_ns() / floor->median_load_ns()) + "-" +
                                                      Short(f.slowest_load_ns() / floor->median_load_ns())
                                                : std::string("-");
    std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n",
                CountText(entries).c_str(), VariantText(variant).c_str(), Short(f.file() / 1e6).c_str(),
                Fixed(f.bytes_per_entry(), 1).c_str(), name.c_str(), Short(median / 1e6).c_str(),
                Short(f.fastest_load_ns() / 1e6).c_str(), Short(f.slowest_load_ns() / 1e6).c_str(),
                Fixed(f.file() / 1e6 / (median / 1e9), 0).c_str(),
                Short(median / static_cast<double>(f.entry_lines)).c_str(),
                floor != nullptr ? Short(median / floor->median_load_ns()).c_str() : "-", spread.c_str(),
                Fixed(f.held() / f.file(), 2).c_str(), Fixed(f.peak() / f.file(), 2).c_str(), HugePageText(f).c_str());
  }

  // Every ratio in the hostile section divides by this file's figures, so without it the whole
  // section is left out.
  const Figures* ordinary = results.find(ReferenceEntries(o), "lf", kTalvane);
  if (o.hostile && ordinary != nullptr) {
    // Costs per byte, because the files differ in size: if the ordinary file takes 1 ns a byte, a
    // 40 MB shape loaded in 80 ms takes 2 and prints 2.00 x ordinary.
    const double ns_per_byte = ordinary->median_load_ns() / ordinary->file();
    const double held_per_byte = ordinary->held() / ordinary->file();
    std::printf(
        "\n### Hostile shapes: talvane, median of %d fresh processes, against the %s ordinary LF file "
        "(%s ns/byte, %s bytes held/byte)\n\n",
        o.fresh, CountText(ReferenceEntries(o)).c_str(), Short(ns_per_byte).c_str(), Fixed(held_per_byte, 2).c_str());
    std::printf(
        "| shape | file MB | entry lines | bytes/entry | load ms | min ms | max ms | ns/byte | x ordinary | held / "
        "file | x ordinary | peak / file | time (<= 3x) | memory (<= 4x) |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|---|\n");
    for (const Key& key : results.order()) {
      const auto& [entries, variant, name] = key;
      const Figures& f = results.get(key);
      if (f.loads.empty() || !IsHostileVariant(variant) || name != kTalvane) continue;
      const double time_ratio = f.median_load_ns() / f.file() / ns_per_byte;
      const double memory_ratio = f.held() / f.file() / held_per_byte;
      // This table holds every shape to the same 3x and 4x; PrintGoals applies different limits to
      // a few of them.
      std::printf("| %s | %s | %llu | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", variant.c_str(),
                  Short(f.file() / 1e6).c_str(), static_cast<unsigned long long>(f.entry_lines),
                  Fixed(f.bytes_per_entry(), 1).c_str(), Short(f.median_load_ns() / 1e6).c_str(),
                  Short(f.fastest_load_ns() / 1e6).c_str(), Short(f.slowest_load_ns() / 1e6).c_str(),
                  Short(f.median_load_ns() / f.file()).c_str(), Short(time_ratio).c_str(),
                  Fixed(f.held() / f.file(), 2).c_str(), Short(memory_ratio).c_str(),
                  Fixed(f.peak() / f.file(), 2).c_str(), time_ratio <= 3 ? "met" : "**missed**",
                  memory_ratio <= 4 ? "met" : "**missed**");
    }
    const CollidingLookups& c = results.colliding();
    const Figures* ordinary_lookups = results.find(ReferenceEntries(o), "lf", kTalvane);
    // Needs the ordinary file's lookups as well as the colliding ones. at() throws on a missing
    // kind, so lookups are expected to be filled for every kind or for none.
    if (c.measured && ordinary_lookups != nullptr && !ordinary_lookups->lookup_ns.empty()) {
      const double hit = ordinary_lookups->lookup_ns.at(QueryKind::kHit);
      const double miss = ordinary_lookups->lookup_ns.at(QueryKind::kMissUnknownSection);
      std::printf(
          "\nLookups on the colliding-names file (%llu sections), talvane: the names filed last, %s ns a call "
          "(%s x a hit on the ordinary file); absent names of the same hash, %s ns (%s x a miss on an unknown "
          "section there).\n",
          static_cast<unsigned long long>(c.names), Short(c.late_hit_ns).c_str(), Short(c.late_hit_ns / hit).c_str(),
          Short(c.same_hash_miss_ns).c_str(), Short(c.same_hash_miss_ns / miss).c_str());
    }
  }

  std::printf("\n### Lookup: ns per call, and x the ideal hash (median of %d passes of %zu calls)\n\n", o.reps,
              o.queries);
  std::printf(
      "| entries | contender | hit ns | x ideal | miss, absent id ns | x ideal | miss, unknown section ns | x ideal "
      "|\n");
  std::printf("|---:|---|---:|---:|---:|---:|---:|---:|\n");
  for (const Key& key : results.order()) {
    const auto& [entries, variant, name] = key;
    const Figures& f = results.get(key);
    if (f.lookup_ns.empty()) continue;
    // The floor must have been timed wherever any contender was: its figures divide each column,
    // and its own row reads 1.00 throughout.
    const Figures& floor = results.get(Key{entries, variant, kFloor});
    std::printf("| %s | %s", CountText(entries).c_str(), name == kFloor ? "ideal hash (floor)" : name.c_str());
    for (const QueryKind kind : kKinds) {
      const double ns = f.lookup_ns.at(kind);
      std::printf(" | %s | %s", Short(ns).c_str(), Short(ns / floor.lookup_ns.at(kind)).c_str());
    }
    std::printf(" |\n");
  }
}

// Judges talvane only. Pairs that were not measured are skipped without a row, so a goal absent
// from the table was neither met nor missed.
void PrintGoals(const Options& o, const Results& results) {
  GoalTable goals;
  for (const std::uint64_t n : GoalSizes(o)) {
    const Figures* me = results.find(n, "lf", kTalvane);
    const Figures* floor = results.find(n, "lf", kFloor);
    if (me == nullptr || floor == nullptr) continue;
    const double median = me->median_load_ns() / floor->median_load_ns();
    const double slowest = me->slowest_load_ns() / floor->median_load_ns();
    const std::string file = FileText(n, "lf") + ", " + Fixed(me->bytes_per_entry(), 1) + " bytes/entry";
    goals.Line("load, median of " + std::to_string(me->loads.size()) + " fresh x floor (median)", file, median,
               "<= 2.0", median <= 2.0);
    // Fastest and slowest carry no limit, so true is passed and only the median row can read
    // missed.
    goals.Line("load, fastest of " + std::to_string(me->loads.size()) + " fresh x floor (median)", file,
               me->fastest_load_ns() / floor->median_load_ns(), "(reported)", true);
    goals.Line("load, slowest of " + std::to_string(me->loads.size()) + " fresh x floor (median)", file, slowest,
               "(reported)", true);
    for (const char* peer : {"SimpleIni", "inih+unordered_map"}) {
      if (const Figures* p = results.find(n, "lf", peer)) {
        const double gain = p->median_load_ns() / me->median_load_ns();
        // The ratio is peer over talvane, so larger is better and the test is >=. A peer taking 60
        // ms against 10 gives 6: enough for SimpleIni's 5, short of 14.
        const double want = std::string(peer) == "SimpleIni" ? 5 : 14;
        goals.Line(std::string("load (median), ") + peer + " / talvane", FileText(n, "lf"), gain,
                   want == 5 ? ">= 5" : ">= 14", gain >= want);
      }
    }
  }

  // Scaling: ns per entry over the sizes from 100k to 10M.
  double fastest = 0;
  double slowest = 0;
  for (const std::uint64_t n : o.sizes) {
    const Figures* me = results.find(n, "lf", kTalvane);
    if (me == nullptr || n < 100000 || n > 10000000) continue;
    const double per_entry = me->median_load_ns() / static_cast<double>(me->entry_lines);
    // 0 stands for no size seen yet. Costs of 20, 22 and 28 ns per entry end as 20 and 28, a ratio
    // of 1.40 that meets 1.5; a single size gives 1.00.
    fastest = fastest == 0 ? per_entry : std::min(fastest, per_entry);
    slowest = std::max(slowest, per_entry);
  }
  if (fastest > 0) {
    goals.Line("load ns/entry (median), slowest size / fastest size", "100k to 10M LF", slowest / fastest, "<= 1.5",
               slowest <= 1.5 * fastest);
  }

  // Memory: on ordinary files held <= 1.0 and peak <= 1.25 of the file;
  // on the other shapes time per byte within 2x an ordinary file's, held
  // <= 1.25 and peak <= 1.5; the 8-byte sections 4x, 3 and 4.
  const Figures* ordinary = results.find(ReferenceEntries(o), "lf", kTalvane);
  // 0 marks a missing reference and turns off the time goal below, while the memory goals still
  // apply.
  const double ordinary_ns_per_byte = ordinary != nullptr ? ordinary->median_load_ns() / ordinary->file() : 0;
  for (const Key& key : results.order()) {
    const auto& [entries, variant, name] = key;
    const Figures& f = results.get(key);
    if (name != kTalvane || f.loads.empty()) continue;
    const bool plain = variant == "lf" || variant == "crlf";
    const bool tiny = variant == HostileShapeName(HostileShape::kTinySections);
    // Other id shapes and layouts count as shaped, as do three of the hostile shapes. The rest,
    // such as long-line, are skipped by the continue and get limits only in PrintTables.
    const bool shaped =
        !plain && (!IsHostileVariant(variant) || tiny || variant == HostileShapeName(HostileShape::kCollidingNames) ||
                   variant == HostileShapeName(HostileShape::kOneEntrySections));
    if (!plain && !shaped) continue;
    // Keep these numbers in step with the goal texts below, which are separate literals. With tiny
    // sections, 18 MB of file may hold 54 MB and peak at 72.
    const double held_goal = plain ? 1.0 : tiny ? 3.0 : 1.25;
    const double peak_goal = plain ? 1.25 : tiny ? 4.0 : 1.5;
    if (shaped && ordinary_ns_per_byte > 0) {
      const double per_byte = f.median_load_ns() / f.file() / ordinary_ns_per_byte;
      goals.Line("load ns/byte (median) x ordinary " + CountText(ReferenceEntries(o)) + " LF",
                 FileText(entries, variant), per_byte, tiny ? "<= 4.0" : "<= 2.0", per_byte <= (tiny ? 4.0 : 2.0));
    }
    goals.Line("memory held after the load / file", FileText(entries, variant), f.held() / f.file(),
               plain  ? "<= 1.0"
               : tiny ? "<= 3.0"
                      : "<= 1.25",
               f.held() <= held_goal * f.file());
    goals.Line("memory peak during the load / file", FileText(entries, variant), f.peak() / f.file(),
               plain  ? "<= 1.25"
               : tiny ? "<= 4.0"
                      : "<= 1.5",
               f.peak() <= peak_goal * f.file());
  }

  // Runs over o.sizes rather than GoalSizes, so a file of 1000 entries is judged here too. 12 ns
  // against an ideal 10 gives 1.20 and passes.
  for (const std::uint64_t n : o.sizes) {
    const Figures* me = results.find(n, "lf", kTalvane);
    const Figures* floor = results.find(n, "lf", kFloor);
    if (me == nullptr || floor == nullptr || me->lookup_ns.empty()) continue;
    for (const QueryKind kind : kKinds) {
      const double ratio = me->lookup_ns.at(kind) / floor->lookup_ns.at(kind);
      goals.Line(std::string("lookup ") + QueryKindName(kind) + ", x ideal", FileText(n, "lf"), ratio, "<= 1.25",
                 ratio <= 1.25);
    }
  }
}

// One metric to a row, so files and contenders with different sets of metrics share the same five
// columns. An unwritable path is reported on stderr and the caller is not told.
void WriteCsv(const std::string& path, const Results& results) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return;
  }
  std::fprintf(out, "entries,variant,contender,metric,value\n");
  for (const Key& key : results.order()) {
    const Figures& f = results.get(key);
    auto row = [&](const std::string& metric, double value) {
      // Fields are not quoted, hence the raw variant and not VariantText, whose texts hold commas.
      // The format keeps six significant digits: 123456789 is written 1.23457e+08.
      std::fprintf(out, "%llu,%s,%s,%s,%.6g\n", static_cast<unsigned long long>(std::get<0>(key)),
                   std::get<1>(key).c_str(), std::get<2>(key).c_str(), metric.c_str(), value);
    };
    row("file_bytes", f.file());
    row("entry_lines", static_cast<double>(f.entry_lines));
    if (!f.loads.empty()) {
      const double median = f.median_load_ns();
      row("load_ns", median);
      row("load_ns_slowest", f.slowest_load_ns());
      row("load_ns_fastest", f.fastest_load_ns());
      // A headers-only file has no entry lines, so figures per entry are dropped instead of
      // dividing by zero.
      if (f.entry_lines != 0) row("bytes_per_entry", f.bytes_per_entry());
      row("load_mb_per_s", f.file() / 1e6 / (median / 1e9));
      if (f.entry_lines != 0) row("load_ns_per_entry", median / static_cast<double>(f.entry_lines));
      row("load_ns_per_byte", median / f.file());
      for (std::size_t i = 0; i < f.loads.size(); ++i)
        row("load_ns_process_" + std::to_string(i + 1), f.loads[i].load_ns);
      row("held_bytes", f.held());
      row("peak_bytes", f.peak());
      row("held_per_file_byte", f.held() / f.file());
      row("peak_per_file_byte", f.peak() / f.file());
      // The stubbed counter answers 0 for every size, which would read as a real figure, so the
      // row is left out.
      if (HeapCounterAvailable()) row("heap_after_bytes", f.heap_after());
      row("anon_rss_growth_bytes", f.anon_held());
      for (std::size_t i = 0; i < f.loads.size(); ++i) {
        row("huge_page_faults_process_" + std::to_string(i + 1), f.loads[i].huge_faults);
        row("huge_page_fallbacks_process_" + std::to_string(i + 1), f.loads[i].huge_fallbacks);
      }
    }
    for (const auto& [kind, ns] : f.lookup_ns) row(std::string("lookup_ns_") + QueryKindName(kind), ns);
  }
  std::fclose(out);
}

}  // namespace talvane_bench
