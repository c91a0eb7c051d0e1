// talvane_bench's command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace talvane_bench {

struct Options {
  std::vector<std::uint64_t> sizes = {1000, 100000, 1000000, 10000000};
  int reps = 5;   // lookup passes
  int fresh = 7;  // fresh processes per file and contender
  std::size_t queries = 1u << 18;
  std::uint64_t peers_max = 1000000;
  std::uint64_t shape_entries = 1000000;   // the generator's other id shapes, and the ordinary file they meet
  std::uint64_t shape_bytes = 40000000;    // most hostile shapes
  std::uint64_t collide_bytes = 1000000;   // colliding names: quadratic today, so kept small
  std::uint64_t headers_bytes = 11000000;  // a million headers
  std::uint64_t tiny_bytes = 18000000;     // two million sections of "[abc]" and "="
  std::uint64_t huge_bytes = 100000000;    // the single long line, the long name
  bool hostile = true;
  bool thp_disable = false;  // prctl(PR_SET_THP_DISABLE) for every load
  std::uint64_t seed = 1;
  std::string dir;
  std::string csv;
  bool keep = false;

  // A child that times one load (see fresh_load.h).
  std::string child_contender;
  std::string child_file;
  // --write-shape: only write one file of a shape and stop.
  std::string write_shape;
  std::string out;
};

// False on an unknown option or a bad value.
bool ParseOptions(int argc, char** argv, Options* o);
void PrintUsage(const char* program);

// The size the run gives a hostile shape's file.
std::uint64_t HostileBytes(const Options& o, const std::string& shape);

}  // namespace talvane_bench
