#include "commands/translation_common.h"

#include <algorithm>

#include "report/escape.h"
#include "report/message.h"
#include "system/replace_file.h"
#include "text/utf16.h"

namespace talvane_cli {

std::optional<ResourceEncoding> ParseEncoding(Context& context, const ParsedArgs& parsed) {
  const auto name = parsed.Value("encoding");
  if (!name) return ResourceEncoding();
  auto encoding = ResourceEncoding::Open(*name);
  if (!encoding) ReportUsageError(context, "unknown encoding '" + *name + "'");
  return encoding;
}

std::string HexByte(unsigned char byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 15];
}

namespace {

// The format cuts a line at bytes ("[", "]", "=") that a multi-byte or
// stateful encoding may also use inside a character (CP932 and GB18030 as
// a second byte, ISO-2022-JP anywhere). A file whose characters all decode
// may still have a section name or a text that, cut out, is no whole
// characters: refused, as no translation file could name or carry it.
// (UTF-8 and the single-byte encodings cannot be cut so.)
bool EntriesAreWholeCharacters(Context& context, FileSource& source, const ResourceEncoding& encoding,
                               const ResourceFile& file) {
  if (encoding.is_utf8()) return true;
  std::string ignored;
  for (const ResourceEntry& entry : file.entries) {
    if (encoding.Decode(entry.text, &ignored)) {
      ReportFileError(context, source.name(), file.LineNumberOf(entry), file.TextColumnOf(entry),
                      "the text after the first '=' is not whole characters of " + encoding.name() +
                          " on its own: that '=' is a byte of a character");
      return false;
    }
    if (encoding.Decode(entry.section, &ignored)) {
      std::size_t header = entry.line_index;
      while (header > 0 && file.lines[header].role != LineRole::kHeader) --header;
      ReportFileError(context, source.name(), file.lines[header].number, 0,
                      "the section name is not whole characters of " + encoding.name() +
                          " on its own: a byte of a character is read as the header's bracket");
      return false;
    }
    ignored.clear();
  }
  return true;
}

}  // namespace

bool LoadInEncoding(Context& context, FileSource& source, const ResourceEncoding& encoding, ResourceFile* file) {
  if (const auto status = LoadResourceFile(source, file); status != talvane::LoadStatus::kOk) {
    ReportLoadFailure(context, source.argument(), status);
    return false;
  }
  const std::string_view bytes(file->bytes);
  // UTF-16 loads as (nearly) nothing: say why, rather than export nothing.
  if (const auto utf16 = DetectUtf16(bytes)) {
    StringOutput advice;
    WriteUtf16Advice(advice, *utf16);
    ReportFileError(context, source.name(), 1, 1, advice.text());
    return false;
  }
  const std::string_view read = bytes.substr(0, bytes.find('\0'));
  std::string ignored;
  const auto bad = encoding.Decode(read, &ignored);
  if (!bad) return EntriesAreWholeCharacters(context, source, encoding, *file);
  const FilePosition at = PositionOf(bytes, *bad);
  const std::string byte = HexByte(static_cast<unsigned char>(bytes[*bad]));
  if (encoding.is_utf8()) {
    ReportFileError(
        context, source.name(), at.line, at.column,
        "byte " + byte + " is not UTF-8; name the file's encoding with --encoding (such as --encoding CP1252)");
  } else {
    ReportFileError(context, source.name(), at.line, at.column,
                    "byte " + byte + " is not a character in " + encoding.name());
  }
  return false;
}

int ReportFileError(Context& context, std::string_view file, std::uint64_t line, std::uint64_t column,
                    std::string_view message) {
  WriteFileMessage(context.err, file, line, column, Severity::kError, message);
  return kExitFailure;
}

bool RefuseOutputOverInput(Context& context, const std::optional<std::string>& output,
                           std::initializer_list<const std::string*> inputs) {
  if (!output) return false;
  for (const std::string* input : inputs) {
    if (input == nullptr || *input == "-" || !IsSameRegularFile(*output, *input)) continue;
    WriteToolMessage(context.err, [&](Output& out) {
      WriteFileName(out << "the output '", *output);
      WriteFileName(out << "' is the input '", *input);
      out << "'; write to another file";
    });
    return true;
  }
  return false;
}

int WriteResult(Context& context, const std::optional<std::string>& path, std::string_view bytes, int status) {
  if (!path) {
    context.out << bytes;
    return status;
  }
  if (const auto failure = WriteFileReplacing(*path, bytes)) {
    WriteToolMessage(context.err, *failure);
    return kExitFailure;
  }
  return status;
}

std::string LanguageOfFileName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t extension = name.rfind('.');
  if (extension != std::string_view::npos) name = name.substr(0, extension);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name = name.substr(dot + 1);
  // ll, or ll_RR / ll-RR / ll_Ssss: a language as gettext names it.
  const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
  const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  if (name.size() < 2 || !lower(name[0]) || !lower(name[1])) return "";
  if (name.size() == 2) return std::string(name);
  if (name[2] != '_' && name[2] != '-') return "";
  const std::string_view region = name.substr(3);
  const bool country = region.size() == 2 && upper(region[0]) && upper(region[1]);
  const bool script =
      region.size() == 4 && upper(region[0]) && lower(region[1]) && lower(region[2]) && lower(region[3]);
  if (!country && !script) return "";
  std::string language(name);
  language[2] = '_';
  return language;
}

std::string DescribeCharacter(std::string_view utf8, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[at + i]); };
  std::size_t length = 1;
  std::uint32_t code = byte(0);
  if (code >= 0xF0) {
    length = 4;
    code &= 0x07;
  } else if (code >= 0xE0) {
    length = 3;
    code &= 0x0F;
  } else if (code >= 0xC0) {
    length = 2;
    code &= 0x1F;
  }
  length = std::min(length, utf8.size() - at);
  for (std::size_t i = 1; i < length; ++i) code = (code << 6) | (byte(i) & 0x3F);
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (int shift = code > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) hex += kDigits[(code >> shift) & 15];
  std::string shown;
  if (code >= 0x20 && code != 0x7F && !(code >= 0x80 && code < 0xA0)) {
    shown += '\'';
    shown.append(utf8.substr(at, length));
    shown.append("' ");
  }
  shown.append("(U+");
  shown.append(hex);
  shown += ')';
  return shown;
}

}  // namespace talvane_cli
