// Fuzz target: any bytes as a resource file, and the lookups they lead to.
//
// Nothing is known of the right answers here (the differential target
// checks those); what must hold for every file and every lookup is the
// contract of the C interface:
//   - the load gives a handle (every regular file under 4 GiB loads);
//   - a lookup returns 0 or 1 and writes only what the copy rule says: at
//     most capacity bytes, ending in the one NUL, nothing after it, nothing
//     at all at capacity 0 or for a miss without a default;
//   - a miss writes the default, cut to the capacity;
//   - a found text is a run of the file's bytes without CR, LF or NUL, and a
//     cut copy is the start of the whole one;
//   - a second load of the same file answers alike;
//   - null arguments are turned away without a write.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "talvane.h"

namespace {

using talvane_fuzz::Lookup;
using talvane_fuzz::Require;

constexpr std::size_t kMaxSearchCost = std::size_t{1} << 26;

struct Result {
  std::int32_t found;
  std::string buffer;  // the capacity and the guard after it
};

Result Run(TalvaneHandle handle, const Lookup& lookup, std::uint32_t capacity) {
  Result result{0, talvane_fuzz::SentinelBuffer(capacity)};
  result.found = GetResourceString(handle, lookup.section.c_str(), lookup.id, result.buffer.data(), capacity,
                                   lookup.with_default ? talvane_fuzz::kDefault : nullptr);
  return result;
}

// What a call wrote: whether it wrote at all, and the bytes before the
// terminator.
struct Written {
  bool wrote = false;
  std::string text;
};

Written CheckCopyRule(const Result& result, std::uint32_t capacity) {
  const std::string& buffer = result.buffer;
  Require(result.found == 0 || result.found == 1, "the result is neither 0 nor 1");
  const std::size_t terminator = buffer.find('\0');
  if (terminator == std::string::npos) {
    Require(buffer.find_first_not_of(talvane_fuzz::kSentinel) == std::string::npos,
            "bytes written without a terminator");
    return Written{};
  }
  Require(capacity > 0, "a write at capacity 0");
  Require(terminator < capacity, "the terminator lies beyond the capacity");
  Require(buffer.find_first_not_of(talvane_fuzz::kSentinel, terminator + 1) == std::string::npos,
          "a byte after the terminator was touched");
  return Written{true, buffer.substr(0, terminator)};
}

void CheckLookup(std::string_view file, TalvaneHandle handle, TalvaneHandle again, const Lookup& lookup,
                 std::uint32_t whole_capacity) {
  const Result cut = Run(handle, lookup, lookup.capacity);
  const Written written = CheckCopyRule(cut, lookup.capacity);
  const Result whole = Run(handle, lookup, whole_capacity);
  const Written whole_written = CheckCopyRule(whole, whole_capacity);
  Require(whole.found == cut.found, "the capacity changed whether the entry was found");
  Require(whole_written.wrote == (whole.found == 1 || lookup.with_default),
          "a lookup with room wrote other than its text or its default");

  if (lookup.capacity == 0) Require(!written.wrote, "a write at capacity 0");
  if (cut.found == 1) {
    const std::string& text = whole_written.text;
    // A plain search costs up to the product of the two lengths: beyond
    // this, a long input would time out on the check rather than the library.
    if (file.size() * text.size() <= kMaxSearchCost) {
      Require(file.find(text) != std::string_view::npos, "a found text that is not in the file");
    }
    Require(text.find_first_of("\r\n") == std::string::npos, "a found text holds a line end");
    if (lookup.capacity > 0) {
      Require(written.wrote && written.text == text.substr(0, lookup.capacity - 1),
              "a cut copy is not the text's start");
    }
  } else if (lookup.with_default) {
    const std::string_view fallback(talvane_fuzz::kDefault);
    Require(whole_written.text == fallback, "a miss did not write the default");
    if (lookup.capacity > 0) {
      Require(written.wrote && written.text == fallback.substr(0, lookup.capacity - 1), "a cut default is wrong");
    }
  } else {
    Require(!written.wrote, "a miss without a default wrote to the buffer");
  }

  const Result other = Run(again, lookup, whole_capacity);
  Require(other.found == whole.found && other.buffer == whole.buffer, "two loads of one file answer differently");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static talvane_fuzz::InputFile input_file;
  const std::string_view file = talvane_fuzz::InputOf(data, size);
  const std::string& path = input_file.Write(file);

  const TalvaneHandle handle = InitTalvane(path.c_str());
  const TalvaneHandle again = InitTalvane(path.c_str());
  Require(handle != nullptr && again != nullptr, "a regular file did not load");
  const std::uint32_t room = talvane_fuzz::RoomFor(file);
  for (const Lookup& lookup : talvane_fuzz::LookupsFrom(file)) CheckLookup(file, handle, again, lookup, room);

  char untouched[4] = {'a', 'b', 'c', 'd'};
  Require(GetResourceString(nullptr, "", 0, untouched, sizeof untouched, "x") == 0, "a null handle found an entry");
  Require(GetResourceString(handle, nullptr, 0, untouched, sizeof untouched, "x") == 0,
          "a null section found an entry");
  Require(std::memcmp(untouched, "abcd", 4) == 0, "a turned-away call wrote to the buffer");
  ReleaseTalvane(again);
  ReleaseTalvane(handle);
  return 0;
}
