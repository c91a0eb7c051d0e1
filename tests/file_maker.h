// The differential test's maker of random resource files and lookups.
// The files are made of the pieces the format cares about (brackets, "=",
// spaces, tabs, every kind of line end, signs, leading zeros, ids that
// wrap, high bytes, the odd NUL), so that most lines land near a rule's
// edge. The tool's tests take its files too, for the commands that must
// keep every line of a file as the library reads it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace talvane_test {

class FileMaker {
 public:
  // `longest` lines at most; long files mostly number their entries in
  // runs, as real ones do, so that their tables grow the way real ones do.
  FileMaker(std::uint32_t seed, int longest) : random_(seed), longest_(longest) {}

  std::string MakeFile() {
    std::string file;
    const int lines = Pick(0, longest_);
    for (int i = 0; i < lines; ++i) {
      file += MakeLine();
      file += OneOf({"\n", "\r\n", "\r", "\n\n", "\r\r\n", "\n \n"});
    }
    if (Chance(4) && !file.empty()) file.pop_back();  // a last line without a line end
    if (Chance(20) && !file.empty()) file.insert(Index(file.size()), 1, '\0');
    return file;
  }

  // A section argument as a host might pass it: a name the file uses or
  // nearly uses, in any case, with spaces or tabs around it.
  std::string MakeSection() { return Disguise(Chance(5) ? RandomText(Pick(0, 4)) : names_[Index(names_.size())]); }

  // A lookup that should hit: the section and id of one of the model's
  // keys ("name_id", split at the last underscore).
  std::pair<std::string, std::uint32_t> MakeHit(const std::vector<std::string>& keys) {
    const std::string& key = keys[Index(keys.size())];
    const std::size_t underscore = key.rfind('_');
    return {Disguise(key.substr(0, underscore)), static_cast<std::uint32_t>(std::stoul(key.substr(underscore + 1)))};
  }

  bool Chance(int one_in) { return Pick(1, one_in) == 1; }

  std::uint32_t MakeId() {
    if (!ids_.empty() && !Chance(4)) return ids_[Index(ids_.size())];
    return Chance(2) ? static_cast<std::uint32_t>(Pick(0, 12)) : static_cast<std::uint32_t>(random_());
  }

  const char* MakeDefault() { return OneOf<const char*>({nullptr, "?", "", "a rather long default text"}); }
  std::uint32_t MakeCapacity(std::uint32_t largest) {
    return static_cast<std::uint32_t>(Pick(0, static_cast<int>(largest)));
  }

 private:
  // Random capitals, and spaces (now and then a tab) around the name.
  std::string Disguise(std::string name) {
    for (char& c : name) {
      if (Chance(3) && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return OneOf({"", "", " ", "  ", "", "", " ", "  ", "\t"}) + name +
           OneOf({"", "", " ", "   ", "", "", " ", "   ", "\t"});
  }

  std::string MakeLine() {
    switch (Pick(0, 9)) {
      case 0:
      case 1:
      case 2: return MakeHeader();
      case 3: return RandomText(Pick(0, 12));
      default: return MakeEntry();
    }
  }

  std::string MakeHeader() {
    std::string name = OneOf<std::string>(
        {"Menu", "MENU", "menu", "Main Menu", " Menu ", "", "a_1", "a", "x=y", "[b]", "\xC4pfel", "\x82\x41", "Help"});
    if (Chance(6)) name = RandomText(Pick(0, 6));
    names_.push_back(name);
    return OneOf({"", "", " ", "\t"}) + "[" + name + "]" + OneOf({"", "", "  ", "\t", " ; remark", "]"});
  }

  std::string MakeEntry() {
    std::string id_text;
    switch (Pick(0, 5)) {
      case 0: {
        next_id_ += Chance(10) ? static_cast<std::uint32_t>(Pick(2, 1000)) : 1u;
        const std::uint32_t id = longest_ > 100 ? next_id_ : static_cast<std::uint32_t>(Pick(0, 12));
        ids_.push_back(id);
        id_text = std::to_string(id);
        break;
      }
      case 1: {
        const std::uint32_t id = static_cast<std::uint32_t>(random_());
        ids_.push_back(id);
        id_text = std::to_string(id);
        break;
      }
      case 2:
        id_text = OneOf({"-1", "+7", "007", "- 5", "\t5", "4294967296", "4294967297", "99999999999", "-0", ""});
        break;
      default: id_text = RandomText(Pick(0, 5));
    }
    return OneOf({"", "", " ", "\t"}) + id_text + OneOf({"", "", " "}) + "=" + RandomText(Pick(0, 10));
  }

  std::string RandomText(int length) {
    static const char kPieces[] = "aAzZ09 =[]\t-+_;\x80\xC4\xFF";
    std::string text;
    for (int i = 0; i < length; ++i) text += kPieces[Index(sizeof kPieces - 1)];
    return text;
  }

  template <class T>
  T OneOf(std::initializer_list<T> choices) {
    return choices.begin()[Index(choices.size())];
  }
  std::string OneOf(std::initializer_list<const char*> choices) { return OneOf<const char*>(choices); }

  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  std::size_t Index(std::size_t size) { return std::uniform_int_distribution<std::size_t>(0, size - 1)(random_); }

  std::mt19937 random_;
  int longest_;
  std::uint32_t next_id_ = 0;
  std::vector<std::string> names_ = {"Menu"};
  std::vector<std::uint32_t> ids_;
};

}  // namespace talvane_test
