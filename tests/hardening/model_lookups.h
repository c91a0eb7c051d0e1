// Lookups that cover a file whole, and the answers to them, for the
// hardening suites: every (section, id) the naive model files, the id just
// after it (mostly a miss) and a section that no file here names. A test
// compares the library's answers with the model's, or with those of an
// undisturbed load, over this list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "talvane.h"
#include "talvane_model.h"

namespace talvane_test {

struct Lookup {
  std::string section;
  std::uint32_t id = 0;
};

// The section and id a model key was made from: the id is every digit
// after the last "_".
inline Lookup LookupOfModelKey(const std::string& key) {
  const std::size_t underscore = key.rfind('_');
  return Lookup{key.substr(0, underscore), static_cast<std::uint32_t>(std::stoul(key.substr(underscore + 1)))};
}

inline std::vector<Lookup> LookupsCovering(std::string_view file) {
  std::vector<Lookup> lookups;
  for (const auto& [key, text] : talvane_model::Load(file)) {
    const Lookup hit = LookupOfModelKey(key);
    lookups.push_back(hit);
    lookups.push_back(Lookup{hit.section, hit.id + 1});
  }
  lookups.push_back(Lookup{"no such section", 1});
  return lookups;
}

// One answer, as the result and the bytes written: "1:text" or "0:default".
using Answer = std::string;
inline constexpr char kDefault[] = "<default>";

inline Answer AnswerOf(std::int32_t found, const std::string& buffer) {
  return std::to_string(found) + ":" + buffer.substr(0, buffer.find('\0'));
}

// Room for every text of `file`: no text is longer than the file.
inline std::uint32_t CapacityFor(std::string_view file) {
  return static_cast<std::uint32_t>(file.size() + sizeof kDefault);
}

inline std::vector<Answer> LibraryAnswers(TalvaneHandle handle, const std::vector<Lookup>& lookups,
                                          std::uint32_t capacity) {
  std::vector<Answer> answers;
  std::string buffer(capacity, '\0');
  for (const Lookup& lookup : lookups) {
    const std::int32_t found =
        GetResourceString(handle, lookup.section.c_str(), lookup.id, buffer.data(), capacity, kDefault);
    answers.push_back(AnswerOf(found, buffer));
  }
  return answers;
}

inline std::vector<Answer> ModelAnswers(std::string_view file, const std::vector<Lookup>& lookups,
                                        std::uint32_t capacity) {
  const talvane_model::Table table = talvane_model::Load(file);
  std::vector<Answer> answers;
  std::string buffer(capacity, '\0');
  for (const Lookup& lookup : lookups) {
    const std::int32_t found =
        talvane_model::GetResourceString(&table, lookup.section.c_str(), lookup.id, buffer.data(), capacity, kDefault);
    answers.push_back(AnswerOf(found, buffer));
  }
  return answers;
}

}  // namespace talvane_test
