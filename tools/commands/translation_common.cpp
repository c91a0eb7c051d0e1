#include "commands/translation_common.h"

#include <algorithm>

#include "report/escape.h"
#include "report/message.h"
#include "system/replace_file.h"
#include "text/ascii.h"
#include "text/hex.h"
#include "text/utf16.h"
#include "text/utf8.h"

namespace talvane_cli {

namespace {

// The encoding that --`option` names, `fallback` without it; nothing after
// a usage error reported.
std::optional<ResourceEncoding> EncodingOption(Context& context, const ParsedArgs& parsed, std::string_view option,
                                               const ResourceEncoding& fallback) {
  const auto name = parsed.Value(option);
  if (!name) return fallback;
  auto encoding = ResourceEncoding::Open(*name);
  if (!encoding) {
    ReportUsageError(context, "unknown encoding '" + *name + "'" +
                                  (option == "encoding" ? std::string() : " (--" + std::string(option) + ")"));
  }
  return encoding;
}

}  // namespace

std::optional<ResourceEncoding> ParseEncoding(Context& context, const ParsedArgs& parsed) {
  return EncodingOption(context, parsed, "encoding", ResourceEncoding());
}

std::optional<FileEncodings> ParseFileEncodings(Context& context, const ParsedArgs& parsed) {
  auto translation = ParseEncoding(context, parsed);
  if (!translation) return std::nullopt;
  auto base = EncodingOption(context, parsed, "base-encoding", *translation);
  if (!base) return std::nullopt;
  auto previous = EncodingOption(context, parsed, "previous-encoding", *base);
  if (!previous) return std::nullopt;
  return FileEncodings{std::move(*translation), std::move(*base), std::move(*previous)};
}

namespace {

// Checks, before the walk, that the file is not UTF-16 and that every byte
// a program reads (up to a NUL) is a character of the encoding.
// The caller's own watcher, if any, is told of every line as well.
class EncodingWatcher final : public LineWatcher {
 public:
  EncodingWatcher(const ResourceEncoding& encoding, LineWatcher* next) : encoding_(encoding), next_(next) {}

  void OnEntryLine(const talvane::Line& line, std::string_view text) override {
    if (next_ != nullptr) next_->OnEntryLine(line, text);
  }
  void OnIgnoredLine(const talvane::Line& line, talvane::IgnoredLine why) override {
    if (next_ != nullptr) next_->OnIgnoredLine(line, why);
  }
  void OnFile(std::string_view bytes) override {
    if (next_ != nullptr) next_->OnFile(bytes);
    utf16 = DetectUtf16(bytes);
    if (utf16) return;
    const std::string_view read = bytes.substr(0, bytes.find('\0'));
    std::string ignored;
    if (const auto at = encoding_.Decode(read, &ignored)) {
      bad = PositionOf(bytes, *at);
      bad_byte = static_cast<unsigned char>(bytes[*at]);
    }
  }

  std::optional<Utf16> utf16;
  std::optional<FilePosition> bad;
  unsigned char bad_byte = 0;

 private:
  const ResourceEncoding& encoding_;
  LineWatcher* next_;
};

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
  std::size_t checked_header = file.headers.size();
  for (const ResourceEntry& entry : file.entries) {
    if (encoding.Decode(file.TextOf(entry), &ignored)) {
      ReportFileError(context, source.name(), file.LineNumberOf(entry), file.TextColumnOf(entry),
                      "the text after the first '=' is not whole characters of " + encoding.name() +
                          " on its own: that '=' is a byte of a character");
      return false;
    }
    if (entry.header != checked_header && encoding.Decode(file.SectionOf(entry), &ignored)) {
      ReportFileError(context, source.name(), file.HeaderLineOf(entry), 0,
                      "the section name is not whole characters of " + encoding.name() +
                          " on its own: a byte of a character is read as the header's bracket");
      return false;
    }
    checked_header = entry.header;
    ignored.clear();
  }
  return true;
}

}  // namespace

bool LoadInEncoding(Context& context, FileSource& source, const ResourceEncoding& encoding, ResourceFile* file,
                    ResourcePlan plan) {
  EncodingWatcher watcher(encoding, plan.watcher);
  plan.watcher = &watcher;
  if (const auto status = LoadResourceFile(source, file, plan); status != talvane::LoadStatus::kOk) {
    ReportLoadFailure(context, source.argument(), status);
    return false;
  }
  // UTF-16 loads as (nearly) nothing: say why, rather than export nothing.
  if (watcher.utf16) {
    StringOutput advice;
    WriteUtf16Advice(advice, *watcher.utf16);
    ReportFileError(context, source.name(), 1, 1, advice.text());
    return false;
  }
  if (!watcher.bad) return EntriesAreWholeCharacters(context, source, encoding, *file);
  const FilePosition at = *watcher.bad;
  const std::string byte = HexByte(watcher.bad_byte);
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

namespace {

// Whether `a` in `a_encoding` and `b` in `b_encoding` are the same
// characters, each whole in its encoding.
bool SameCharacters(std::string_view a, const ResourceEncoding& a_encoding, std::string_view b,
                    const ResourceEncoding& b_encoding) {
  std::string a_utf8;
  std::string b_utf8;
  return !a_encoding.Decode(a, &a_utf8) && !b_encoding.Decode(b, &b_utf8) && a_utf8 == b_utf8;
}

// The first line where `b` (in `b_encoding`) reads otherwise than `a` (in
// `a_encoding`) does: another entry, key, text or note, another shape of
// entry lines; or nothing. The texts of the entries `unheld` lists (in
// increasing order) are not compared.
std::optional<std::uint64_t> FirstLineReadOtherwise(const ResourceFile& a, const ResourceEncoding& a_encoding,
                                                    const ResourceFile& b, const ResourceEncoding& b_encoding,
                                                    const std::vector<std::size_t>& unheld) {
  const std::size_t common = std::min(a.entries.size(), b.entries.size());
  std::optional<std::uint32_t> a_header;
  std::size_t next_unheld = 0;
  for (std::size_t i = 0; i < common; ++i) {
    const ResourceEntry& x = a.entries[i];
    const ResourceEntry& y = b.entries[i];
    if (x.line != y.line || x.id != y.id || x.remark != y.remark) return std::min(x.line, y.line);
    if (a_header != x.header) {
      a_header = x.header;
      if (a.HeaderLineOf(x) != b.HeaderLineOf(y) ||
          !SameCharacters(a.SectionOf(x), a_encoding, b.SectionOf(y), b_encoding)) {
        return std::max(a.HeaderLineOf(x), b.HeaderLineOf(y));  // the line that became a header, or stopped
      }
    }
    const bool held = next_unheld == unheld.size() || unheld[next_unheld] != i;
    if (!held) ++next_unheld;
    if ((held && !SameCharacters(a.TextOf(x), a_encoding, b.TextOf(y), b_encoding)) ||
        a.NoteCount(x) != b.NoteCount(y)) {
      return x.line;
    }
    for (std::size_t n = 0; n < a.NoteCount(x); ++n) {
      if (!SameCharacters(a.NoteOf(x, n), a_encoding, b.NoteOf(y, n), b_encoding)) return x.line;
    }
  }
  if (a.entries.size() != b.entries.size()) {
    return a.entries.size() > common ? a.entries[common].line : b.entries[common].line;
  }
  const std::size_t lines = std::min(a.lines.size(), b.lines.size());
  for (std::size_t i = 0; i <= lines; ++i) {
    if (i == lines && a.lines.size() == b.lines.size()) break;
    if (i == lines || a.lines[i].live != b.lines[i].live) {
      const ResourceFile& longer = i < a.lines.size() ? a : b;
      return PositionOf(longer.bytes, longer.lines[i].begin).line;
    }
  }
  return std::nullopt;
}

// Converts `file`'s bytes from `from` to `to`, appending them to *out;
// with `unheld`, each live entry's text that `to` cannot represent is left
// out and its entry's index listed there. On a failure reports it and
// returns false.
class FileConverter {
 public:
  FileConverter(Context& context, std::string_view name, std::string_view bytes, const ResourceEncoding& from,
                const ResourceEncoding& to)
      : context_(context), name_(name), bytes_(bytes), from_(from), to_(to) {}

  bool Convert(const ResourceFile& file, std::vector<std::size_t>* unheld, std::string* out) {
    if (unheld == nullptr) return Piece(0, bytes_.size(), out);
    std::size_t copied = 0;
    std::size_t entry = 0;
    for (const EntryLine& line : file.lines) {
      if (!line.live) continue;
      if (!Piece(copied, line.text_begin, out)) return false;
      std::string utf8;
      std::string text;
      if (from_.Decode(bytes_.substr(line.text_begin, line.end - line.text_begin), &utf8) || to_.Encode(utf8, &text)) {
        unheld->push_back(entry);
      } else {
        out->append(text);
      }
      copied = line.end;
      ++entry;
    }
    return Piece(copied, bytes_.size(), out);
  }

 private:
  // The bytes [begin, end), every character of which is written.
  bool Piece(std::size_t begin, std::size_t end, std::string* out) {
    const std::string_view piece = bytes_.substr(begin, end - begin);
    std::string utf8;
    if (const auto bad = from_.Decode(piece, &utf8)) {
      // Past a NUL, which no program reads past, and so was not checked.
      const FilePosition at = PositionOf(bytes_, begin + *bad);
      ReportFileError(context_, name_, at.line, at.column,
                      "byte " + HexByte(static_cast<unsigned char>(piece[*bad])) + " is not a character in " +
                          from_.name() + ", so the line cannot be written in " + to_.name());
      return false;
    }
    if (const auto bad = to_.Encode(utf8, out)) {
      const std::uint64_t line = PositionOf(bytes_, begin).line + PositionOf(utf8, *bad).line - 1;
      ReportFileError(context_, name_, line, 0,
                      "the line holds " + DescribeCharacter(utf8, *bad) + ", which " + to_.name() +
                          " cannot represent: the base's lines are written in the output's encoding");
      return false;
    }
    return true;
  }

  Context& context_;
  std::string_view name_;
  std::string_view bytes_;
  const ResourceEncoding& from_;
  const ResourceEncoding& to_;
};

}  // namespace

std::unique_ptr<ResourceFile> ConvertResourceFile(Context& context, FileSource& source, const ResourceFile& file,
                                                  const ResourceEncoding& from, const ResourceEncoding& to,
                                                  ResourcePlan plan, std::vector<std::size_t>* unheld) {
  talvane::ByteBuffer read;
  if (file.bytes.empty()) {
    if (const auto status = source.Read(&read); status != talvane::LoadStatus::kOk) {
      ReportLoadFailure(context, source.argument(), status);
      return nullptr;
    }
  }
  const std::string_view bytes = !file.bytes.empty()
                                     ? std::string_view(file.bytes)
                                     : std::string_view(read.size() == 0 ? "" : read.data(), read.size());
  std::string converted;
  std::vector<std::size_t> none;
  if (!FileConverter(context, source.name(), bytes, from, to).Convert(file, unheld, &converted)) return nullptr;
  FileSource again(std::string(source.name()), std::move(converted), context.files);
  auto result = std::make_unique<ResourceFile>();
  plan.watcher = nullptr;
  if (const auto status = LoadResourceFile(again, result.get(), plan); status != talvane::LoadStatus::kOk) {
    ReportLoadFailure(context, source.argument(), status);
    return nullptr;
  }
  if (const auto line = FirstLineReadOtherwise(file, from, *result, to, unheld != nullptr ? *unheld : none)) {
    ReportFileError(context, source.name(), *line, 0,
                    "the line would not read the same in " + to.name() +
                        ": a byte of one of its characters there is one that the format reads ('[', ']' or '=')");
    return nullptr;
  }
  return result;
}

int ReportFileError(Context& context, std::string_view file, std::uint64_t line, std::uint64_t column,
                    std::string_view message) {
  WriteFileMessage(context.err, file, line, column, Severity::kError, message);
  return kExitFailure;
}

bool RefuseOutputOverInput(Context& context, const std::optional<std::string>& output,
                           std::initializer_list<const std::string*> inputs) {
  if (!output || *output == "-") return false;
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

ResultOutput::ResultOutput(Context& context, const std::optional<std::string>& path, bool hold)
    : context_(context), path_(path && *path != "-" ? path : std::nullopt), hold_(hold && !path_) {
  buffer_.reserve(kBufferSize);
}

ResultOutput::~ResultOutput() {
  if (held_ != nullptr) static_cast<void>(std::fclose(held_));
}

void ResultOutput::Write(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > kBufferSize) Flush();
  if (bytes.size() >= kBufferSize) {
    Push(bytes);
  } else {
    buffer_.append(bytes);
  }
}

bool ResultOutput::Flush() {
  if (!buffer_.empty()) Push(buffer_);
  buffer_.clear();
  return !failure_ && !held_failed_;
}

void ResultOutput::Push(std::string_view bytes) {
  if (path_) {
    // The file is opened with the first bytes, so that a refusal found
    // before them is all that is said.
    if (!file_ && !failure_) {
      std::string failure;
      file_ = OpenReplacing(*path_, &failure);
      if (!file_) failure_ = std::move(failure);
    }
    if (file_) file_->Write(bytes);
    return;
  }
  if (!hold_) {
    context_.out << bytes;
    return;
  }
  if (held_ == nullptr && !tried_file_) {
    tried_file_ = true;
    held_ = std::tmpfile();
  }
  if (held_ == nullptr) {
    held_bytes_.append(bytes);  // no temporary file to be had: memory
  } else if (std::fwrite(bytes.data(), 1, bytes.size(), held_) != bytes.size()) {
    held_failed_ = true;
  }
}

int ResultOutput::Finish(int status) {
  const bool pushed = Flush();
  if (path_) {
    if (!file_ && !failure_) Push({});  // an empty result is a file too
    if (!failure_) failure_ = file_->Commit();
    if (failure_) {
      WriteToolMessage(context_.err, *failure_);
      return kExitFailure;
    }
    return status;
  }
  if (held_ != nullptr && pushed) {
    held_failed_ = std::fflush(held_) != 0;
    std::rewind(held_);
    char chunk[1 << 16];
    std::size_t got;
    while (!held_failed_ && (got = std::fread(chunk, 1, sizeof chunk, held_)) != 0) {
      context_.out << std::string_view(chunk, got);
    }
    held_failed_ = held_failed_ || std::ferror(held_) != 0;
  }
  if (held_failed_) {
    WriteToolMessage(context_.err, "cannot hold the output in a temporary file");
    return kExitFailure;
  }
  context_.out << held_bytes_;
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
  if (name.size() < 2 || !IsAsciiLower(name[0]) || !IsAsciiLower(name[1])) return "";
  if (name.size() == 2) return std::string(name);
  if (name[2] != '_' && name[2] != '-') return "";
  const std::string_view region = name.substr(3);
  const bool country = region.size() == 2 && IsAsciiUpper(region[0]) && IsAsciiUpper(region[1]);
  const bool script = region.size() == 4 && IsAsciiUpper(region[0]) && IsAsciiLower(region[1]) &&
                      IsAsciiLower(region[2]) && IsAsciiLower(region[3]);
  if (!country && !script) return "";
  std::string language(name);
  language[2] = '_';
  return language;
}

std::string DescribeCharacter(std::string_view utf8, std::size_t at) {
  const Utf8Character character = DecodeUtf8Character(utf8.substr(at));
  const std::uint32_t code = character.code;
  std::string shown;
  if (code >= 0x20 && code != 0x7F && !(code >= 0x80 && code < 0xA0)) {
    shown += '\'';
    shown.append(utf8.substr(at, character.length));
    shown.append("' ");
  }
  shown += '(';
  shown.append(CodePointName(code));
  shown += ')';
  return shown;
}

}  // namespace talvane_cli
