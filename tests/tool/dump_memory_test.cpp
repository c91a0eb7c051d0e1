// `dump --format json` when memory runs out part way: every allocation of
// the command fails in turn (allocation_faults.h), and whatever the dump
// printed by then is empty or a whole JSON array, closed, with each entry
// whole; a dump that copes prints all of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "allocation_faults.h"
#include "cli/tool.h"
#include "platform/file_layer.h"
#include "report/output.h"
#include "talvane_test_support.h"

namespace {

using talvane_faults::AllocationWindow;

// Output into a buffer taken before the window opens, so that writing asks
// for no memory, as the program's buffered standard output does not.
class ReservedOutput final : public talvane_cli::Output {
 public:
  ReservedOutput() { text_.reserve(1 << 20); }
  void Write(std::string_view bytes) override {
    if (text_.size() + bytes.size() > text_.capacity()) std::abort();  // the test's own limit
    text_.append(bytes);
  }
  bool Flush() override { return true; }
  const std::string& text() const noexcept { return text_; }

 private:
  std::string text_;
};

// Whether `json` is a dump's array: "[]", or "[", entries one a line with a
// comma after all but the last, and "]".
bool IsWholeArray(const std::string& json) {
  if (json == "[]\n") return true;
  if (!json.starts_with("[\n") || !json.ends_with("\n]\n")) return false;
  std::string_view rest(json);
  rest = rest.substr(2, rest.size() - 5);
  while (true) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    const bool last = end == std::string_view::npos;
    if (!line.starts_with("  {\"line\": ") || !line.ends_with(last ? "}" : "},")) return false;
    if (last) return true;
    rest.remove_prefix(end + 1);
  }
}

TEST(DumpJson, IsWholeOrEmptyWhenMemoryRunsOut) {
  talvane_test::TempFolder folder;
  std::string file = "[Menu]\n";
  for (int i = 1; i <= 300; ++i) file += std::to_string(i) + "=Text " + std::to_string(i) + "\n";
  file += "[Help]\n1=Contents\n";
  const std::string path = folder.Write("big.txt", file);
  const std::vector<std::string> args{"dump", path, "--format", "json"};

  std::string undisturbed;
  std::uint64_t calls = 0;
  {
    ReservedOutput out;
    ReservedOutput err;
    AllocationWindow window;
    ASSERT_EQ(talvane_cli::RunTool(args, out, err, talvane::SystemFileLayer()), 0);
    calls = window.Close().calls;
    undisturbed = out.text();
  }
  ASSERT_TRUE(IsWholeArray(undisturbed));

  std::uint64_t cut_short = 0;
  for (std::uint64_t fail_at = 1; fail_at <= calls; ++fail_at) {
    ReservedOutput out;
    ReservedOutput err;
    int status;
    {
      AllocationWindow window(fail_at);
      status = talvane_cli::RunTool(args, out, err, talvane::SystemFileLayer());
    }
    SCOPED_TRACE("allocation " + std::to_string(fail_at) + " of " + std::to_string(calls) + " failed");
    if (status == 0) {
      EXPECT_EQ(out.text(), undisturbed);
      continue;
    }
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.text().find("out of memory"), std::string::npos) << err.text();
    EXPECT_TRUE(out.text().empty() || IsWholeArray(out.text())) << out.text();
    if (!out.text().empty() && out.text() != undisturbed) ++cut_short;
  }
  // The file is large enough that some failures strike after entries are out.
  EXPECT_GT(cut_short, 0u);
}

}  // namespace
