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

// Each file's encoding, for export and import: --encoding names the
// translation's and the file import writes (UTF-8 without it),
// --base-encoding BASE's (--encoding's without it), --previous-encoding
// export's OLD_BASE's (BASE's without it). Nothing after a usage error
// reported.
struct FileEncodings {
  ResourceEncoding translation;
  ResourceEncoding base;
  ResourceEncoding previous;
};
std::optional<FileEncodings> ParseFileEncodings(Context& context, const ParsedArgs& parsed);

// Loads `source` as `plan` asks and checks that every byte it reads (up to
// a NUL) is a character of `encoding`; `plan.watcher`, if any, sees every
// line too. On failure reports it and returns false.
bool LoadInEncoding(Context& context, FileSource& source, const ResourceEncoding& encoding, ResourceFile* file,
                    ResourcePlan plan);

// `file`, loaded from `source` in `from` as `plan` asks, as it reads in
// `to`: the whole file converted (line ends, headers, notes, dead lines,
// texts) and loaded again. Refused (reported at the line of `source`, and
// then null): a line with a character that `to` cannot represent, and a
// line that would read otherwise in `to`, where a byte of one of its
// characters is one that the format reads ('[', ']', '='). With `unheld`
// (for the import, whose translations replace them; `plan` with lines),
// a live entry's text that `to` cannot represent is left empty instead,
// and its index in `entries` listed there, in file order.
std::unique_ptr<ResourceFile> ConvertResourceFile(Context& context, FileSource& source, const ResourceFile& file,
                                                  const ResourceEncoding& from, const ResourceEncoding& to,
                                                  ResourcePlan plan, std::vector<std::size_t>* unheld = nullptr);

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
// at Finish, or to standard output (without -o, or with -o -). With `hold`, for a result that may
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
