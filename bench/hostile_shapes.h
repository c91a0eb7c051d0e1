// Files of the shapes a crafted (or merely odd) resource file can take,
// each of a chosen size, for showing that no shape makes a load slow or a
// table large compared with an ordinary file.
//
//   colliding-names  sections of one entry whose names all share one value
//                    of today's name hash (see colliding_names.h)
//   one-entry        "[s0000001]" then "=": a section of one empty entry
//   tiny-sections    "[abc]" then "=": as small as a section gets, names of
//                    3 bytes, 8 bytes a section
//   headers-only     headers and no entries at all
//   step-1000        ids 0, 1000, 2000, ... (a million to a section)
//   falling-ids      ids in falling order (a million to a section)
//   one-id           one section, one id on every line: all duplicates
//   long-line        one entry whose text is the whole file
//   long-name        one section whose name is the whole file
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvane_bench {

enum class HostileShape {
  kCollidingNames,
  kOneEntrySections,
  kTinySections,
  kHeadersOnly,
  kStep1000,
  kFallingIds,
  kOneId,
  kLongLine,
  kLongName,
};

inline constexpr HostileShape kHostileShapes[] = {
    HostileShape::kCollidingNames, HostileShape::kOneEntrySections, HostileShape::kTinySections,
    HostileShape::kHeadersOnly,    HostileShape::kStep1000,         HostileShape::kFallingIds,
    HostileShape::kOneId,          HostileShape::kLongLine,         HostileShape::kLongName};

const char* HostileShapeName(HostileShape shape);
std::optional<HostileShape> HostileShapeNamed(std::string_view name);

struct ShapeFile {
  std::uint64_t bytes = 0;
  std::uint64_t entry_lines = 0;
  std::uint64_t header_lines = 0;
};

// Writes a file of `shape` of about `bytes` bytes (never less than one
// header and its entry) at `path`, replacing it. False when it cannot be
// written.
bool WriteHostileFile(const std::string& path, HostileShape shape, std::uint64_t bytes, ShapeFile* written);

}  // namespace talvane_bench
