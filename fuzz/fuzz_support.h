// What the fuzz targets share: the input written as a resource file, the
// lookups an input leads to, and a finding's way out.
//
// The lookups come from the input's own lines, so that the fuzzer reaches
// the sections and ids it writes: each line, and the name between its
// brackets, is a section argument (also upper-cased and padded with
// spaces), the number before its "=" is an id, and its bytes choose the
// capacity, from 0 to more than any text can need, and whether a default
// text is given.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace talvane_fuzz {

// A finding: the message, then abort(), which libFuzzer and the replay
// both report as a crash on this input.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "talvane fuzz finding: %s\n", what);
  std::abort();
}

inline void Require(bool holds, const char* what) {
  if (!holds) Fail(what);
}

// The input as a file, at one path per process, rewritten for each input:
// in TMPDIR if set, else in /dev/shm where there is one (memory, and no
// file system that writes back a truncated file on close), else in /tmp.
class InputFile {
 public:
  InputFile() {
    const char* folder = std::getenv("TMPDIR");
    if (folder == nullptr || *folder == '\0') folder = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    path_ = std::string(folder) + "/talvane-fuzz-" + std::to_string(::getpid()) + ".txt";
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() { std::remove(path_.c_str()); }

  const std::string& Write(std::string_view bytes) {
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    Require(file != nullptr, "cannot write the input file");
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    Require(std::fclose(file) == 0 && written, "cannot write the input file");
    return path_;
  }

 private:
  std::string path_;
};

struct Lookup {
  std::string section;
  std::uint32_t id = 0;
  std::uint32_t capacity = 0;
  bool with_default = false;
};

inline constexpr char kDefault[] = "default text";
inline constexpr std::size_t kMaxLines = 24;

// Room for any text of `input` and for the default: no text is longer than
// the longest line (lines end at CR, LF and NUL, as the format's do).
inline std::uint32_t RoomFor(std::string_view input) {
  std::size_t longest = 0;
  for (std::size_t start = 0; start <= input.size();) {
    std::size_t end = input.find_first_of(std::string_view("\r\n\0", 3), start);
    if (end == std::string_view::npos) end = input.size();
    if (end - start > longest) longest = end - start;
    start = end + 1;
  }
  return static_cast<std::uint32_t>(longest + sizeof kDefault);
}

// A capacity that cuts, fits or exceeds, up to `room`.
inline std::uint32_t CapacityFrom(unsigned char choice, std::uint32_t room) {
  switch (choice % 6) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 3: return 1u + choice / 6u;
    case 4: return room / 2u + 1u;
    default: return room;
  }
}

// The id before a line's first "=", read loosely (a sign, then digits);
// the lookups only need to hit the ids the input writes most of the time.
inline std::uint32_t LooseId(std::string_view line) {
  std::size_t at = line.find_first_not_of(" \t\v\f");
  if (at == std::string_view::npos) return 0;
  const bool minus = line[at] == '-';
  if (line[at] == '-' || line[at] == '+') ++at;
  std::uint32_t id = 0;
  for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at)
    id = id * 10u + static_cast<std::uint32_t>(line[at] - '0');
  return minus ? 0u - id : id;
}

inline std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

inline std::vector<Lookup> LookupsFrom(std::string_view input) {
  const std::uint32_t room = RoomFor(input);
  std::vector<Lookup> lookups;
  std::string current_section;
  std::size_t start = 0;
  for (std::size_t lines = 0; start < input.size() && lines < kMaxLines; ++lines) {
    std::size_t end = input.find_first_of(std::string_view("\r\n\0", 3), start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view line = input.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;

    const auto choice = static_cast<unsigned char>(line.back());
    const bool with_default = (line.size() & 1) != 0;
    const std::size_t open = line.find('[');
    const std::size_t close = line.rfind(']');
    if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
      current_section = std::string(line.substr(open + 1, close - open - 1));
    }
    const std::uint32_t id = LooseId(line.substr(0, line.find('=')));
    const std::uint32_t capacity = CapacityFrom(choice, room);
    lookups.push_back(Lookup{current_section, id, capacity, with_default});
    lookups.push_back(Lookup{UpperCase(current_section), id,
                             CapacityFrom(static_cast<unsigned char>(choice / 6u), room), !with_default});
    lookups.push_back(Lookup{"  " + current_section + " ", id + 1u, capacity, with_default});
    lookups.push_back(Lookup{std::string(line), id, capacity, !with_default});
  }
  lookups.push_back(Lookup{"", 0, 8, true});
  return lookups;
}

// A caller's buffer: `capacity` bytes and a guard behind them, all holding
// the sentinel before the call.
inline constexpr char kSentinel = static_cast<char>(0xA5);
inline constexpr std::size_t kGuard = 16;

inline std::string SentinelBuffer(std::uint32_t capacity) { return std::string(capacity + kGuard, kSentinel); }

inline std::string_view InputOf(const std::uint8_t* data, std::size_t size) {
  return size == 0 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(data), size);
}

}  // namespace talvane_fuzz
