// Remarks with "=": "; default=Open" is an entry to the format, filed under
// id 0 because ";" is no digit. Its author meant a remark, and no program
// asks for it: check warns about it, and compare leaves it out.
#pragma once

#include <string_view>

#include "resource/line_shape.h"

namespace talvane_cli {

// Whether an entry's id text is a remark: no digits, and ";" or "#" first
// (after white space).
inline bool IsRemarkIdText(std::string_view id_text) noexcept {
  const IdReading reading = ClassifyIdText(id_text);
  if (reading.shape != IdShape::kNoDigits) return false;
  const char c = id_text[reading.at];
  return c == ';' || c == '#';
}

}  // namespace talvane_cli
