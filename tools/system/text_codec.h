// TextCodec: conversion between UTF-8 and one other character encoding,
// named as iconv names it (CP932, CP936...). The tool asks for its
// double-byte code pages only, and holds the result to its own table
// (text/code_pages.h), so that every system gives the same.
// The system converts: iconv on POSIX systems, MultiByteToWideChar and
// WideCharToMultiByte on Windows (tools/system/posix/, windows/). Neither
// direction ever guesses: a byte sequence that is no character of the
// encoding, or a character that the encoding cannot represent exactly (no
// "best fit", no replacement character), stops the conversion and is
// reported by its offset.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace talvane_cli {

class TextCodec {
 public:
  virtual ~TextCodec() = default;

  // Appends the UTF-8 form of `bytes` to *utf8. Returns nothing on
  // success, else the offset in `bytes` of the first byte that does not
  // begin a character of the encoding.
  virtual std::optional<std::size_t> Decode(std::string_view bytes, std::string* utf8) = 0;

  // Appends `utf8` (valid UTF-8) in the encoding to *bytes. Returns nothing
  // on success, else the offset in `utf8` of the first character that the
  // encoding cannot represent.
  virtual std::optional<std::size_t> Encode(std::string_view utf8, std::string* bytes) = 0;
};

// The system's codec for `name`, or null when the system knows no such
// encoding.
std::unique_ptr<TextCodec> OpenSystemTextCodec(const std::string& name);

}  // namespace talvane_cli
