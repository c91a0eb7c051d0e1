// `talvane check` and `get` on a section whose ids come far apart and
// rising, then one between them: the load makes the section's id set at
// that moment from all the ids so far, at the sizes (16, 32, 64, ... ids)
// where a set that grew only once full would be full, and its probe would
// never end. The check must finish, with exactly these results.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cli/tool.h"
#include "platform/file_layer.h"
#include "report/output.h"
#include "talvane_test_support.h"
#include "tool/run_tool.h"

namespace {

using talvane_test::TempFolder;

using talvane_test::RunTalvane;
using talvane_test::ToolResult;

class ScatteredIds : public testing::TestWithParam<std::uint32_t> {};

TEST_P(ScatteredIds, CheckAndGetFinishWithExactResults) {
  const std::uint32_t count = GetParam();
  const std::uint32_t step = UINT32_MAX / count;
  const std::uint32_t between = 7 + step / 2;
  std::string file = "[Ids]\n";
  for (std::uint32_t i = 0; i < count; ++i) file += std::to_string(7 + step * i) + "=t" + std::to_string(i) + "\n";
  file += std::to_string(between) + "=between\n";
  const TempFolder folder;
  const std::string clean = folder.Write("clean.txt", file);
  const std::string twice = folder.Write("twice.txt", file + std::to_string(between) + "=again\n");
  const std::string entries = std::to_string(count + 1) + " entries in 1 section\n";

  ToolResult run = RunTalvane({"check", clean});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, clean + ": 0 warnings, 0 notes; " + entries);
  EXPECT_EQ(run.err, "");

  const std::string winner = std::to_string(count + 2);
  const std::string dropped = std::to_string(count + 3);
  run = RunTalvane({"check", twice});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, twice + ":" + dropped + ":1: warning: duplicate entry [Ids] " + std::to_string(between) +
                         " is dropped; the entry on line " + winner + " wins\n" + twice + ": 1 warning, 0 notes; " +
                         entries);

  std::string last_text = "t";
  last_text += std::to_string(count - 1);
  for (const auto& [id, text] : std::vector<std::pair<std::uint32_t, std::string>>{
           {between, "between"}, {7, "t0"}, {7 + step * (count - 1), last_text}}) {
    run = RunTalvane({"get", twice, "ids", std::to_string(id)});
    EXPECT_EQ(run.status, 0) << id;
    EXPECT_EQ(run.out, text + "\n") << id;
  }
  run = RunTalvane({"get", twice, "ids", std::to_string(between + 1)});
  EXPECT_EQ(run.status, 1);
}

INSTANTIATE_TEST_SUITE_P(ThenOneBetween, ScatteredIds, testing::Values(16u, 32u, 64u, 128u, 256u, 1024u));

// Ids close enough for a bitmap: once one falls between, the section's set
// is made, and ids that come later below its lowest word or past its last
// must widen it, below and above, without losing an id already in it. Each
// id is then given again, so that every one must be found in the set.
TEST(IdSetOfTheTool, GrowsBelowAndAboveAndKeepsEveryId) {
  const std::vector<std::uint32_t> ids = {5000, 4000, 4500, 3000, 6000, 100, 9000, 64, 4001, 20000, 1};
  std::string file = "[Ids]\n";
  for (const std::uint32_t id : ids) file += std::to_string(id) + "=first" + std::to_string(id) + "\n";
  for (const std::uint32_t id : ids) file += std::to_string(id) + "=again\n";
  const TempFolder folder;
  const std::string path = folder.Write("ids.txt", file);

  const ToolResult run = RunTalvane({"check", "--quiet", path});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, path + ": " + std::to_string(ids.size()) + " warnings, 0 notes; " + std::to_string(ids.size()) +
                         " entries in 1 section\n");
  for (const std::uint32_t id : ids) {
    const ToolResult got = RunTalvane({"get", path, "Ids", std::to_string(id)});
    EXPECT_EQ(got.out, "first" + std::to_string(id) + "\n") << id;
  }
}

}  // namespace
