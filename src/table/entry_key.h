// Entry keys: how a section name and an id become the key of one text.
//
// A text is filed under the lower-cased section name and its id, the key
// that "%s_%u" would print ("menu_1"). The rule is one-to-one in
// (folded name, id): the id is all digits after the last underscore, so two
// keys are equal exactly when the names are equal without regard to ASCII
// case and the ids are equal. The table therefore keeps the pair instead of
// the printed text: no work area, no length limit, no key ever cut.
//
// Only the ASCII capitals A-Z fold; every other byte, 0x80 and above
// included, is compared as it is. No locale takes part.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace talvane {

constexpr unsigned char FoldAscii(unsigned char c) noexcept {
  return static_cast<unsigned char>(c - 'A') < 26u ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// The key of one entry. `section` is the name as the caller gave it (not
// folded, not trimmed: trimming is the lookup's business, and the loader
// never trims); `section_hash` is the hash of its folded form.
struct EntryKey {
  std::string_view section;
  std::uint32_t id = 0;
  std::uint32_t section_hash = 0;
};

// Hash of the folded section name; equal for names that differ only in the
// case of A-Z.
std::uint32_t HashFoldedName(std::string_view name) noexcept;

// Whether `name`, folded, equals `folded` (which is already folded).
bool FoldedNameEquals(std::string_view name, std::string_view folded) noexcept;

// Appends the folded form of `name` to `out`.
void AppendFolded(std::string_view name, std::string& out);

EntryKey BuildEntryKey(std::string_view section, std::uint32_t id) noexcept;

// The key as text, "menu_1": the folded name, "_", the id in unsigned
// decimal. For people (diagnostics, dumps, tests); lookups never print keys.
std::string EntryKeyText(const EntryKey& key);

}  // namespace talvane
