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

std::optional<ResourceEncoding> ParseEncoding(Context& context, const ParsedArgs& parsed) {
  const auto name = parsed.Value("encoding");
  if (!name) return ResourceEncoding();
  auto encoding = ResourceEncoding::Open(*name);
  if (!encoding) ReportUsageError(context, "unknown encoding '" + *name + "'");
  return encoding;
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

ResultOutput::ResultOutput(Context& context, const std::optional<std::string>& path, bool hold)
    : context_(context), path_(path), hold_(hold && !path) {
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
