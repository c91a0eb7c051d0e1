// Fuzz target: the library against the naive model, on every input.
//
// The input is a resource file. Both load it; then every lookup the input
// leads to, and every entry the model filed (with the id after it, and its
// section upper-cased), goes to both, and the results and every byte of the
// buffers, guard included, must be the same.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "talvane.h"
#include "talvane_model.h"

namespace {

using talvane_fuzz::Lookup;
using talvane_fuzz::Require;

constexpr std::size_t kMaxModelEntries = 64;
// The model trims a section argument one byte at a time, which costs the
// square of its length: longer arguments are left to the load target and
// the bad-input tests, so that long inputs cannot time out in the model.
constexpr std::size_t kMaxModelSection = 8192;

std::vector<Lookup> Lookups(std::string_view file, const talvane_model::Table& model) {
  std::vector<Lookup> lookups = talvane_fuzz::LookupsFrom(file);
  const std::uint32_t whole = talvane_fuzz::RoomFor(file);
  std::size_t entries = 0;
  for (const auto& [key, text] : model) {
    if (++entries > kMaxModelEntries) break;
    const std::size_t underscore = key.rfind('_');
    const std::string section = key.substr(0, underscore);
    const auto id = static_cast<std::uint32_t>(std::stoul(key.substr(underscore + 1)));
    const auto cut = static_cast<std::uint32_t>(text.size() / 2);
    lookups.push_back(Lookup{section, id, whole, entries % 2 == 0});
    lookups.push_back(Lookup{talvane_fuzz::UpperCase(section), id, cut, true});
    lookups.push_back(Lookup{section, id + 1u, cut, entries % 3 == 0});
  }
  return lookups;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static talvane_fuzz::InputFile input_file;
  const std::string_view file = talvane_fuzz::InputOf(data, size);
  const TalvaneHandle handle = InitTalvane(input_file.Write(file).c_str());
  Require(handle != nullptr, "a regular file did not load");
  const talvane_model::Table model = talvane_model::Load(file);

  for (const Lookup& lookup : Lookups(file, model)) {
    if (lookup.section.size() > kMaxModelSection) continue;
    const char* const default_text = lookup.with_default ? talvane_fuzz::kDefault : nullptr;
    std::string library = talvane_fuzz::SentinelBuffer(lookup.capacity);
    std::string naive = library;
    const std::int32_t library_found =
        GetResourceString(handle, lookup.section.c_str(), lookup.id, library.data(), lookup.capacity, default_text);
    const std::int32_t model_found = talvane_model::GetResourceString(&model, lookup.section.c_str(), lookup.id,
                                                                      naive.data(), lookup.capacity, default_text);
    Require(library_found == model_found, "the library and the model disagree on whether an entry exists");
    Require(library == naive, "the library and the model wrote different bytes");
  }
  ReleaseTalvane(handle);
  return 0;
}
