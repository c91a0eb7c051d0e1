/*
 * Writes one generated resource file whose layout strains a loader in a chosen way.
 * WriteHostileFile opens the path and WriteShape runs the loop for the shape, writing through a
 * ShapeWriter that feeds a LineOutput and tallies lines in the caller's ShapeFile. The loops stop
 * on bytes produced, not on a count of records. The giant line of two shapes goes out in raw
 * pieces past the tallies.
 */
#include "hostile_shapes.h"

#include <cstdio>
#include <memory>

#include "colliding_names.h"
#include "line_output.h"

namespace talvane_bench {
namespace {

constexpr std::string_view kText = "text";
constexpr std::uint64_t kIdsPerSection = 1000000;

std::string Numbered(char prefix, std::uint64_t n) {
  char text[32];
  std::snprintf(text, sizeof text, "%c%07llu", prefix, static_cast<unsigned long long>(n));
  return text;
}

// The n-th of the names of 3 bytes (then of 4, past 7.5 million), from the
// 196 bytes that folding leaves apart and a name may hold: the printable
// ones but capitals and space, and every byte from 0x80 on. Every section
// of an "[abc]" "=" file is then exactly 8 bytes.
std::string TinyName(std::uint64_t n) {
  static const std::string kBytes = [] {
    std::string bytes;
    // An int counter, since a char could not pass 0xff and end the loop. The 223 values from '!'
    // on, less 26 capitals and 0x7f, leave 196.
    for (int c = '!'; c <= 0xff; ++c) {
      if ((c < 'A' || c > 'Z') && c != 0x7f) bytes += static_cast<char>(c);
    }
    return bytes;
  }();
  const std::uint64_t base = kBytes.size();
  const std::uint64_t three = base * base * base;
  const int length = n < three ? 3 : 4;
  if (n >= three) n -= three;
  std::string name;
  // Base 196, lowest digit first: 0 gives three '!', 196 gives '!', a double quote and '!'. Names
  // of 4 bytes restart at 0 from n = 7529536.
  for (int i = 0; i < length; ++i, n /= base) name += kBytes[n % base];
  return name;
}

class ShapeWriter {
 public:
  explicit ShapeWriter(LineOutput& out, ShapeFile& counts) : out_(out), counts_(counts) {}
  void Header(std::string_view name) {
    out_.Append("[");
    out_.Append(name);
    out_.Append("]");
    out_.EndLine();
    ++counts_.header_lines;
  }
  void Entry(std::uint64_t id, std::string_view text) {
    out_.Append(std::to_string(static_cast<std::uint32_t>(id)));
    out_.Append("=");
    out_.Append(text);
    out_.EndLine();
    ++counts_.entry_lines;
  }
  // The line "=": an entry of id 0 (no digits read as 0) and an empty text.
  void BareEntry() {
    out_.Append("=");
    out_.EndLine();
    ++counts_.entry_lines;
  }
  // `bytes` bytes of letters, with a capital now and then so that folding
  // has work to do, written in pieces.
  void Filler(std::uint64_t bytes) {
    // One 64 KiB piece is reused for any length and its last use is cut short, so exactly the
    // bytes asked for go out.
    std::string piece(1 << 16, 'x');
    for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<char>((i % 61 == 0 ? 'A' : 'a') + i % 26);
    for (; bytes > 0;) {
      const std::size_t n = bytes < piece.size() ? static_cast<std::size_t>(bytes) : piece.size();
      out_.Append(std::string_view(piece).substr(0, n));
      bytes -= n;
    }
  }
  // Tested between records, so a file may run over by part of its last one. The header test lets a
  // loop that writes its own headers run once even for a size of 0.
  bool Full(std::uint64_t bytes) const { return out_.bytes() >= bytes && counts_.header_lines > 0; }
  LineOutput& out() { return out_; }

 private:
  LineOutput& out_;
  ShapeFile& counts_;
};

void WriteShape(ShapeWriter& w, HostileShape shape, std::uint64_t bytes) {
  switch (shape) {
    case HostileShape::kCollidingNames: {
      CollidingNames names;
      while (!w.Full(bytes)) {
        w.Header(names.Next());
        w.Entry(1, kText);
      }
      return;
    }
    case HostileShape::kOneEntrySections:
      for (std::uint64_t n = 1; !w.Full(bytes); ++n) {
        w.Header(Numbered('s', n));
        w.BareEntry();
      }
      return;
    case HostileShape::kTinySections:
      for (std::uint64_t n = 0; !w.Full(bytes); ++n) {
        w.Header(TinyName(n));
        w.BareEntry();
      }
      return;
    case HostileShape::kHeadersOnly:
      for (std::uint64_t n = 1; !w.Full(bytes); ++n) w.Header(Numbered('h', n));
      return;
    case HostileShape::kStep1000:
    case HostileShape::kFallingIds:
      for (std::uint64_t i = 0; !w.Full(bytes); ++i) {
        // Record 1000000 opens p0000001 and ids start over, so stepped ids stop at 999999000 and
        // fit the 32 bits that Entry keeps.
        if (i % kIdsPerSection == 0) w.Header(Numbered('p', i / kIdsPerSection));
        const std::uint64_t in_section = i % kIdsPerSection;
        w.Entry(shape == HostileShape::kStep1000 ? in_section * 1000 : kIdsPerSection - 1 - in_section, kText);
      }
      return;
    case HostileShape::kOneId:
      w.Header("Repeated");
      while (!w.Full(bytes)) w.Entry(7, kText);
      return;
    case HostileShape::kLongLine: {
      w.Header("Long");
      // The header is 7 bytes, so for a size of 100 used is 10 and the filler 90: the file comes
      // out at exactly 100.
      const std::uint64_t used = w.out().bytes() + 3;  // "1=" and the line end
      w.out().Append("1=");
      w.Filler(bytes > used ? bytes - used : 1);
      w.out().EndLine();
      return;
    }
    case HostileShape::kLongName: {
      // The entry comes after the name, so its 7 bytes are taken off beforehand.
      const std::uint64_t used = 3 + 7;  // "[", "]\n", "1=text\n"
      w.out().Append("[");
      w.Filler(bytes > used ? bytes - used : 1);
      w.out().Append("]");
      w.out().EndLine();
      w.Entry(1, kText);
      return;
    }
  }
}

}  // namespace

const char* HostileShapeName(HostileShape shape) {
  switch (shape) {
    case HostileShape::kCollidingNames: return "colliding-names";
    case HostileShape::kOneEntrySections: return "one-entry";
    case HostileShape::kTinySections: return "tiny-sections";
    case HostileShape::kHeadersOnly: return "headers-only";
    case HostileShape::kStep1000: return "step-1000";
    case HostileShape::kFallingIds: return "falling-ids";
    case HostileShape::kOneId: return "one-id";
    case HostileShape::kLongLine: return "long-line";
    case HostileShape::kLongName: return "long-name";
  }
  return "?";
}

std::optional<HostileShape> HostileShapeNamed(std::string_view name) {
  for (const HostileShape shape : kHostileShapes) {
    if (name == HostileShapeName(shape)) return shape;
  }
  return std::nullopt;
}

bool WriteHostileFile(const std::string& path, HostileShape shape, std::uint64_t bytes, ShapeFile* written) {
  *written = ShapeFile{};
  // Declared before the LineOutput so that it closes after that object's destructor has flushed.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return false;
  LineOutput out(file.get(), false);
  ShapeWriter writer(out, *written);
  WriteShape(writer, shape, bytes);
  // Filler and raw appends are not tallied, so the giant line is counted here.
  if (shape == HostileShape::kLongName) written->header_lines = 1;
  if (shape == HostileShape::kLongLine) written->entry_lines = 1;
  out.Flush();
  written->bytes = out.bytes();
  // The deleter drops the result of fclose, so stdio's buffer is pushed out here, where a full
  // disk can still make the result false.
  return !out.failed() && std::fflush(file.get()) == 0;
}

}  // namespace talvane_bench
