// talvane_profile_bench: Talvane.dll against the Windows profile API
// (GetPrivateProfileStringA), in one process, on the same generated files.
//
//   talvane_profile_bench [--quick] [--sizes=1k,100k,1M] [--reps=11] [--fresh=5] [--queries=65536]
//                         [--profile-calls=N] [--dir=PATH] [--csv=PATH] [--seed=1] [--keep]
//
// For each size it writes an LF and a CRLF file into --dir (the current
// folder when not given), dated an hour back as an installed file would be,
// and measures:
//   - the first call, on both files, in --fresh new processes (this
//     program run again for each, fresh_first_call.h: what a host sees at
//     start-up) and beside it in this process: for the profile API its
//     first GetPrivateProfileStringA on the file, which reads and parses
//     it; for Talvane InitTalvane (path to ready handle) alone, the load set
//     against the floor, and with its first lookup, the call set against
//     the profile API; and the floor, the file read whole and its lines
//     counted (its buffer given back outside the timing, as Talvane's
//     release is). The profile API's cache is flushed after every such
//     call, and a check at the start shows that the flush makes the next
//     call read the file. Each figure is the median with the least and the
//     most, with the file's bytes per entry beside it;
//   - random hits, misses on a known section with an absent id, and misses
//     on an unknown section, each copying into a caller buffer, against
//     the profile API and against the Linux benchmark's ideal hash, built
//     in this process (contenders/ideal_hash.h). Talvane
//     makes --queries calls a pass; the profile API, a few hundred times
//     slower a call, makes the first --profile-calls of the same queries
//     (by default fewer for bigger files, to keep the run short).
// Every figure in one process is a median over --reps repetitions, which
// take the contenders in turn, each repetition starting with the next one, so that
// a noisy moment hits all alike; the ratios come from this run. Before any
// timing, both contenders answer every query the profile API is timed on
// and must give the same texts; the program fails when they do not.
//
// Under Wine the profile API is Wine's own. Run it pinned to one core, with
// Wine's server on that core too (a prefix of its own makes sure the server
// is started by this run):
//   WINEPREFIX=/tmp/talvane-wine-bench taskset -c 1 cmake/wine-run.sh talvane_profile_bench.exe
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "contenders/getline_map_contender.h"
#include "contenders/ideal_hash.h"
#include "first_calls.h"
#include "fresh_first_call.h"
#include "harness.h"
#include "number_text.h"
#include "profile_cache_check.h"
#include "profile_contenders.h"
#include "profile_queries.h"
#include "queries.h"
#include "resource_generator.h"

namespace talvane_bench {
namespace {

struct Options {
  std::vector<std::uint64_t> sizes = {1000, 100000, 1000000};
  int reps = 11;
  int fresh = 5;
  std::size_t queries = 1u << 16;
  std::size_t profile_calls = 0;  // 0: by the file's size
  std::uint64_t seed = 1;
  std::string dir = ".";
  std::string csv;
  bool keep = false;
  // A child that times one first call (fresh_first_call.h).
  std::string child_contender;
  std::string child_file;
  std::string child_section;
  std::uint32_t child_id = 0;
};

constexpr QueryKind kKinds[] = {QueryKind::kHit, QueryKind::kMissAbsentId, QueryKind::kMissUnknownSection};
constexpr const char* kVariants[] = {"lf", "crlf"};

bool ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value_of = [&](std::string_view name) { return OptionValue(arg, name); };
    auto positive = [](std::optional<std::uint64_t> n) { return n && *n > 0 && *n <= 100000000; };
    if (arg == "--quick") {
      o->sizes = {1000, 20000};
      o->reps = 1;
      o->fresh = 3;
      o->queries = 4096;
      o->profile_calls = 200;
    } else if (arg == "--keep") {
      o->keep = true;
    } else if (auto v = value_of("--sizes")) {
      const auto sizes = ParseCountList(*v);
      if (!sizes) return false;
      o->sizes = *sizes;
    } else if (auto r = value_of("--reps")) {
      const auto n = ParseCount(*r);
      if (!positive(n) || *n > 1000) return false;
      o->reps = static_cast<int>(*n);
    } else if (auto f = value_of("--fresh")) {
      const auto n = ParseCount(*f);
      if (!positive(n) || *n > 1000) return false;
      o->fresh = static_cast<int>(*n);
    } else if (auto contender = value_of(kChildContender)) {
      o->child_contender = std::string(*contender);
    } else if (auto file = value_of(kChildFile)) {
      o->child_file = std::string(*file);
    } else if (auto section = value_of(kChildSection)) {
      o->child_section = std::string(*section);
    } else if (auto id = value_of(kChildId)) {
      const auto n = ParseCount(*id);
      if (!n || *n > UINT32_MAX) return false;
      o->child_id = static_cast<std::uint32_t>(*n);
    } else if (auto q = value_of("--queries")) {
      const auto n = ParseCount(*q);
      if (!positive(n)) return false;
      o->queries = static_cast<std::size_t>(*n);
    } else if (auto p = value_of("--profile-calls")) {
      const auto n = ParseCount(*p);
      if (!positive(n)) return false;
      o->profile_calls = static_cast<std::size_t>(*n);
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

// Wine's profile API walks every section, then every key of the section,
// on each call: a pass of a few hundred calls already lasts long enough.
std::size_t ProfileCallsFor(const Options& o, std::uint64_t entries) {
  std::size_t calls = o.profile_calls;
  if (calls == 0) calls = entries <= 10000 ? 2000 : entries <= 200000 ? 1000 : 500;
  return std::min(calls, o.queries);
}

// The name the profile API takes as it is: with its drive and folder.
std::string FullPath(const std::string& name) {
  char buffer[MAX_PATH * 4];
  const DWORD n = GetFullPathNameA(name.c_str(), sizeof buffer, buffer, nullptr);
  return n == 0 || n >= sizeof buffer ? name : std::string(buffer, n);
}

// "Wine 8.0", or "Windows" when the profile API is the system's own.
std::string SystemName() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  const FARPROC proc = ntdll != nullptr ? GetProcAddress(ntdll, "wine_get_version") : nullptr;
  if (proc == nullptr) return "Windows";
  using VersionFn = const char*(__cdecl*)();
  const auto version = reinterpret_cast<VersionFn>(reinterpret_cast<void (*)()>(proc));
  return std::string("Wine ") + version();
}

bool PinnedToOneCore() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) == FALSE) return false;
  return process != 0 && (process & (process - 1)) == 0;
}

// Values of one figure, one per repetition or per fresh process.
struct Spread {
  std::vector<double> values;
  double median() const { return Median(values); }
  double min() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
  double max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
};

using ByContender = std::map<std::pair<std::string, std::string>, Spread>;  // (variant, contender)

struct SizeFigures {
  std::uint64_t entries = 0;
  std::map<std::string, std::uint64_t> file_bytes;  // by variant
  std::uint64_t entry_lines = 0;
  std::size_t profile_calls = 0;
  std::size_t talvane_calls = 0;
  // The first calls in this process and in fresh processes: the load alone
  // (InitTalvane; the floor's read and count) and the load with the first
  // lookup (first_calls.h).
  ByContender load_ns;
  ByContender call_ns;
  ByContender fresh_load_ns;
  ByContender fresh_call_ns;
  std::map<std::pair<QueryKind, std::string>, double> lookup_ns;  // (kind, contender), per call

  double bytes_per_entry(const std::string& variant) const {
    return static_cast<double>(file_bytes.at(variant)) / static_cast<double>(entry_lines);
  }
};

struct Differences {
  std::size_t count = 0;
  std::size_t profile_missed = 0;  // the profile API gave the default where talvane found a text
};

// Both contenders on the same queries: the texts must be the same, and
// Talvane must report found exactly for hits. Prints the first few
// differences.
Differences CompareAnswers(const ProfileApi& profile, const TalvaneContender& talvane,
                           const std::vector<ProfileQuery>& queries, bool hits, const char* what) {
  Differences d;
  for (const ProfileQuery& q : queries) {
    char from_profile[kCapacity];
    char from_talvane[kCapacity];
    profile.Find(q, from_profile, kCapacity, kDefault);
    const int found = talvane.Find(q, from_talvane, kCapacity, kDefault);
    if (std::strcmp(from_profile, from_talvane) == 0 && (found == 1) == hits) continue;
    if (found == 1 && std::strcmp(from_profile, kDefault) == 0) ++d.profile_missed;
    if (++d.count <= 3) {
      std::fprintf(stderr, "  %s: [%s] %s: %s \"%s\", talvane %s \"%s\"\n", what, q.section, q.id_text,
                   ProfileApi::kName, from_profile, found == 1 ? "found" : "did not find", from_talvane);
    }
  }
  return d;
}

template <class Contender, class AnyQuery>
double NsPerCall(const Contender& contender, const std::vector<AnyQuery>& queries, std::size_t count) {
  char buffer[kCapacity];
  std::uint64_t sink = 0;
  const std::int64_t start = NowNs();
  for (std::size_t i = 0; i < count; ++i) {
    sink += static_cast<std::uint64_t>(contender.Find(queries[i], buffer, kCapacity, kDefault));
    sink += static_cast<unsigned char>(buffer[0]);
  }
  const std::int64_t stop = NowNs();
  g_sink = sink;
  return static_cast<double>(stop - start) / static_cast<double>(count);
}

// The three in turn, each repetition starting with the next of them; a
// round of fresh processes after each repetition (as many as --fresh).
bool MeasureFirstCalls(const Options& o, const std::map<std::string, std::string>& paths, const ProfileQuery& first,
                       SizeFigures* f) {
  for (const char* variant : kVariants) {
    const std::string& path = paths.at(variant);
    const ProfileApi profile(path);
    TalvaneContender talvane;
    profile.Forget();
    const std::pair<const char*, std::function<FirstCall()>> contenders[] = {
        {ProfileApi::kName, [&] { return ProfileFirstCall(profile, first); }},
        {TalvaneContender::kName, [&] { return TalvaneFirstCall(talvane, path, first); }},
        {ReadFloor::kName, [&] { return FloorFirstCall(path); }},
    };
    constexpr std::size_t kCount = std::size(contenders);
    for (int rep = 0; rep < std::max(o.reps, o.fresh); ++rep) {
      for (std::size_t i = 0; i < kCount; ++i) {
        const auto& [name, call] = contenders[(static_cast<std::size_t>(rep) + i) % kCount];
        if (rep < o.reps) {
          const FirstCall got = call();
          if (got.load_ns < 0) {
            std::fprintf(stderr, "%s could not read %s\n", name, path.c_str());
            return false;
          }
          f->load_ns[{variant, name}].values.push_back(got.load_ns);
          f->call_ns[{variant, name}].values.push_back(got.call_ns);
        }
      }
      for (std::size_t i = 0; i < kCount && rep < o.fresh; ++i) {
        const char* name = contenders[(static_cast<std::size_t>(rep) + i) % kCount].first;
        const auto got = FirstCallInFreshProcess(name, path, first);
        if (!got) {
          std::fprintf(stderr, "%s could not read %s in a fresh process\n", name, path.c_str());
          return false;
        }
        f->fresh_load_ns[{variant, name}].values.push_back(got->load_ns);
        f->fresh_call_ns[{variant, name}].values.push_back(got->call_ns);
      }
    }
  }
  return true;
}

constexpr const char* kIdealName = "ideal hash";

// "12.3 (11.9-14.0)": the median of a spread in ms, then its least and most.
std::string MsText(const Spread& s) {
  return Short(s.median() / 1e6) + " (" + Short(s.min() / 1e6) + "-" + Short(s.max() / 1e6) + ")";
}

// The same for a spread divided by one figure.
std::string RatioText(const Spread& s, double by) {
  return Short(s.median() / by) + " (" + Short(s.min() / by) + "-" + Short(s.max() / by) + ")";
}

// The profile queries with the folded key ("menu_1") that the ideal hash
// takes, made before any timing; the keys lie in one pool.
class KeyedQueries {
 public:
  void Make(const std::vector<ProfileQuery>& from) {
    std::vector<std::size_t> at;
    for (const ProfileQuery& q : from) {
      at.push_back(pool_.size());
      pool_ += FoldedKey(q.section, q.id);
      pool_ += '\0';
    }
    for (std::size_t i = 0; i < from.size(); ++i) {
      const char* key = pool_.data() + at[i];
      queries_.push_back(
          Query{from[i].section, from[i].id_text, key, static_cast<std::uint32_t>(std::strlen(key)), from[i].id});
    }
  }
  const std::vector<Query>& queries() const { return queries_; }

 private:
  std::string pool_;
  std::vector<Query> queries_;
};

// How many of the queries the ideal hash answers otherwise than Talvane.
std::size_t CompareWithIdeal(const IdealHash& ideal, const TalvaneContender& talvane, const std::vector<Query>& keyed,
                             const std::vector<ProfileQuery>& queries) {
  std::size_t differ = 0;
  for (std::size_t i = 0; i < queries.size(); ++i) {
    char from_ideal[kCapacity];
    char from_talvane[kCapacity];
    const int a = ideal.Find(keyed[i], from_ideal, kCapacity, kDefault);
    const int b = talvane.Find(queries[i], from_talvane, kCapacity, kDefault);
    if (a != b || std::strcmp(from_ideal, from_talvane) != 0) ++differ;
  }
  return differ;
}

// Checks the answers, then times the passes. False when the contenders
// disagree where their rules agree.
bool MeasureLookups(const Options& o, const std::string& path, const GeneratedFile& manifest,
                    const std::set<std::string>& reopened, SizeFigures* f) {
  const ProfileApi profile(path);
  TalvaneContender talvane;
  if (!talvane.Load(path.c_str())) {
    std::fprintf(stderr, "talvane could not load %s\n", path.c_str());
    return false;
  }
  std::map<QueryKind, ProfileQuerySet> sets;
  for (const QueryKind kind : kKinds) {
    MakeOnceOpenedQueries(manifest, reopened, kind, o.queries, o.seed * 1000 + static_cast<std::uint64_t>(kind),
                          &sets[kind]);
  }
  const std::size_t profile_calls = ProfileCallsFor(o, f->entries);
  f->profile_calls = profile_calls;
  f->talvane_calls = o.queries;

  // Every query the profile API is timed on is checked first (which also
  // loads its cache); the sections opened twice are only reported.
  bool ok = true;
  for (const QueryKind kind : kKinds) {
    const std::vector<ProfileQuery> timed(sets[kind].queries().begin(),
                                          sets[kind].queries().begin() + static_cast<std::ptrdiff_t>(profile_calls));
    const Differences d = CompareAnswers(profile, talvane, timed, kind == QueryKind::kHit, QueryKindName(kind));
    if (d.count != 0) {
      std::fprintf(stderr, "%s, %s: %zu of %zu answers differ -- FAULT\n", CountText(f->entries).c_str(),
                   QueryKindName(kind), d.count, profile_calls);
      ok = false;
    }
  }
  ProfileQuerySet twice;
  MakeReopenedQueries(manifest, reopened, 1000, o.seed * 1000 + 7, &twice);
  if (!twice.queries().empty()) {
    const Differences d = CompareAnswers(profile, talvane, twice.queries(), true, "opened twice");
    std::fprintf(stderr,
                 "%s: %zu sections opened twice; of %zu of their ids, %zu answered differently, %zu of them "
                 "not found by the profile API (not timed)\n",
                 CountText(f->entries).c_str(), reopened.size(), twice.queries().size(), d.count, d.profile_missed);
  }

  // The ideal hash of the Linux benchmark, built in this process from the
  // file's entries and asked the same queries with their folded keys
  // ready; it must give Talvane's texts.
  IdealHash ideal;
  {
    std::vector<std::pair<std::string, std::string>> pairs;
    if (!ForEachEntry(path.c_str(), [&](std::string key, std::string text) {
          pairs.emplace_back(std::move(key), std::move(text));
        })) {
      std::fprintf(stderr, "cannot read %s\n", path.c_str());
      return false;
    }
    ideal.Build(pairs);
  }
  std::map<QueryKind, KeyedQueries> keyed;
  for (const QueryKind kind : kKinds) {
    keyed[kind].Make(sets[kind].queries());
    const std::size_t differ = CompareWithIdeal(ideal, talvane, keyed[kind].queries(), sets[kind].queries());
    if (differ != 0) {
      std::fprintf(stderr, "%s, %s: %zu answers differ from the ideal hash's -- FAULT\n", CountText(f->entries).c_str(),
                   QueryKindName(kind), differ);
      ok = false;
    }
  }

  std::map<std::pair<QueryKind, std::string>, std::vector<double>> times;
  for (int rep = 0; rep < o.reps; ++rep) {
    for (const QueryKind kind : kKinds) {
      const auto& queries = sets[kind].queries();
      const bool talvane_first = rep % 2 != 0;
      if (talvane_first) times[{kind, TalvaneContender::kName}].push_back(NsPerCall(talvane, queries, o.queries));
      times[{kind, kIdealName}].push_back(NsPerCall(ideal, keyed[kind].queries(), o.queries));
      times[{kind, ProfileApi::kName}].push_back(NsPerCall(profile, queries, profile_calls));
      if (!talvane_first) times[{kind, TalvaneContender::kName}].push_back(NsPerCall(talvane, queries, o.queries));
    }
  }
  for (const auto& [key, values] : times) f->lookup_ns[key] = Median(values);
  ideal.Drop();
  talvane.Release();
  profile.Forget();
  return ok;
}

void PrintTables(const Options& o, const std::vector<SizeFigures>& all) {
  const std::string p = ProfileApi::kName;
  const std::string t = TalvaneContender::kName;
  std::printf(
      "\n### First call: in fresh processes (median, and min-max, of %d), each beside the median of %d in this "
      "process\n\n"
      "The load is InitTalvane alone, set against the floor (ReadFile into fresh memory and a line count; its buffer "
      "is given back outside the timing, as Talvane's table is); the first call adds the first lookup, set against "
      "the profile API's first GetPrivateProfileStringA, which reads and parses the file.\n\n",
      o.fresh, o.reps);
  std::printf(
      "| entries | line ends | file MB | bytes/entry | floor ms, fresh | talvane load ms, fresh | load x floor, fresh "
      "| floor ms, this process | talvane load ms, this process | load x floor, this process | %s ms, fresh | "
      "talvane first call ms, fresh | %s / talvane, fresh |\n",
      p.c_str(), p.c_str());
  std::printf("|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const SizeFigures& f : all) {
    for (const char* variant : kVariants) {
      const auto at = [&](const ByContender& figures, const std::string& name) -> const Spread& {
        return figures.at({variant, name});
      };
      const Spread& floor = at(f.fresh_load_ns, ReadFloor::kName);
      const Spread& mine = at(f.fresh_load_ns, t);
      const Spread& theirs = at(f.fresh_call_ns, p);
      const Spread& my_call = at(f.fresh_call_ns, t);
      const double here_floor = at(f.load_ns, ReadFloor::kName).median();
      const double here_mine = at(f.load_ns, t).median();
      std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", CountText(f.entries).c_str(),
                  std::string(variant) == "lf" ? "LF" : "CR LF",
                  Short(static_cast<double>(f.file_bytes.at(variant)) / 1e6).c_str(),
                  Fixed(f.bytes_per_entry(variant), 1).c_str(), MsText(floor).c_str(), MsText(mine).c_str(),
                  RatioText(mine, floor.median()).c_str(), Short(here_floor / 1e6).c_str(),
                  Short(here_mine / 1e6).c_str(), Short(here_mine / here_floor).c_str(), MsText(theirs).c_str(),
                  MsText(my_call).c_str(), Short(theirs.median() / my_call.median()).c_str());
    }
  }

  std::printf("\n### Lookups, copying into a caller buffer: %s in µs, talvane in ns per call (median of %d passes)\n\n",
              p.c_str(), o.reps);
  std::printf(
      "| entries | calls a pass (profile / talvane) | kind | %s µs | talvane ns | %s / talvane | ideal hash ns | "
      "talvane x ideal |\n",
      p.c_str(), p.c_str());
  std::printf("|---:|---:|---|---:|---:|---:|---:|---:|\n");
  for (const SizeFigures& f : all) {
    for (const QueryKind kind : kKinds) {
      const double mine = f.lookup_ns.at({kind, t});
      const double theirs = f.lookup_ns.at({kind, p});
      const double ideal = f.lookup_ns.at({kind, kIdealName});
      std::printf("| %s | %zu / %zu | %s | %s | %s | %s | %s | %s |\n", CountText(f.entries).c_str(), f.profile_calls,
                  f.talvane_calls, QueryKindName(kind), Short(theirs / 1e3).c_str(), Short(mine).c_str(),
                  Short(theirs / mine).c_str(), Short(ideal).c_str(), Short(mine / ideal).c_str());
    }
  }
}

// The targets, as ratios measured in this run, on the 100k and 1M files
// (on every file when the run has neither).
void PrintTargets(const std::vector<SizeFigures>& all) {
  const std::string p = ProfileApi::kName;
  const std::string t = TalvaneContender::kName;
  const bool named = std::any_of(all.begin(), all.end(),
                                 [](const SizeFigures& f) { return f.entries == 100000 || f.entries == 1000000; });
  std::printf("\n### Targets\n\n| figure | entries | measured | target | |\n|---|---:|---:|---|---|\n");
  for (const SizeFigures& f : all) {
    if (named && f.entries != 100000 && f.entries != 1000000) continue;
    auto line = [&](const std::string& figure, double value, const std::string& relation, double target) {
      if (relation == "(reported)") {
        std::printf("| %s | %s | %s | (reported) | |\n", figure.c_str(), CountText(f.entries).c_str(),
                    Short(value).c_str());
        return;
      }
      const bool met = relation == "<=" ? value <= target : value >= target;
      std::printf("| %s | %s | %s | %s %s | %s |\n", figure.c_str(), CountText(f.entries).c_str(), Short(value).c_str(),
                  relation.c_str(), Short(target).c_str(), met ? "met" : "**missed**");
    };
    line("hit, " + p + " / talvane", f.lookup_ns.at({QueryKind::kHit, p}) / f.lookup_ns.at({QueryKind::kHit, t}),
         ">=", 150);
    for (const QueryKind kind : kKinds) {
      line(std::string("lookup ") + QueryKindName(kind) + ", talvane x the ideal hash (same process)",
           f.lookup_ns.at({kind, t}) / f.lookup_ns.at({kind, kIdealName}), "<=", 1.25);
    }
    for (const char* variant : kVariants) {
      const auto at = [&](const ByContender& figures, const std::string& name) -> const Spread& {
        return figures.at({variant, name});
      };
      const std::string ends = std::string(variant) == "lf" ? "LF" : "CR LF";
      const std::string bytes = Fixed(f.bytes_per_entry(variant), 1) + " bytes/entry";
      // The floor is timed in fresh processes too, each against its own
      // fresh medians: a second read in one process skips the page faults.
      const double floor = at(f.fresh_load_ns, ReadFloor::kName).median();
      line("DLL load (" + ends + ", " + bytes + "), first call in a fresh process, median x the floor (fresh median)",
           at(f.fresh_load_ns, t).median() / floor, "<=", 2.0);
      line("DLL load (" + ends + ", " + bytes + "), slowest fresh process x the floor (fresh median)",
           at(f.fresh_load_ns, t).max() / floor, "(reported)", 0);
      line("DLL load (" + ends + "), in this process, median x the floor (median in this process)",
           at(f.load_ns, t).median() / at(f.load_ns, ReadFloor::kName).median(), "(reported)", 0);
      line("first call (" + ends + "), " + p + " / talvane (fresh medians)",
           at(f.fresh_call_ns, p).median() / at(f.fresh_call_ns, t).median(), ">=", 5);
      line("first call (" + ends + "), " + p + " / talvane (medians in this process)",
           at(f.call_ns, p).median() / at(f.call_ns, t).median(), ">=", 5);
    }
  }
}

template <class Row>
void RowsOfFirstCalls(Row& row, const SizeFigures& f, const char* variant, const std::string& contender,
                      const char* shown_as = nullptr) {
  const std::string as = shown_as != nullptr ? shown_as : contender;
  const auto spread = [&](const char* metric, const ByContender& figures) {
    const Spread& s = figures.at({variant, contender});
    row(f.entries, variant, as, std::string(metric), s.median());
    row(f.entries, variant, as, std::string(metric) + "_min", s.min());
    row(f.entries, variant, as, std::string(metric) + "_max", s.max());
  };
  spread("load_ns", f.load_ns);
  spread("first_call_ns", f.call_ns);
  spread("fresh_load_ns", f.fresh_load_ns);
  spread("fresh_first_call_ns", f.fresh_call_ns);
}

bool WriteCsv(const std::string& path, const std::vector<SizeFigures>& all) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  std::fprintf(out, "entries,variant,contender,metric,value\n");
  auto row = [out](std::uint64_t entries, const std::string& variant, const std::string& contender,
                   const std::string& metric, double value) {
    std::fprintf(out, "%llu,%s,%s,%s,%.6g\n", static_cast<unsigned long long>(entries), variant.c_str(),
                 contender.c_str(), metric.c_str(), value);
  };
  for (const SizeFigures& f : all) {
    for (const char* contender : {ProfileApi::kName, TalvaneContender::kName}) {
      for (const char* variant : kVariants) {
        row(f.entries, variant, contender, "file_bytes", static_cast<double>(f.file_bytes.at(variant)));
        row(f.entries, variant, contender, "entry_lines", static_cast<double>(f.entry_lines));
        RowsOfFirstCalls(row, f, variant, contender);
      }
      const bool profile = std::string(contender) == ProfileApi::kName;
      row(f.entries, "lf", contender, "calls_per_pass",
          static_cast<double>(profile ? f.profile_calls : f.talvane_calls));
      for (const QueryKind kind : kKinds) {
        row(f.entries, "lf", contender, std::string("lookup_ns_") + QueryKindName(kind),
            f.lookup_ns.at({kind, contender}));
      }
    }
    for (const QueryKind kind : kKinds) {
      row(f.entries, "lf", kIdealName, std::string("lookup_ns_") + QueryKindName(kind),
          f.lookup_ns.at({kind, kIdealName}));
    }
    for (const char* variant : kVariants) {
      row(f.entries, variant, "floor", "file_bytes", static_cast<double>(f.file_bytes.at(variant)));
      RowsOfFirstCalls(row, f, variant, ReadFloor::kName, "floor");
    }
  }
  return std::fclose(out) == 0;
}

int Run(const Options& o) {
  const std::string system = SystemName();
  std::fprintf(stderr, "profile API: %s's GetPrivateProfileStringA\n", system.c_str());
  if (!PinnedToOneCore()) {
    std::fprintf(stderr, "note: not pinned to one core (run under taskset -c 1 for steadier figures)\n");
  }
  const std::string dir = o.dir;
  const CacheFinding cache = CheckProfileCache(FullPath(dir + "/talvane-profile-bench-probe.txt"));
  std::fprintf(stderr, "cache check: %s\n", DescribeCacheFinding(cache));
  if (cache == CacheFinding::kFlushIgnored || cache == CacheFinding::kFileTrouble) return 1;

  std::vector<SizeFigures> all;
  bool ok = true;
  for (const std::uint64_t entries : o.sizes) {
    SizeFigures f;
    f.entries = entries;
    std::map<std::string, std::string> paths;
    GeneratedFile manifest;
    for (const char* variant : kVariants) {
      const bool crlf = std::string(variant) == "crlf";
      paths[variant] = FullPath(dir + "/talvane-profile-bench-" + CountText(entries) + "-" + variant + ".txt");
      GeneratedFile written;
      if (!GenerateResourceFile(paths[variant], GeneratorOptions{entries, o.seed, crlf}, &written) ||
          !SetWrittenLongAgo(paths[variant])) {
        std::fprintf(stderr, "cannot write %s\n", paths[variant].c_str());
        return 1;
      }
      f.file_bytes[variant] = written.bytes;
      if (!crlf) manifest = std::move(written);
    }
    f.entry_lines = manifest.entry_lines;
    std::set<std::string> reopened;
    if (!ReadReopenedSections(paths["lf"], &reopened)) {
      std::fprintf(stderr, "cannot read %s\n", paths["lf"].c_str());
      return 1;
    }
    std::fprintf(stderr, "%s entries: %.1f MB, %zu sections\n", CountText(entries).c_str(),
                 static_cast<double>(manifest.bytes) / 1e6, manifest.sections.size());

    ProfileQuerySet first;
    MakeOnceOpenedQueries(manifest, reopened, QueryKind::kHit, 1, o.seed * 1000 + 99, &first);
    if (first.queries().empty()) {
      std::fprintf(stderr, "%s entries: every section is opened twice, nothing to ask both alike\n",
                   CountText(entries).c_str());
      return 1;
    }
    ok = MeasureFirstCalls(o, paths, first.queries().front(), &f) && ok;
    ok = MeasureLookups(o, paths["lf"], manifest, reopened, &f) && ok;
    if (!o.keep) {
      for (const auto& [variant, path] : paths) DeleteFileA(path.c_str());
    }
    all.push_back(std::move(f));
  }

  std::printf("\n%s, under %s; median of %d repetitions and of %d fresh processes, contenders taken in turn\n",
              ProfileApi::kName, system.c_str(), o.reps, o.fresh);
  PrintTables(o, all);
  PrintTargets(all);
  if (!o.csv.empty() && !WriteCsv(o.csv, all)) {
    std::fprintf(stderr, "cannot write %s\n", o.csv.c_str());
    return 1;
  }
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace talvane_bench

int main(int argc, char** argv) {
  // Plain LF on the way out, as the Linux benchmark prints, whatever the
  // C runtime would make of it.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  talvane_bench::Options options;
  if (!talvane_bench::ParseOptions(argc, argv, &options)) {
    std::fprintf(stderr,
                 "usage: %s [--quick] [--sizes=1k,100k,1M] [--reps=N] [--fresh=N] [--queries=N] [--profile-calls=N]\n"
                 "          [--dir=PATH] [--csv=PATH] [--seed=N] [--keep]\n",
                 argv[0]);
    return 2;
  }
  if (!options.child_contender.empty()) {
    return talvane_bench::RunChildFirstCall(options.child_contender, options.child_file, options.child_section,
                                            options.child_id);
  }
  return talvane_bench::Run(options);
}
