// Every figure of one benchmark run, by file and contender.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "colliding_lookups.h"
#include "fresh_load.h"
#include "harness.h"
#include "queries.h"

namespace talvane_bench {

// The figures of one contender on one file.
struct Figures {
  std::uint64_t file_bytes = 0;
  std::uint64_t entry_lines = 0;
  std::vector<FreshLoad> loads;           // one per fresh process, in the order run
  std::map<QueryKind, double> lookup_ns;  // per call

  double median_load_ns() const { return Median(Each(&FreshLoad::load_ns)); }
  double slowest_load_ns() const { return Largest(Each(&FreshLoad::load_ns)); }
  double fastest_load_ns() const { return Least(Each(&FreshLoad::load_ns)); }
  double bytes_per_entry() const {
    return entry_lines == 0 ? 0 : static_cast<double>(file_bytes) / static_cast<double>(entry_lines);
  }
  // Memory: the worst of the fresh processes.
  double held() const { return Largest(Each(&FreshLoad::held)); }
  double peak() const { return Largest(Each(&FreshLoad::peak)); }
  double heap_after() const { return Largest(Each(&FreshLoad::heap_after)); }
  double anon_held() const { return Largest(Each(&FreshLoad::anon_held)); }
  double file() const { return static_cast<double>(file_bytes); }

 private:
  template <class Member>
  std::vector<double> Each(Member member) const {
    std::vector<double> values;
    for (const FreshLoad& load : loads) {
      if constexpr (std::is_member_function_pointer_v<Member>) {
        values.push_back((load.*member)());
      } else {
        values.push_back(load.*member);
      }
    }
    return values;
  }
  static double Least(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
  }
  static double Largest(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
  }
};

// Files are told apart by their entry count and variant: "lf", "crlf", a
// generator shape ("wide-gaps") or a hostile shape ("one-entry").
using Key = std::tuple<std::uint64_t, std::string, std::string>;  // entries, variant, contender

class Results {
 public:
  Figures& at(std::uint64_t entries, const std::string& variant, const std::string& contender) {
    const Key key{entries, variant, contender};
    if (!figures_.count(key)) order_.push_back(key);
    return figures_[key];
  }
  const Figures* find(std::uint64_t entries, const std::string& variant, const std::string& contender) const {
    const auto it = figures_.find(Key{entries, variant, contender});
    return it == figures_.end() || it->second.loads.empty() ? nullptr : &it->second;
  }
  const Figures& get(const Key& key) const { return figures_.at(key); }
  const std::vector<Key>& order() const { return order_; }
  CollidingLookups& colliding() { return colliding_; }
  const CollidingLookups& colliding() const { return colliding_; }

 private:
  CollidingLookups colliding_;
  std::map<Key, Figures> figures_;
  std::vector<Key> order_;
};

}  // namespace talvane_bench
