// What export and import share: their options, the encoding check of a
// resource file, and writing the result as it is made, whole or not at all.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/commands.h"
#include "report/output.h"
#include "resource/resource_file.h"
#include "system/replace_file.h"
#include "text/resource_encoding.h"

namespace talvane_cli {

// The encoding that --encoding names (UTF-8 without it), or nothing after
// a usage error reported.
std::optional<ResourceEncoding> ParseEncoding(Context& context, const ParsedArgs& parsed);

// Loads `source` as `plan` asks and checks that every byte it reads (up to
// a NUL) is a character of `encoding`; `plan.watcher`, if any, sees every
// line too. On failure reports it and returns false.
bool LoadInEncoding(Context& context, FileSource& source, const ResourceEncoding& encoding, ResourceFile* file,
                    ResourcePlan plan);

// "FILE:LINE:COLUMN: error: MESSAGE" (no column when it is 0) on standard
// error, as report/message.h writes it; returns kExitFailure.
int ReportFileError(Context& context, std::string_view file, std::uint64_t line, std::uint64_t column,
                    std::string_view message);

// Whether `output` (if given) names the same file as one of `inputs`,
// which a write would destroy; if so, reports it and returns true.
bool RefuseOutputOverInput(Context& context, const std::optional<std::string>& output,
                           std::initializer_list<const std::string*> inputs);

// A command's result, written as it is made: to the file of -o through a
// ReplacingFile (system/replace_file.h), which takes the target's place
// at Finish, or to standard output. With `hold`, for a result that may
// still be refused while it is made, standard output gets nothing until
// Finish: it is held in an unnamed temporary file meanwhile. Destroyed
// without Finish, it leaves nothing: the old file stays as it was.
class ResultOutput final : public Output {
 public:
  ResultOutput(Context& context, const std::optional<std::string>& path, bool hold);
  ResultOutput(const ResultOutput&) = delete;
  ResultOutput& operator=(const ResultOutput&) = delete;
  ~ResultOutput() override;

  void Write(std::string_view bytes) override;
  bool Flush() override;
  // Makes the result final. Returns `status`, or kExitFailure after
  // reporting a failure.
  int Finish(int status);

 private:
  static constexpr std::size_t kBufferSize = 1 << 16;
  void Push(std::string_view bytes);

  Context& context_;
  std::optional<std::string> path_;
  std::unique_ptr<ReplacingFile> file_;
  std::optional<std::string> failure_;  // opening the file
  std::FILE* held_ = nullptr;           // standard output's, with `hold`
  std::string held_bytes_;              // the same, where no temporary file could be made
  bool hold_;
  bool tried_file_ = false;
  bool held_failed_ = false;
  std::string buffer_;
};

// The language that a file name such as "fr.txt", "app.de.txt" or
// "pt_BR.txt" names, or "".
std::string LanguageOfFileName(std::string_view path);

// "'é' (U+00E9)" for the UTF-8 character at `at`.
std::string DescribeCharacter(std::string_view utf8, std::size_t at);

}  // namespace talvane_cli
