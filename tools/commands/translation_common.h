// What export and import share: their options, the encoding check of a
// resource file, and writing the result whole or not at all.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/commands.h"
#include "resource/resource_file.h"
#include "text/resource_encoding.h"

namespace talvane_cli {

// The encoding that --encoding names (UTF-8 without it), or nothing after
// a usage error reported.
std::optional<ResourceEncoding> ParseEncoding(Context& context, const ParsedArgs& parsed);

// Loads `path` and checks that every byte it reads (up to a NUL) is a
// character of `encoding`. On failure reports it and returns false.
bool LoadInEncoding(Context& context, FileSource& source, const ResourceEncoding& encoding, ResourceFile* file);

// "FILE:LINE:COLUMN: error: MESSAGE" (no column when it is 0) on standard
// error, as report/message.h writes it; returns kExitFailure.
int ReportFileError(Context& context, std::string_view file, std::uint64_t line, std::uint64_t column,
                    std::string_view message);

// Whether `output` (if given) names the same file as one of `inputs`,
// which a write would destroy; if so, reports it and returns true.
bool RefuseOutputOverInput(Context& context, const std::optional<std::string>& output,
                           std::initializer_list<const std::string*> inputs);

// Writes `bytes` to `path` through a temporary file and a rename, or to
// standard output without a path. Returns the exit status: kExitFailure
// after reporting a failure.
int WriteResult(Context& context, const std::optional<std::string>& path, std::string_view bytes, int status);

// The language that a file name such as "fr.txt", "app.de.txt" or
// "pt_BR.txt" names, or "".
std::string LanguageOfFileName(std::string_view path);

// "'é' (U+00E9)" for the UTF-8 character at `at`.
std::string DescribeCharacter(std::string_view utf8, std::size_t at);

// "0xE9".
std::string HexByte(unsigned char byte);

}  // namespace talvane_cli
