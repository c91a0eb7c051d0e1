// KeyCode: an entry key as one table tells it apart, (section, id), in one
// number, for the tool's own sets and maps of keys.
#pragma once

#include <cstdint>

#include "table/string_table.h"

namespace talvane_cli {

using KeyCode = std::uint64_t;

inline KeyCode CodeOf(talvane::StringTable::SectionRef section, std::uint32_t id) noexcept {
  return (static_cast<KeyCode>(section) << 32) | id;
}

}  // namespace talvane_cli
