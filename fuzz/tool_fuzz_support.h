// What the fuzz targets of the talvane tool share: files in memory, the
// tool run in-process on them, an input cut into the files it stands for,
// and the translation readers' units in one comparable form.
//
// Every header of the tool that a target needs is included here, and only
// here, so that a target names no path inside tools/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/tool.h"
#include "fuzz_support.h"
#include "platform/file_layer.h"
#include "report/output.h"
#include "resource/resource_file.h"
#include "text/resource_encoding.h"
#include "translation/placeholders.h"
#include "translation/po_file.h"
#include "translation/translation_unit.h"
#include "translation/xliff_file.h"

namespace talvane_fuzz {

// Files by name, in memory: no file system between the fuzzer and the tool.
class MemoryFiles final : public talvane::FileLayer {
 public:
  void Put(const std::string& name, std::string_view bytes) { files_[name] = std::string(bytes); }

  talvane::LoadStatus Open(const char* path, Handle* file) noexcept override {
    const auto it = files_.find(path);
    if (it == files_.end()) return talvane::LoadStatus::kNotFound;
    open_.push_back(&it->second);
    *file = static_cast<Handle>(open_.size() - 1);
    return talvane::LoadStatus::kOk;
  }
  talvane::LoadStatus Size(Handle file, std::uint64_t* size) noexcept override {
    *size = open_[static_cast<std::size_t>(file)]->size();
    return talvane::LoadStatus::kOk;
  }
  talvane::LoadStatus ReadAll(Handle file, char* into, std::size_t size) noexcept override {
    open_[static_cast<std::size_t>(file)]->copy(into, size);
    return talvane::LoadStatus::kOk;
  }
  void Close(Handle) noexcept override {}

 private:
  std::map<std::string, std::string> files_;
  std::vector<const std::string*> open_;
};

struct ToolRun {
  int status = 0;
  std::string out;
  std::string err;
};

// `talvane ARGS...` over `files`, standard input closed.
inline ToolRun RunTool(MemoryFiles& files, const std::vector<std::string>& args) {
  talvane_cli::StringOutput out;
  talvane_cli::StringOutput err;
  ToolRun run;
  run.status = talvane_cli::RunTool(args, out, err, files);
  run.out = out.text();
  run.err = err.text();
  Require(run.status >= 0 && run.status <= 2, "an exit status other than 0, 1 or 2");
  return run;
}

// An input that stands for several files: its first byte chooses options,
// the rest is cut at each kCut into the files, in turn.
inline constexpr std::string_view kCut = "\n--8<--\n";

struct Pieces {
  unsigned char options = 0;
  std::vector<std::string_view> files;
};

inline Pieces CutInput(std::string_view input, std::size_t count) {
  Pieces pieces;
  if (!input.empty()) {
    pieces.options = static_cast<unsigned char>(input.front());
    input.remove_prefix(1);
  }
  for (std::size_t i = 0; i + 1 < count; ++i) {
    const std::size_t cut = input.find(kCut);
    pieces.files.push_back(input.substr(0, cut));
    input = cut == std::string_view::npos ? std::string_view() : input.substr(cut + kCut.size());
  }
  pieces.files.push_back(input);
  return pieces;
}

// A resource file as the tool reads it, through the library's loader,
// with every entry line and the file's bytes (ResourcePlan::lines).
inline void LoadResource(std::string_view bytes, talvane_cli::ResourceFile* file) {
  MemoryFiles files;
  files.Put("file.txt", bytes);
  talvane_cli::FileSource source("file.txt", files, nullptr);
  talvane_cli::ResourcePlan plan;
  plan.lines = true;
  Require(talvane_cli::LoadResourceFile(source, file, plan) == talvane::LoadStatus::kOk,
          "a file in memory did not load");
}

// The encodings the targets try: single-byte, multi-byte, stateful.
inline const talvane_cli::ResourceEncoding& EncodingFrom(unsigned char choice) {
  static const std::vector<talvane_cli::ResourceEncoding> encodings = [] {
    std::vector<talvane_cli::ResourceEncoding> opened{talvane_cli::ResourceEncoding()};
    for (const char* name : {"CP1252", "ISO-8859-15", "CP1251", "CP932", "CP1258", "CP950"}) {
      if (auto encoding = talvane_cli::ResourceEncoding::Open(name)) opened.push_back(std::move(*encoding));
    }
    return opened;
  }();
  // UTF-8 half the time: it is what most files are.
  return (choice & 1) == 0 || encodings.size() == 1 ? encodings[0]
                                                    : encodings[1 + (choice >> 1) % (encodings.size() - 1)];
}

}  // namespace talvane_fuzz
