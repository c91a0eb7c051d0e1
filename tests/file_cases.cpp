// The two runs of every FileCase: the library, through the C interface, and
// the model.
#include "file_cases.h"

#include <string>

#include "talvane_model.h"
#include "talvane_test_support.h"

namespace talvane_test {
namespace {

// Copied on a miss, so that a miss shows in the buffer too.
constexpr char kMissDefault[] = "<no entry>";

// Room for the expected text, its terminator and three spare bytes inside
// the capacity, then four bytes beyond it: every one of them must keep the
// sentinel.
struct ProbeBuffer {
  explicit ProbeBuffer(const std::string& expected)
      : capacity(static_cast<std::uint32_t>(expected.size() + 1 + 3)), buffer(capacity + 4u) {}
  std::uint32_t capacity;
  SentinelBuffer buffer;
};

std::string Expected(const Probe& probe) { return probe.text ? *probe.text : std::string(kMissDefault); }

std::string Describe(const Probe& probe) {
  return "section \"" + Escaped(probe.section) + "\" id " + std::to_string(probe.id);
}

}  // namespace

TEST_P(FileCases, Library) {
  const FileCase& c = GetParam();
  const TempFolder folder;
  const Handle handle = folder.LoadText(c.file);
  ASSERT_NE(handle, nullptr);
  for (const Probe& probe : c.probes) {
    SCOPED_TRACE(Describe(probe));
    const std::string expected = Expected(probe);
    ProbeBuffer at(expected);
    EXPECT_EQ(
        GetResourceString(handle.get(), probe.section.c_str(), probe.id, at.buffer.data(), at.capacity, kMissDefault),
        probe.text ? 1 : 0);
    EXPECT_TRUE(HoldsExactly(at.buffer, Terminated(expected)));
  }
}

TEST_P(FileCases, Model) {
  const FileCase& c = GetParam();
  const talvane_model::Table table = talvane_model::Load(c.file);
  for (const Probe& probe : c.probes) {
    SCOPED_TRACE(Describe(probe));
    const std::string expected = Expected(probe);
    ProbeBuffer at(expected);
    EXPECT_EQ(talvane_model::GetResourceString(&table, probe.section.c_str(), probe.id, at.buffer.data(), at.capacity,
                                               kMissDefault),
              probe.text ? 1 : 0);
    EXPECT_TRUE(HoldsExactly(at.buffer, Terminated(expected)));
  }
}

}  // namespace talvane_test
