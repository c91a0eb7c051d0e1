// Table-driven checks of what a resource file serves. A case is a file and
// the lookups it must answer; every case runs twice, against the library and
// against the model in model/, so the model that the randomized comparison
// trusts is held to the same hand-written answers as the library.
//
// A behaviour's file lists its cases and instantiates them:
//   INSTANTIATE_TEST_SUITE_P(HeaderLines, FileCases, testing::ValuesIn(kCases), FileCaseName);
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace talvane_test {

struct Probe {
  std::string section;  // the lookup's argument, as the host passes it
  std::uint32_t id = 0;
  std::optional<std::string> text;  // the text found, or nullopt for no entry
};

struct FileCase {
  std::string name;  // letters and digits: it ends the test's name
  std::string file;  // the file's bytes
  std::vector<Probe> probes;
};

// Keeps gtest from printing whole files (some are 100 kB) in test names and messages.
inline void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

inline std::string FileCaseName(const testing::TestParamInfo<FileCase>& info) { return info.param.name; }

class FileCases : public testing::TestWithParam<FileCase> {};

}  // namespace talvane_test
