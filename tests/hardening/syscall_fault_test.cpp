// The POSIX file layer under awkward system calls. Reads that deliver a few
// bytes at a time and calls interrupted by signals are ordinary on POSIX:
// a load must come out exactly as without them. A read that fails, or that
// finds the end early, must fail the load with the file closed and nothing
// kept, whichever read it is.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

#include <cstdint>
#include <string>
#include <vector>

#include "loader/loader.h"
#include "model_lookups.h"
#include "open_descriptors.h"
#include "platform/file_layer.h"
#include "syscall_faults.h"
#include "table/hash_key.h"
#include "talvane.h"
#include "talvane_test_support.h"

namespace talvane_test {
namespace {

using talvane_syscalls::Plan;
using talvane_syscalls::SyscallWindow;

const std::string kFile =
    "[Menu]\n1=Open\n2=Save\n3=Save as...\r\n[Messages]\r\n1=Welcome\r\n10=Are you sure?\n[menu]\n4=Quit\n";

class SyscallFaults : public testing::Test {
 protected:
  void SetUp() override {
    path_ = folder_.Write("resources.txt", kFile);
    lookups_ = LookupsCovering(kFile);
    const Handle handle = Load(path_);
    ASSERT_NE(handle, nullptr);
    undisturbed_ = LibraryAnswers(handle.get(), lookups_, CapacityFor(kFile));
  }

  std::vector<Answer> AnswersOf(TalvaneHandle handle) const {
    return LibraryAnswers(handle, lookups_, CapacityFor(kFile));
  }

  const TempFolder folder_;
  std::string path_;
  std::vector<Lookup> lookups_;
  std::vector<Answer> undisturbed_;
};

TEST_F(SyscallFaults, ShortAndInterruptedReadsLoadTheSame) {
  struct Case {
    const char* name;
    Plan plan;
  };
  const std::vector<Case> cases = {
      {"one byte a read", Plan{1, false, 0, 0}},
      {"seven bytes a read", Plan{7, false, 0, 0}},
      {"every call interrupted once", Plan{0, true, 0, 0}},
      {"three bytes a read, each interrupted once", Plan{3, true, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TalvaneHandle handle;
    {
      const SyscallWindow window(c.plan);
      handle = InitTalvane(path_.c_str());
    }
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(AnswersOf(handle), undisturbed_);
    ReleaseTalvane(handle);
  }
}

TEST_F(SyscallFaults, AFailedOrEarlyEndingReadFailsTheLoadWhicheverReadItIs) {
  const Plan few_bytes{5, false, 0, 0};  // a few bytes a read, so that there are many reads to strike
  std::uint32_t reads;
  {
    const SyscallWindow window(few_bytes);
    const Handle handle(InitTalvane(path_.c_str()));
    ASSERT_NE(handle, nullptr);
    reads = window.reads();  // the last one finds the end of the file
  }
  const int descriptors = OpenDescriptors();
  for (const bool error : {true, false}) {
    for (std::uint32_t at = 1; at <= reads; ++at) {
      SCOPED_TRACE(std::string(error ? "read error" : "end of file") + " at read " + std::to_string(at) + " of " +
                   std::to_string(reads));
      Plan plan = few_bytes;
      (error ? plan.fail_at : plan.end_at) = at;
      TalvaneHandle handle;
      {
        const SyscallWindow window(plan);
        handle = InitTalvane(path_.c_str());
        EXPECT_TRUE(window.struck());
      }
      EXPECT_EQ(OpenDescriptors(), descriptors) << "the file was left open";
      if (!error && at == reads) {  // the end where the file really ends
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(AnswersOf(handle), undisturbed_);
      } else {
        EXPECT_EQ(handle, nullptr);
      }
      ReleaseTalvane(handle);
    }
  }
}

// Every way the system may refuse to open a regular file fails the load,
// with the reason the tool's messages tell apart; a refusal the layer does
// not know is an open error. (Most of these a test cannot bring about for
// real: root reads any file, and a file too large for the call's offsets
// needs a 32-bit system.)
TEST_F(SyscallFaults, EachRefusalToOpenFailsTheLoadWithItsReason) {
  using talvane::LoadStatus;
  const struct {
    int error;
    LoadStatus status;
  } refusals[] = {
      {ENOENT, LoadStatus::kNotFound},    {ENOTDIR, LoadStatus::kNotFound},     {EACCES, LoadStatus::kNoPermission},
      {EPERM, LoadStatus::kNoPermission}, {ENXIO, LoadStatus::kNotRegularFile}, {ENODEV, LoadStatus::kNotRegularFile},
      {EFBIG, LoadStatus::kTooLarge},     {EOVERFLOW, LoadStatus::kTooLarge},   {ENOMEM, LoadStatus::kOutOfMemory},
      {EMFILE, LoadStatus::kOpenError},   {ENFILE, LoadStatus::kOpenError},     {ELOOP, LoadStatus::kOpenError},
  };
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.error);
    Plan plan;
    plan.open_errno = refusal.error;
    const SyscallWindow window(plan);
    std::unique_ptr<talvane::StringTable> table;
    EXPECT_EQ(talvane::LoadStringTable(path_.c_str(), talvane::SystemFileLayer(), &table), refusal.status);
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(Load(path_), nullptr);
  }
}

// Without the system's random source, every table still draws a key of its
// own, from the moment and the process, and loads as ever.
TEST_F(SyscallFaults, WithoutARandomSourceEveryTableStillDrawsAKeyOfItsOwn) {
  Plan plan;
  plan.no_random = true;
  const SyscallWindow window(plan);
  const talvane::HashKey a = talvane::NewHashKey();
  const talvane::HashKey b = talvane::NewHashKey();
  EXPECT_FALSE(a.k0 == b.k0 && a.k1 == b.k1);
  EXPECT_NE(a.k0, a.k1);
  const Handle handle = Load(path_);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(AnswersOf(handle.get()), undisturbed_);
}

}  // namespace
}  // namespace talvane_test
