// Every reason a load can fail reaches the user the same way, whichever
// command loaded: "talvane: cannot load 'FILE': REASON" on stderr, nothing
// on stdout, exit status 2. The file layer fails on demand here, so that
// reasons this machine cannot produce (a sharing violation, a read error,
// memory running out) are covered as well as those the golden cases make
// with real files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/tool.h"
#include "platform/file_layer.h"
#include "report/load_status_text.h"
#include "report/output.h"

namespace {

using talvane::LoadStatus;

// Fails Open, Size or ReadAll with one status.
class FailingFiles final : public talvane::FileLayer {
 public:
  enum class Step { kOpen, kSize, kRead };
  FailingFiles(Step step, LoadStatus status) : step_(step), status_(status) {}

  LoadStatus Open(const char*, Handle* file) noexcept override {
    *file = 3;
    return step_ == Step::kOpen ? status_ : LoadStatus::kOk;
  }
  LoadStatus Size(Handle, std::uint64_t* size) noexcept override {
    *size = 16;
    return step_ == Step::kSize ? status_ : LoadStatus::kOk;
  }
  LoadStatus ReadAll(Handle, char*, std::size_t) noexcept override { return status_; }
  void Close(Handle) noexcept override {}

 private:
  Step step_;
  LoadStatus status_;
};

TEST(LoadFailures, NameTheFileAndTheReasonInEveryCommand) {
  const std::vector<LoadStatus> statuses{
      LoadStatus::kNotFound, LoadStatus::kNoPermission, LoadStatus::kNotRegularFile, LoadStatus::kSharingViolation,
      LoadStatus::kTooLarge, LoadStatus::kOutOfMemory,  LoadStatus::kReadError,      LoadStatus::kOpenError};
  const std::vector<std::vector<std::string>> commands{{"get", "app.txt", "Menu", "1"},
                                                       {"dump", "app.txt", "--format", "json"},
                                                       {"check", "app.txt"},
                                                       {"compare", "app.txt", "de.txt"}};
  for (const auto step : {FailingFiles::Step::kOpen, FailingFiles::Step::kSize, FailingFiles::Step::kRead}) {
    for (const LoadStatus status : statuses) {
      for (const auto& command : commands) {
        FailingFiles files(step, status);
        talvane_cli::StringOutput out;
        talvane_cli::StringOutput err;
        SCOPED_TRACE(command[0] + ": " + talvane_cli::DescribeLoadStatus(status));
        EXPECT_EQ(talvane_cli::RunTool(command, out, err, files), 2);
        EXPECT_EQ(out.text(), "");
        EXPECT_EQ(err.text(),
                  std::string("talvane: cannot load 'app.txt': ") + talvane_cli::DescribeLoadStatus(status) + "\n");
      }
    }
  }
}

}  // namespace
