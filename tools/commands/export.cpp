// talvane export BASE [TRANSLATION] [-o OUT] [--format po|xliff] [--language LL]
//                [--source-language LL] [--update PO] [--previous OLD_BASE] [--encoding ENC]
//
// Writes a translation file with one unit for each entry a program can get
// from BASE, in file order: the table as the library loads it, so a later
// duplicate, an entry before the first header or a line hidden by a
// byte-order mark has none. With TRANSLATION, each unit carries the text
// that a program gets from it for the same key (section names folded as
// the library folds them); a unit it lacks is untranslated, and its entries
// that BASE lacks follow as obsolete units, so no translator's text is
// lost. A translation's text that is BASE's own (or OLD_BASE's) is the copy
// an import leaves for an untranslated unit, and exported untranslated. With
// OLD_BASE, a unit whose base text changed since is marked for review, with
// the old text beside it.
//
// With --update, the translation's PO is the master of its state, as
// msgmerge treats it: its units keep their translation, fuzzy flag and
// comments; a unit whose msgid is no longer BASE's text becomes fuzzy.
// Remarks and sections no lookup reaches, in BASE, and look-alike headers in
// TRANSLATION are warned of (exit 1) and the units carry a note.
//
// Nothing is written until everything is known to be writable: the output
// goes out as it is made, with -o into a temporary file renamed over OUT at
// the end, else held in an unnamed temporary file until it is whole; a
// refusal part way leaves nothing.
#include <algorithm>
#include <array>
#include <memory>

#include "commands/commands.h"
#include "commands/translation_common.h"
#include "report/escape.h"
#include "report/message.h"
#include "resource/line_shape.h"
#include "translation/placeholders.h"
#include "translation/po_file.h"
#include "translation/xliff_file.h"

#ifndef TALVANE_VERSION_TEXT
#error "TALVANE_VERSION_TEXT comes from the CMake project version"
#endif

namespace talvane_cli {
namespace {

constexpr std::array<Positional, 2> kPositionals{{{.name = "BASE"}, {.name = "TRANSLATION", .optional = true}}};
constexpr std::array<Option, 7> kOptions{{
    {.name = "output",
     .alias = 'o',
     .value = "OUT",
     .help = "write to OUT (through a temporary file beside it, renamed over it) instead of standard output."},
    {.name = "format",
     .value = "po|xliff",
     .help = "PO (gettext) or XLIFF 1.2; without it, from OUT's extension (.po, .pot, .xlf, .xliff), else PO."},
    {.name = "language",
     .value = "LL",
     .help = "the translation's language, for the PO header's Language and XLIFF's target-language; without it, "
             "from a TRANSLATION named like fr.txt or app.de.txt (none for a template)."},
    {.name = "source-language", .value = "LL", .help = "XLIFF's source-language (en without it)."},
    {.name = "update",
     .value = "PO",
     .help = "the translation's PO file, the master of its state: each unit it has for an entry of BASE keeps its "
             "translation, its fuzzy flag and the translator's comments, and is marked fuzzy (with the old text as "
             "#| msgid) where BASE's text is not the msgid any more; only entries it lacks take TRANSLATION's text. "
             "Its other units follow as obsolete. Written back to PO unless -o names another file."},
    {.name = "previous",
     .value = "OLD_BASE",
     .help = "an earlier BASE: a unit whose base text changed since is marked fuzzy, with the old text as #| msgid "
             "(XLIFF: state needs-review-translation); an obsolete unit's msgid is its text in OLD_BASE, and an "
             "untranslated entry whose text OLD_BASE had under another key gets that key's translation as a fuzzy "
             "suggestion."},
    {.name = "encoding",
     .value = "ENC",
     .help = "the encoding of the resource files, such as CP1252, CP1250, CP1251 or CP932 (UTF-8 without it); a "
             "byte that is no character in it is an error at FILE:LINE:COLUMN."},
}};
constexpr std::array<Example, 2> kExamples{{
    {"talvane export en.txt de.txt -o de.po",
     "Writes a PO file for a translator's tool (Poedit, Weblate): one unit an entry of en.txt, each carrying the "
     "text of de.txt under the same section and id, if it has one."},
    {"talvane export en.txt --update de.po",
     "After en.txt changed: merges de.po with it as msgmerge does, keeping what is translated, fuzzy and "
     "untranslated, and marking fuzzy what en.txt changed."},
}};

}  // namespace

int RunExport(Context& context, const ParsedArgs& parsed);

const Command kExportCommand{
    .name = "export",
    .positionals = kPositionals,
    .options = kOptions,
    .description =
        "Write a translation file (PO, or XLIFF 1.2) with one unit for each entry a program gets from BASE, in file "
        "order: later duplicates, entries before the first header and lines hidden by a byte-order mark have none. "
        "Without TRANSLATION it is a template; with it, each unit carries the translation's text for the same key, "
        "matched as the library matches (section names folded for ASCII letters only), a unit it lacks is "
        "untranslated, so is a text that is BASE's own (the copy an import leaves for an untranslated unit), and its "
        "entries that BASE lacks follow as obsolete units (#~ in PO). With --update, the translation's PO is the "
        "master of its state, merged as msgmerge merges it. A PO unit is msgctxt "
        "\"[Section]ID\" (the section as written, the id in decimal), the base text as msgid, #: BASE:LINE, the prose "
        "lines right above the entry as #. notes, and #, c-format where the text is a format as compare reads it by "
        "default (a placeholder, Microsoft's included, or %%). Dates in the header are the template's placeholders, so "
        "the output depends only on the input. An empty translation "
        "cannot be told from none in PO: msgstr \"\" is untranslated. XML 1.0 cannot carry most control characters: "
        "a text with one is refused for XLIFF.",
    .exit_status =
        "0; 1 when a warning was given (a remark or a section no lookup reaches in BASE, a look-alike header in "
        "TRANSLATION that files its texts under the wrong section), the file still written; 2 when a file could not "
        "be loaded or holds what the format cannot carry (nothing is written).",
    .examples = kExamples,
    .run = RunExport,
};

namespace {

// A resource file the export reads, with its name.
struct ExportInput {
  std::unique_ptr<FileSource> source;
  std::unique_ptr<ResourceFile> file;
};

// Loads `path` (with the notes above each entry for the base), or reports
// why not and gives nothing.
std::optional<ExportInput> LoadInput(Context& context, const std::string& path, const ResourceEncoding& encoding,
                                     bool notes, LineWatcher* watcher = nullptr) {
  ExportInput input{std::make_unique<FileSource>(path, context.files, context.in), std::make_unique<ResourceFile>()};
  ResourcePlan plan;
  plan.notes = notes;
  plan.watcher = watcher;
  if (!LoadInEncoding(context, *input.source, encoding, input.file.get(), plan)) return std::nullopt;
  return input;
}

// The lines of a translation that look like a header and are none (a tab
// before "[", text after "]"): the entries below them are filed under the
// section above, where their texts become the translations of that
// section's entries, as compare finds.
class LookalikeWatcher final : public LineWatcher {
 public:
  struct Lookalike {
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    std::string text;
    HeaderMiss miss = HeaderMiss::kNone;
  };
  void OnEntryLine(const talvane::Line& line, std::string_view) override { Note(line); }
  void OnIgnoredLine(const talvane::Line& line, talvane::IgnoredLine why) override {
    if (why != talvane::IgnoredLine::kBlank) Note(line);
  }
  std::vector<Lookalike> found;

 private:
  void Note(const talvane::Line& line) {
    const HeaderLookalike look = ExplainNonHeader(line.text);
    if (look.miss != HeaderMiss::kNone) found.push_back({line.number, look.at + 1, std::string(line.text), look.miss});
  }
};

// The PO that --update merges, its units (the header left out) in file
// order, and by context.
struct OldPo {
  std::string name;
  std::string header;  // its header's fields, kept
  std::vector<PoEntry> entries;
  std::vector<std::pair<std::string_view, std::size_t>> by_context;  // sorted; live units before obsolete ones
  std::vector<unsigned char> used;                                   // by entry: a unit of BASE took it

  const PoEntry* Take(std::string_view context) {
    const auto it = std::lower_bound(by_context.begin(), by_context.end(), context,
                                     [](const auto& known, std::string_view wanted) { return known.first < wanted; });
    if (it == by_context.end() || it->first != context || used[it->second]) return nullptr;
    // The others of the same context (an obsolete copy) go with it.
    for (auto same = it; same != by_context.end() && same->first == context; ++same) used[same->second] = 1;
    return &entries[it->second];
  }
  bool Has(std::string_view context) const {
    return std::binary_search(by_context.begin(), by_context.end(), std::pair(context, std::size_t{0}),
                              [](const auto& a, const auto& b) { return a.first < b.first; });
  }
};

// Reads the PO of --update, or reports why not.
std::optional<OldPo> ReadOldPo(Context& context, const std::string& path) {
  if (path.ends_with(".xlf") || path.ends_with(".xliff")) {
    ReportUsageError(context, "--update takes a PO file, not '" + path + "'");
    return std::nullopt;
  }
  FileSource source(path, context.files, context.in);
  talvane::ByteBuffer bytes;
  if (const auto status = source.Read(&bytes); status != talvane::LoadStatus::kOk) {
    ReportLoadFailure(context, source.argument(), status);
    return std::nullopt;
  }
  OldPo po;
  po.name = std::string(source.name());
  const std::string_view document(bytes.size() == 0 ? "" : bytes.data(), bytes.size());
  if (const auto error = ReadPo(
          document, [&](PoEntry&& entry) { po.entries.push_back(std::move(entry)); }, &po.header)) {
    ReportFileError(context, po.name, error->line, error->column, error->message);
    return std::nullopt;
  }
  for (std::size_t i = 0; i < po.entries.size(); ++i) {
    if (po.entries[i].context) po.by_context.emplace_back(*po.entries[i].context, i);
  }
  std::stable_sort(po.by_context.begin(), po.by_context.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return !po.entries[a.second].obsolete && po.entries[b.second].obsolete;
  });
  po.used.assign(po.entries.size(), 0);
  return po;
}

// A translation whose text some key had, to offer where that text moved
// to another key: (the text, its translation, the key it had).
struct Suggestion {
  std::string source;
  std::string target;
  std::string context;
};

// Makes each unit from the files and hands it to the format, which refuses
// a text it cannot carry: reported, and then nothing more is made.
class UnitMaker {
 public:
  UnitMaker(Context& context, const ResourceEncoding& encoding, TranslationWriter& writer)
      : context_(context), encoding_(encoding), writer_(writer) {}

  // A unit for each entry of the base, with its translation and old text:
  // from the PO of --update where it has the unit, else from the
  // translation and the old base.
  bool Base(const ExportInput& base, const ExportInput* translation, const ExportInput* old_base, OldPo* old_po) {
    const std::string_view base_name = base.source->name();
    const ResourceFile& file = *base.file;
    const std::vector<Suggestion> suggestions = SuggestionsOf(base, translation, old_base, old_po);
    std::size_t warned_header = file.headers.size();
    for (const ResourceEntry& entry : file.entries) {
      TranslationUnit unit;
      const std::string_view section = file.SectionOf(entry);
      const std::string_view text = file.TextOf(entry);
      const std::uint64_t line = file.LineNumberOf(entry);
      unit.context = ContextOf(encoding_.ToUtf8(section), entry.id);
      unit.source = encoding_.ToUtf8(text);
      unit.c_format = FormatOf(unit.source, PrintfDialect::kMsvc).format;  // as compare reads it
      unit.reference = std::string(base_name) + ":" + std::to_string(line);
      unit.line = line;
      if (!Carried(unit.context, base_name, line, 0, "the section name of " + unit.context) ||
          !Carried(unit.source, base_name, line, file.TextColumnOf(entry), "the text of " + unit.context)) {
        return false;
      }
      for (std::size_t i = 0; i < file.NoteCount(entry); ++i) {
        unit.notes.push_back(encoding_.ToUtf8(file.NoteOf(entry, i)));
        if (!Carried(unit.notes.back(), base_name, line, 0, "a note above " + unit.context)) return false;
      }
      if (entry.remark) {
        Warn(base_name, line,
             "the remark '" + unit.context +
                 "' has a '=' in it: it is an entry with id 0 to the "
                 "library, exported as one; a translation of it is read as an entry too");
        unit.notes.emplace_back(
            "talvane: this is a remark with '=' in it, which the library reads as an entry with id 0; no program is "
            "likely to ask for it: leave it untranslated unless it is meant as an entry");
      }
      if (!section.empty() && (section.front() == ' ' || section.back() == ' ')) {
        if (entry.header != warned_header) {
          warned_header = static_cast<std::size_t>(entry.header);
          Warn(base_name, file.HeaderLineOf(entry),
               "the section name '" + encoding_.ToUtf8(section) +
                   "' has spaces at its edge; lookups trim the name they are given, so no program reaches its "
                   "entries: they are exported with a note");
        }
        unit.notes.emplace_back(
            "talvane: the section name has spaces at its edge; lookups trim the name they are "
            "given, so no program reaches this entry");
      }
      const PoEntry* old = old_po != nullptr ? old_po->Take(unit.context) : nullptr;
      if (old != nullptr) {
        // The PO is the master: its state, its drafts, its comments.
        unit.comments = old->comments;
        if (!old->msgstr.empty()) {
          unit.target = old->msgstr;
          if (old->msgid != unit.source) {
            unit.previous = old->msgid;
          } else if (old->fuzzy) {
            unit.fuzzy = true;
            if (old->previous && *old->previous != unit.source) unit.previous = old->previous;
          }
        }
        if (!CarriedAll(unit, old_po->name, old->line)) return false;
      } else if (translation != nullptr) {
        // A text that is the base's own, now or in the old base, is the
        // copy an import leaves for an untranslated unit: untranslated.
        const auto translated = translation->file->FindText(section, entry.id);
        const auto old_text = old_base != nullptr ? old_base->file->FindText(section, entry.id) : std::nullopt;
        if (translated && *translated != text && translated != old_text) {
          unit.target = encoding_.ToUtf8(*translated);
          if (!CarriedFrom(*unit.target, *translation, section, entry.id, "the translation of " + unit.context)) {
            return false;
          }
        }
      }
      if (old == nullptr && old_base != nullptr) {
        const auto old_text = old_base->file->FindText(section, entry.id);
        if (old_text && *old_text != text) {
          unit.previous = encoding_.ToUtf8(*old_text);
          if (!CarriedFrom(*unit.previous, *old_base, section, entry.id, "the old text of " + unit.context)) {
            return false;
          }
        }
      }
      if (!unit.target) Suggest(suggestions, &unit);
      writer_.Unit(unit);
    }
    return true;
  }

  // The units only the PO of --update has, obsolete, as it has them (an
  // untranslated one is dropped, as msgmerge drops it).
  bool ObsoleteOfPo(OldPo& old_po) {
    for (std::size_t i = 0; i < old_po.entries.size(); ++i) {
      const PoEntry& old = old_po.entries[i];
      if (old_po.used[i] || !old.context || old.msgstr.empty()) continue;
      TranslationUnit unit;
      unit.context = *old.context;
      unit.source = old.msgid;
      unit.target = old.msgstr;
      unit.comments = old.comments;
      unit.line = old.line;
      unit.obsolete = true;
      if (!CarriedAll(unit, old_po.name, old.line)) return false;
      old_po.used[i] = 1;
      writer_.Unit(unit);
    }
    return true;
  }

  // The entries only the translation has: obsolete, kept, unless the PO of
  // --update has them already. The msgid is the entry's text in the old
  // base where it has one, so that msgmerge can match it again.
  bool Obsolete(const ExportInput& base, const ExportInput& translation, const ExportInput* old_base, OldPo* old_po) {
    const ResourceFile& file = *translation.file;
    const std::string_view name = translation.source->name();
    for (const ResourceEntry& entry : file.entries) {
      const std::string_view section = file.SectionOf(entry);
      if (base.file->FindText(section, entry.id)) continue;
      TranslationUnit unit;
      unit.context = ContextOf(encoding_.ToUtf8(section), entry.id);
      if (old_po != nullptr && old_po->Has(unit.context)) continue;
      unit.target = encoding_.ToUtf8(file.TextOf(entry));
      const auto old_text = old_base != nullptr ? old_base->file->FindText(section, entry.id) : std::nullopt;
      unit.source = old_text ? encoding_.ToUtf8(*old_text) : *unit.target;
      if (old_text && !CarriedFrom(unit.source, *old_base, section, entry.id, "the old text of " + unit.context)) {
        return false;
      }
      unit.line = file.LineNumberOf(entry);
      unit.obsolete = true;
      if (!Carried(unit.context, name, unit.line, 0, "the section name of " + unit.context) ||
          !Carried(*unit.target, name, unit.line, file.TextColumnOf(entry), "the text of " + unit.context)) {
        return false;
      }
      writer_.Unit(unit);
    }
    return true;
  }

  // Whether any warning was given.
  bool warned() const { return warned_; }

  // A warning for each look-alike header of the translation.
  void WarnOfLookalikes(std::string_view name, const std::vector<LookalikeWatcher::Lookalike>& found) {
    for (const LookalikeWatcher::Lookalike& look : found) {
      std::string_view why;
      switch (look.miss) {
        case HeaderMiss::kNone: continue;
        case HeaderMiss::kWhiteSpaceBeforeBracket: why = "white space before '['"; break;
        case HeaderMiss::kTextAfterBracket: why = "text after ']'"; break;
        case HeaderMiss::kNoClosingBracket: why = "no ']' at its end"; break;
      }
      StringOutput message;
      WriteQuoted(message << "line ", look.text);
      message << " is no header (" << why
              << "): the entries below it are filed under the section above, and exported as the translations of "
                 "that section's entries (compare finds the same)";
      WriteFileMessage(context_.err, name, look.line, look.column, Severity::kWarning, message.text());
      warned_ = true;
    }
  }

 private:
  void Warn(std::string_view file, std::uint64_t line, std::string_view message) {
    WriteFileMessage(context_.err, file, line, 0, Severity::kWarning, message);
    warned_ = true;
  }

  // Whether the format carries a unit's strings from the PO of --update.
  bool CarriedAll(const TranslationUnit& unit, std::string_view file, std::uint64_t line) {
    if (unit.target && !Carried(*unit.target, file, line, 0, "the translation of " + unit.context)) return false;
    if (unit.previous && !Carried(*unit.previous, file, line, 0, "the old text of " + unit.context)) return false;
    if (unit.obsolete && (!Carried(unit.context, file, line, 0, "the context " + unit.context) ||
                          !Carried(unit.source, file, line, 0, "the msgid of " + unit.context))) {
      return false;
    }
    return std::ranges::all_of(unit.comments, [&](const std::string& comment) {
      return Carried(comment, file, line, 0, "a comment of " + unit.context);
    });
  }

  // The translations that an entry whose text moved to another key may be
  // offered: the obsolete-to-be units of the PO of --update, and the
  // translations of the old base's keys that the base no longer has. By
  // text, sorted; the first for each text counts.
  std::vector<Suggestion> SuggestionsOf(const ExportInput& base, const ExportInput* translation,
                                        const ExportInput* old_base, const OldPo* old_po) {
    std::vector<Suggestion> found;
    if (old_po != nullptr) {
      for (const PoEntry& old : old_po->entries) {
        if (old.context && !old.msgstr.empty() && !old.fuzzy && !InBase(base, *old.context)) {
          found.push_back({old.msgid, old.msgstr, *old.context});
        }
      }
    }
    if (old_base != nullptr && translation != nullptr) {
      const ResourceFile& old_file = *old_base->file;
      for (const ResourceEntry& entry : old_file.entries) {
        const std::string_view section = old_file.SectionOf(entry);
        if (base.file->FindText(section, entry.id)) continue;
        const auto translated = translation->file->FindText(section, entry.id);
        if (!translated || translated->empty()) continue;
        found.push_back({encoding_.ToUtf8(old_file.TextOf(entry)), encoding_.ToUtf8(*translated),
                         ContextOf(encoding_.ToUtf8(section), entry.id)});
      }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Suggestion& a, const Suggestion& b) { return a.source < b.source; });
    return found;
  }
  // Whether the base has an entry by the context `context` names.
  bool InBase(const ExportInput& base, const std::string& context) {
    const auto name = ParseContext(context);
    std::string section;
    return name && !encoding_.Encode(name->section, &section) && base.file->FindText(section, name->id);
  }

  // The first suggestion for the unit's text, if any, as a fuzzy
  // translation with a note of where it comes from.
  void Suggest(const std::vector<Suggestion>& suggestions, TranslationUnit* unit) {
    const auto it =
        std::lower_bound(suggestions.begin(), suggestions.end(), unit->source,
                         [](const Suggestion& known, const std::string& text) { return known.source < text; });
    if (it == suggestions.end() || it->source != unit->source || writer_.FirstUncarried(it->target)) return;
    unit->target = it->target;
    unit->fuzzy = true;
    unit->notes.push_back("talvane: the same text was " + it->context + "; its translation is offered for review");
  }

  // Whether the format carries `utf8`; if not, reports it at `line` and
  // `column` of `file` (0: the line only) and returns false.
  bool Carried(std::string_view utf8, std::string_view file, std::uint64_t line, std::uint64_t column,
               std::string_view what) {
    const auto bad = writer_.FirstUncarried(utf8);
    if (!bad) return true;
    ReportFileError(context_, file, line, column == 0 ? 0 : column + (encoding_.is_utf8() ? *bad : 0),
                    std::string(what) + " holds the control character " + DescribeCharacter(utf8, *bad) +
                        std::string(writer_.WhyUncarried()));
    return false;
  }
  // The same for the text of (section, id) in `input`, at its place there.
  bool CarriedFrom(std::string_view utf8, const ExportInput& input, std::string_view section, std::uint32_t id,
                   std::string_view what) {
    if (!writer_.FirstUncarried(utf8)) return true;
    const ResourceEntry* entry = input.file->Find(section, id);
    return Carried(utf8, input.source->name(), input.file->LineNumberOf(*entry), input.file->TextColumnOf(*entry),
                   what);
  }

  Context& context_;
  const ResourceEncoding& encoding_;
  TranslationWriter& writer_;
  bool warned_ = false;
};

}  // namespace

int RunExport(Context& context, const ParsedArgs& parsed) {
  const auto update = parsed.Value("update");
  // --update writes the PO back where -o names no other file.
  const auto output = parsed.Has("output") ? parsed.Value("output") : update;
  bool xliff = false;
  if (parsed.Has("format")) {
    const auto format = ParseFormat(context, parsed);
    if (!format) return kExitFailure;
    xliff = *format == 1;
  } else if (output) {
    xliff = output->ends_with(".xlf") || output->ends_with(".xliff");
  }
  const auto encoding = ParseEncoding(context, parsed);
  if (!encoding) return kExitFailure;
  const auto previous_base = parsed.Value("previous");
  const std::string* translation_name = parsed.positionals.size() == 2 ? &parsed.positionals[1] : nullptr;
  const std::string* previous_name = previous_base ? &*previous_base : nullptr;
  // The PO of --update is read whole before anything is written: it may be
  // the output.
  if (RefuseOutputOverInput(context, output, {parsed.positionals.data(), translation_name, previous_name}))
    return kExitFailure;

  const auto base = LoadInput(context, parsed.positionals[0], *encoding, true);
  if (!base) return kExitFailure;
  std::optional<ExportInput> translation;
  LookalikeWatcher lookalikes;
  if (parsed.positionals.size() == 2) {
    translation = LoadInput(context, parsed.positionals[1], *encoding, false, &lookalikes);
    if (!translation) return kExitFailure;
  }
  std::optional<ExportInput> old_base;
  if (previous_base) {
    old_base = LoadInput(context, *previous_base, *encoding, false);
    if (!old_base) return kExitFailure;
  }
  std::optional<OldPo> old_po;
  if (update) {
    old_po = ReadOldPo(context, *update);
    if (!old_po) return kExitFailure;
  }

  TranslationHeader header;
  header.original = std::string(base->source->name());
  header.template_only = !translation && !old_po;
  if (const auto language = parsed.Value("language")) {
    header.language = *language;
  } else if (translation) {
    header.language = LanguageOfFileName(translation->source->argument());
  } else if (update) {
    header.language = LanguageOfFileName(*update);
  }
  if (old_po) header.kept_fields = old_po->header;
  header.source_language = parsed.Value("source-language").value_or("en");
  header.generator = "talvane " TALVANE_VERSION_TEXT;

  // Each unit is made, checked and written in turn; a refusal leaves
  // nothing written.
  ResultOutput text(context, output, true);
  const std::unique_ptr<TranslationWriter> writer = xliff ? MakeXliffWriter(text) : MakePoWriter(text);
  writer->Start(header);
  UnitMaker units(context, *encoding, *writer);
  if (translation) units.WarnOfLookalikes(translation->source->name(), lookalikes.found);
  OldPo* po = old_po ? &*old_po : nullptr;
  if (!units.Base(*base, translation ? &*translation : nullptr, old_base ? &*old_base : nullptr, po)) {
    return kExitFailure;
  }
  if (po != nullptr && !units.ObsoleteOfPo(*po)) return kExitFailure;
  if (translation && !units.Obsolete(*base, *translation, old_base ? &*old_base : nullptr, po)) return kExitFailure;
  writer->End();
  return text.Finish(units.warned() ? kExitFinding : kExitOk);
}

}  // namespace talvane_cli
