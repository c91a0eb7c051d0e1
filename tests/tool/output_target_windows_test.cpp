// Where `-o` writes on Windows: a device such as NUL is written in place
// (a rename over it is refused, or worse); a file on disk is replaced
// whole, with nothing left beside it.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "talvane_test_support.h"
#include "tool/run_tool.h"

namespace {

using talvane_test::RunTalvane;
using talvane_test::TempFolder;

TEST(OutputTarget, TheNullDeviceIsWrittenInPlace) {
  TempFolder folder;
  const std::string base = folder.Write("base.txt", "[Menu]\n1=Open\n");
  for (const std::string name : {"NUL", "nul", "\\\\.\\NUL"}) {
    const auto result = RunTalvane({"export", base, "-o", name});
    EXPECT_EQ(result.status, 0) << name << ": " << result.err;
    EXPECT_EQ(result.err, "") << name;
  }
  const auto replaced = RunTalvane({"export", base, "-o", folder.PathOf("out.po")});
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  std::size_t names = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++names;
  EXPECT_EQ(names, 2u) << "a temporary file was left beside out.po";
}

}  // namespace
