#include "translation/po_file.h"

#include "text/resource_encoding.h"

namespace talvane_cli {
namespace {

// ---- Writing ----------------------------------------------------------

// A string as a PO string's contents: the escapes that gettext reads,
// named where C names them, and octal for the other control bytes.
void WritePoString(Output& out, std::string_view text) {
  out << '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': out << "\\\\"; continue;
      case '"': out << "\\\""; continue;
      case '\t': out << "\\t"; continue;
      case '\n': out << "\\n"; continue;
      case '\r': out << "\\r"; continue;
      case '\a': out << "\\a"; continue;
      case '\b': out << "\\b"; continue;
      case '\f': out << "\\f"; continue;
      case '\v': out << "\\v"; continue;
      default: break;
    }
    if (byte < 0x20 || byte == 0x7F) {
      const char octal[4] = {'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + ((byte >> 3) & 7)),
                             static_cast<char>('0' + (byte & 7))};
      out << std::string_view(octal, 4);
    } else {
      out << c;
    }
  }
  out << '"';
}

// A comment line's text: no line end can be in it, and a control byte
// would only confuse an editor.
void WriteCommentText(Output& out, std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    out << (byte < 0x20 && c != '\t' ? ' ' : c);
  }
}

void WriteKeyword(Output& out, std::string_view prefix, std::string_view keyword, std::string_view text) {
  out << prefix << keyword << ' ';
  WritePoString(out, text);
  out << '\n';
}

}  // namespace

void WritePoHeader(Output& out, const TranslationHeader& header) {
  out << "# " << (header.template_only ? "Texts of " : "Translation of ");
  WriteCommentText(out, header.original);
  out << (header.template_only ? ", to translate.\n" : ".\n");
  out << "msgid \"\"\nmsgstr \"\"\n";
  // The fields' values are strings inside a string: written through
  // WritePoString, less its quotes.
  StringOutput fields;
  const auto add = [&](std::string_view name, std::string_view value) {
    StringOutput escaped;
    WritePoString(escaped, std::string(name) + ": " + std::string(value) + "\n");
    fields << escaped.text() << '\n';
  };
  add("Project-Id-Version", header.original);
  add("Report-Msgid-Bugs-To", "");
  add("PO-Revision-Date", "YEAR-MO-DA HO:MI+ZONE");
  add("Last-Translator", "FULL NAME <EMAIL@ADDRESS>");
  add("Language-Team", "LANGUAGE <LL@li.org>");
  add("Language", header.language);
  add("MIME-Version", "1.0");
  add("Content-Type", "text/plain; charset=UTF-8");
  add("Content-Transfer-Encoding", "8bit");
  add("X-Generator", header.generator);
  out << fields.text();
}

void WritePoUnit(Output& out, const TranslationUnit& unit) {
  out << '\n';
  const std::string_view prefix = unit.obsolete ? "#~ " : "";
  if (!unit.obsolete) {
    for (const std::string& note : unit.notes) {
      out << "#. ";
      WriteCommentText(out, note);
      out << '\n';
    }
    out << "#: ";
    WriteCommentText(out, unit.reference);
    out << '\n';
    const bool fuzzy = unit.previous.has_value();
    if (fuzzy || unit.c_format) {
      out << "#, " << (fuzzy ? "fuzzy" : "") << (fuzzy && unit.c_format ? ", " : "")
          << (unit.c_format ? "c-format" : "") << '\n';
    }
    if (unit.previous) WriteKeyword(out, "#| ", "msgid", *unit.previous);
  }
  WriteKeyword(out, prefix, "msgctxt", unit.context);
  WriteKeyword(out, prefix, "msgid", unit.source);
  WriteKeyword(out, prefix, "msgstr", unit.target ? *unit.target : std::string());
}

// ---- Reading ----------------------------------------------------------

namespace {

struct Cursor {
  std::string_view line;
  std::size_t at = 0;
  std::uint64_t number = 0;
  std::size_t column_base = 0;  // bytes of the physical line before `line` (a "#~ " prefix, a BOM)

  bool done() const { return at >= line.size(); }
  char peek() const { return line[at]; }
  void SkipSpace() {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\f' || line[at] == '\v')) ++at;
  }
  std::uint64_t column() const { return column_base + at + 1; }
};

bool IsOctal(char c) { return c >= '0' && c <= '7'; }
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the quoted strings at the cursor, as gettext's lexer reads them
// (several on one line are one string, as over several lines), and
// appends their bytes.
std::optional<PoError> ReadString(Cursor& cursor, std::string* out) {
  cursor.SkipSpace();
  if (cursor.done() || cursor.peek() != '"') return PoError{cursor.number, cursor.column(), "expected a quoted string"};
  ++cursor.at;
  for (;;) {
    if (cursor.done()) return PoError{cursor.number, cursor.column(), "string not closed before the end of the line"};
    if (cursor.line[cursor.at] == '"') {
      const std::size_t closed = cursor.at++;
      cursor.SkipSpace();
      if (!cursor.done() && cursor.peek() == '"') {
        ++cursor.at;
        continue;
      }
      cursor.at = closed;
    }
    if (cursor.done()) return PoError{cursor.number, cursor.column(), "string not closed before the end of the line"};
    const char c = cursor.line[cursor.at];
    if (c == '"') {
      ++cursor.at;
      break;
    }
    if (c != '\\') {
      out->push_back(c);
      ++cursor.at;
      continue;
    }
    const std::uint64_t escape_column = cursor.column();
    ++cursor.at;
    if (cursor.done()) return PoError{cursor.number, escape_column, "a backslash at the end of the line"};
    const char e = cursor.line[cursor.at++];
    switch (e) {
      case 'a': out->push_back('\a'); continue;
      case 'b': out->push_back('\b'); continue;
      case 'f': out->push_back('\f'); continue;
      case 'n': out->push_back('\n'); continue;
      case 'r': out->push_back('\r'); continue;
      case 't': out->push_back('\t'); continue;
      case 'v': out->push_back('\v'); continue;
      case '\\':
      case '"': out->push_back(e); continue;
      default: break;
    }
    if (IsOctal(e)) {
      auto value = static_cast<unsigned>(e - '0');
      for (int k = 0; k < 2 && !cursor.done() && IsOctal(cursor.peek()); ++k) {
        value = value * 8 + static_cast<unsigned>(cursor.line[cursor.at++] - '0');
      }
      out->push_back(static_cast<char>(value & 0xFF));
      continue;
    }
    if (e == 'x' && !cursor.done() && HexValue(cursor.peek()) >= 0) {
      unsigned value = 0;
      while (!cursor.done() && HexValue(cursor.peek()) >= 0) {
        value = (value * 16 + static_cast<unsigned>(HexValue(cursor.line[cursor.at++]))) & 0xFF;
      }
      out->push_back(static_cast<char>(value));
      continue;
    }
    return PoError{cursor.number, escape_column, std::string("invalid escape sequence '\\") + e + "'"};
  }
  cursor.SkipSpace();
  if (!cursor.done()) return PoError{cursor.number, cursor.column(), "unexpected text after the string"};
  return std::nullopt;
}

enum class Field { kNone, kContext, kId, kIdPlural, kStr };

struct Pending {
  PoEntry entry;
  bool has_id = false;
  bool has_str = false;
  bool plural = false;
  std::uint64_t plural_line = 0;
  Field last = Field::kNone;
  std::string* target = nullptr;  // where a continued string goes
  std::string ignored;            // msgid_plural, msgstr[1]...
};

std::string HeaderCharset(std::string_view header) {
  const std::size_t at = header.find("charset=");
  if (at == std::string_view::npos) return "UTF-8";
  std::size_t end = at + 8;
  while (end < header.size() && header[end] != '\n' && header[end] != ';' && header[end] != ' ') ++end;
  return std::string(header.substr(at + 8, end - at - 8));
}

}  // namespace

std::optional<PoError> ReadPo(std::string_view file, std::vector<PoEntry>* entries) {
  std::vector<PoEntry> read;
  bool fuzzy_flag = false;
  std::optional<std::string> charset;
  Pending pending;
  std::optional<PoError> error;

  const auto finish = [&]() -> std::optional<PoError> {
    if (!pending.has_id && !pending.entry.context) return std::nullopt;
    if (!pending.has_str) return PoError{pending.entry.line, 1, "an entry without msgstr"};
    if (pending.plural) {
      return PoError{pending.plural_line, 1,
                     "plural forms (msgid_plural, msgstr[N]) are not supported: a resource entry has one text"};
    }
    if (!pending.entry.context && pending.entry.msgid.empty() && !pending.entry.obsolete && !charset) {
      charset = HeaderCharset(pending.entry.msgstr);  // the header entry
    } else {
      read.push_back(std::move(pending.entry));
    }
    pending = Pending();
    return std::nullopt;
  };

  std::size_t at = 0;
  std::uint64_t number = 0;
  if (file.substr(0, 3) == "\xEF\xBB\xBF") at = 3;
  while (at < file.size() || number == 0) {
    ++number;
    std::size_t end = at;
    while (end < file.size() && file[end] != '\n' && file[end] != '\r') ++end;
    Cursor cursor{file.substr(at, end - at), 0, number, number == 1 ? at : 0};
    at = end + LineEndLength(file, end);
    if (end >= file.size() && cursor.line.empty()) break;

    bool obsolete = false;
    cursor.SkipSpace();
    if (!cursor.done() && cursor.peek() == '#') {
      const std::string_view rest = cursor.line.substr(cursor.at);
      if (rest.substr(0, 2) == "#~" && rest.substr(0, 3) != "#~|") {
        obsolete = true;
        cursor.at += 2;
        cursor.SkipSpace();
      } else {
        if (pending.has_str) {
          if ((error = finish())) return error;
        }
        if (rest.substr(0, 2) == "#,") {
          std::string_view flags = rest.substr(2);
          while (!flags.empty()) {
            const std::size_t comma = flags.find(',');
            std::string_view flag = flags.substr(0, comma);
            while (!flag.empty() && (flag.front() == ' ' || flag.front() == '\t')) flag.remove_prefix(1);
            while (!flag.empty() && (flag.back() == ' ' || flag.back() == '\t')) flag.remove_suffix(1);
            if (flag == "fuzzy") fuzzy_flag = true;
            if (comma == std::string_view::npos) break;
            flags.remove_prefix(comma + 1);
          }
        }
        continue;
      }
    }
    if (cursor.done()) {
      if (obsolete) continue;
      if ((error = finish())) return error;
      fuzzy_flag = false;
      continue;
    }

    if (cursor.peek() == '"') {
      if (pending.target == nullptr) return PoError{number, cursor.column(), "a string that continues no keyword"};
      if ((error = ReadString(cursor, pending.target))) return error;
      continue;
    }

    std::size_t word_end = cursor.at;
    while (word_end < cursor.line.size() && cursor.line[word_end] != ' ' && cursor.line[word_end] != '\t' &&
           cursor.line[word_end] != '"') {
      ++word_end;
    }
    const std::string_view keyword = cursor.line.substr(cursor.at, word_end - cursor.at);
    const std::uint64_t keyword_column = cursor.column();
    cursor.at = word_end;
    const auto start_entry = [&]() {
      pending.entry.line = number;
      pending.entry.obsolete = obsolete;
      pending.entry.fuzzy = fuzzy_flag;
      fuzzy_flag = false;
    };
    if (keyword == "msgctxt") {
      if (pending.has_str || pending.has_id) {
        if (!pending.has_str) return PoError{number, keyword_column, "msgctxt where msgstr was expected"};
        if ((error = finish())) return error;
      }
      if (pending.entry.context) return PoError{number, keyword_column, "a second msgctxt"};
      start_entry();
      pending.entry.context.emplace();
      pending.target = &*pending.entry.context;
    } else if (keyword == "msgid") {
      if (pending.has_str) {
        if ((error = finish())) return error;
      } else if (pending.has_id) {
        return PoError{number, keyword_column, "msgid where msgstr was expected"};
      }
      if (!pending.entry.context) start_entry();
      pending.has_id = true;
      pending.target = &pending.entry.msgid;
    } else if (keyword == "msgid_plural") {
      if (!pending.has_id || pending.has_str) return PoError{number, keyword_column, "msgid_plural without msgid"};
      pending.plural = true;
      pending.plural_line = number;
      pending.ignored.clear();
      pending.target = &pending.ignored;
    } else if (keyword == "msgstr" || keyword.substr(0, 7) == "msgstr[") {
      if (!pending.has_id) return PoError{number, keyword_column, "msgstr without msgid"};
      if (keyword != "msgstr") {
        if (!pending.plural) {
          pending.plural = true;
          pending.plural_line = number;
        }
        pending.ignored.clear();
        pending.target = &pending.ignored;
      } else {
        if (pending.has_str) return PoError{number, keyword_column, "a second msgstr"};
        pending.entry.msgstr_line = number;
        pending.target = &pending.entry.msgstr;
      }
      pending.has_str = true;
    } else {
      return PoError{number, keyword_column,
                     "syntax error: expected a keyword (msgctxt, msgid, msgstr), a string or a comment"};
    }
    if ((error = ReadString(cursor, pending.target))) return error;
  }
  if ((error = finish())) return error;

  // The strings in UTF-8: checked as they are, or converted from the
  // charset the header names.
  std::string name = charset ? *charset : "UTF-8";
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (upper == "CHARSET" || upper == "ASCII" || upper == "US-ASCII") name = "UTF-8";  // the template's placeholder
  const auto encoding = ResourceEncoding::Open(name);
  if (!encoding) return PoError{1, 1, "the header names the charset '" + name + "', which this system cannot convert"};
  for (PoEntry& entry : read) {
    for (std::string* text : {entry.context ? &*entry.context : nullptr, &entry.msgid, &entry.msgstr}) {
      if (text == nullptr) continue;
      std::string utf8;
      if (const auto bad = encoding->Decode(*text, &utf8)) {
        const std::uint64_t line = text == &entry.msgstr ? entry.msgstr_line : entry.line;
        char hex[3] = {"0123456789abcdef"[static_cast<unsigned char>((*text)[*bad]) >> 4],
                       "0123456789abcdef"[static_cast<unsigned char>((*text)[*bad]) & 15], 0};
        return PoError{line, 1,
                       "byte 0x" + std::string(hex) + " is not a character in " + encoding->name() +
                           ", the charset the header names"};
      }
      *text = std::move(utf8);
    }
  }
  *entries = std::move(read);
  return std::nullopt;
}

}  // namespace talvane_cli
