// talvane pseudo BASE [-o OUT] [--expand PERCENT] [--encoding ENC]
//
// Writes BASE again as import would write a translation of it, each live
// entry's text (the bytes after its first "=") replaced by its
// pseudo-translation (translation/pseudo_text.h), every other byte as it
// was: headers, notes, blank lines, dead lines, line ends, ids as written.
// So the file loads where BASE did, with the same sections and ids, and
// exporting it as a translation of BASE and importing that gives it back.
//
// Each text written is checked before it is taken, and BASE's text is kept
// where one would fail: every character is one of ENC and reads back as
// itself, the line stays an entry (a text ending in "]" can turn "[x=..."
// into a header: then a "!" follows the "]"), and the placeholders read as
// BASE's do, as compare reads them.
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "cli/command_line.h"
#include "commands/commands.h"
#include "commands/translation_common.h"
#include "resource/line_shape.h"
#include "translation/placeholders.h"
#include "translation/pseudo_text.h"

namespace talvane_cli {
namespace {

constexpr unsigned kDefaultExpand = 30;
constexpr unsigned kLargestExpand = 1000;

constexpr std::array<Positional, 1> kPositionals{{{.name = "BASE"}}};
constexpr std::array<Option, 3> kOptions{{
    {.name = "output",
     .alias = 'o',
     .value = "OUT",
     .help = "write to OUT (through a temporary file beside it, renamed over it) instead of standard output."},
    {.name = "expand",
     .value = "PERCENT",
     .help = "pad each text by PERCENT of its characters, rounded up (30 without it; 0 to 1000), as a translation "
             "is often longer than its base."},
    {.name = "encoding",
     .value = "ENC",
     .help = "the encoding of BASE and of the file written (UTF-8 without it); only look-alikes that ENC holds are "
             "used (CP1252: accented letters, CP932: full-width ones), other letters stay as they are."},
}};
constexpr std::array<Example, 1> kExamples{{
    {"talvane pseudo resources.txt -o qps.txt",
     "Writes qps.txt laid out line for line like resources.txt, each text pseudo-translated: 1=Open becomes "
     "1=[Open !] with each letter of Open accented. A program run on qps.txt shows which of its texts come from "
     "the file, and a text it cuts lacks its closing bracket."},
}};

}  // namespace

int RunPseudo(Context& context, const ParsedArgs& parsed);

const Command kPseudoCommand{
    .name = "pseudo",
    .positionals = kPositionals,
    .options = kOptions,
    .description =
        "Write a pseudo-translation of BASE, for testing a program before any translation exists: in each live "
        "entry's text every ASCII letter becomes an accented look-alike (o an o with an acute accent), the text is "
        "padded with "
        "\" !!!\" by a share of its length (--expand) and bracketed, so that a text the program cuts shows without "
        "its \"]\". Printf placeholders (%s, %5.2f, %1$d, %I64d) and %% are kept as they are, and so is every "
        "character but ASCII letters; an empty text stays empty. Every other byte of BASE is written as it is "
        "(headers, notes, blank lines, dead lines, line ends, ids as written), as import writes a translation, so "
        "the file loads with the same sections and ids, passes compare against BASE, and exporting it as BASE's "
        "translation and importing that gives it back byte for byte. A text whose line would read as a header "
        "ends in \"]!\".",
    .exit_status =
        "0, 2 when BASE could not be loaded or is not in ENC, or OUT could not be written (an existing OUT is then "
        "left as it was).",
    .examples = kExamples,
    .run = RunPseudo,
};

namespace {

std::vector<Code> ProblemCodes(std::string_view base, std::string_view translation) {
  std::vector<Code> codes;
  for (const PlaceholderProblem& problem : ComparePlaceholders(base, translation)) codes.push_back(problem.code);
  return codes;
}

// The pseudo-translation of `entry`'s text in `encoding`, or nothing where
// BASE's text must stay (see the file's comment).
std::optional<std::string> PseudoEntryText(const ResourceFile& base, const ResourceEntry& entry, const EntryLine& line,
                                           const ResourceEncoding& encoding, const PseudoAlphabet& alphabet,
                                           unsigned expand) {
  const std::string_view text = base.TextOf(entry);
  if (text.empty()) return std::nullopt;
  std::string bytes;
  if (encoding.is_utf8()) {
    bytes = PseudoText(text, alphabet, expand);
  } else {
    const std::string pseudo = PseudoText(encoding.ToUtf8(text), alphabet, expand);
    std::string back;
    if (encoding.Encode(pseudo, &bytes) || encoding.Decode(bytes, &back) || back != pseudo) return std::nullopt;
  }
  if (bytes.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) return std::nullopt;
  const std::string_view before_text = std::string_view(base.bytes).substr(line.begin, line.text_begin - line.begin);
  if (HeaderNameOf(std::string(before_text) + bytes)) {
    bytes += '!';
    if (HeaderNameOf(std::string(before_text) + bytes)) return std::nullopt;
  }
  if (ProblemCodes(text, bytes) != ProblemCodes(text, text)) return std::nullopt;
  return bytes;
}

}  // namespace

int RunPseudo(Context& context, const ParsedArgs& parsed) {
  const auto output = parsed.Value("output");
  unsigned expand = kDefaultExpand;
  if (const auto given = parsed.Value("expand")) {
    const auto percent = ParseUint32(*given);
    if (!percent || *percent > kLargestExpand) {
      return ReportUsageError(context, "--expand takes a percentage from 0 to 1000, not '" + *given + "'");
    }
    expand = *percent;
  }
  const auto encoding = ParseEncoding(context, parsed);
  if (!encoding) return kExitFailure;
  if (RefuseOutputOverInput(context, output, {parsed.positionals.data()})) return kExitFailure;

  FileSource base_source(parsed.positionals[0], context.files, context.in);
  const auto base = std::make_unique<ResourceFile>();
  ResourcePlan plan;
  plan.lines = true;
  if (!LoadInEncoding(context, base_source, *encoding, base.get(), plan)) return kExitFailure;

  // A look-alike is taken only where it reads back as itself: no best fit.
  const PseudoAlphabet alphabet([&](std::string_view character) {
    std::string bytes;
    std::string back;
    return !encoding->Encode(character, &bytes) && !encoding->Decode(bytes, &back) && back == character &&
           bytes.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
  });

  // BASE again, line by line, the live entries' texts replaced.
  ResultOutput result(context, output, false);
  const std::string_view bytes(base->bytes);
  std::size_t copied = 0;  // bytes of BASE dealt with
  std::size_t entry_index = 0;
  for (const EntryLine& line : base->lines) {
    if (!line.live) continue;
    const ResourceEntry& entry = base->entries[entry_index++];
    if (const auto text = PseudoEntryText(*base, entry, line, *encoding, alphabet, expand)) {
      result << bytes.substr(copied, line.text_begin - copied) << *text;
      copied = line.end;
    }
  }
  result << bytes.substr(copied);
  return result.Finish(kExitOk);
}

}  // namespace talvane_cli
