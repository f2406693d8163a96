#include "query/query_options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <string_view>
#include <utility>

#include "common/command_line_answer.h"

namespace velmorandet {
namespace {

struct FormatEntry {
  OutputFormat format;
  const char* name;
};

constexpr std::array<FormatEntry, 10> kFormats{{
    {OutputFormat::kNumbers, "numbers"},
    {OutputFormat::kNom, "nom"},
    {OutputFormat::kLines, "lines"},
    {OutputFormat::kPaper, "paper"},
    {OutputFormat::kBibtex, "bibtex"},
    {OutputFormat::kRis, "ris"},
    {OutputFormat::kMedline, "medline"},
    {OutputFormat::kJson, "json"},
    {OutputFormat::kCsv, "csv"},
    {OutputFormat::kTsv, "tsv"},
}};

struct SortEntry {
  SortKey key;
  const char* name;
};

constexpr std::array<SortEntry, 6> kSortKeys{{
    {SortKey::kNumber, "number"},
    {SortKey::kYear, "year"},
    {SortKey::kAuthor, "author"},
    {SortKey::kTitle, "title"},
    {SortKey::kJournal, "journal"},
    {SortKey::kIndex, "index"},
}};

// The dictionary context options: the field and the rule of each.
struct ContextOption {
  const char* name;
  FieldKind kind;
  bool wildcard;
};

constexpr std::array<ContextOption, 5> kContextOptions{{
    {"--title", kTitles, false},
    {"--title-pattern", kTitles, true},
    {"--author", kAuthors, false},
    {"--journal", kJournalReferences, false},
    {"--keyword", kKeywords, false},
}};

constexpr const char* kUsage = R"(usage: velmorandet-query [--bank DIR] [CONDITION...] [--in FILE.nom] [--sort KEY]
                         [--reverse] [--format F] [-o FILE] [--limit N] [--count]
                         [EXPRESSION]

Prints the references of a Velmorandet bank that meet every CONDITION given and the EXPRESSION,
in reference-number order unless --sort says otherwise; without either, every reference of the
bank. Each search runs as the browser's SELECT_REF runs it, with the same engine and the same
letter-case rule (a..z of a context taken in upper case and matching either case), and nothing
is cut at the browser's buffer of 1998 references.

Expression (as PubMed takes one; the arguments that are not options make it, joined by blanks):
  TERM               a word or a "quoted phrase", optionally followed by a field tag: [ti]
                     title, [au] author, [jo] journal reference, [kw] keyword, [ab] abstract,
                     [nm] index name, [dp] year; untagged, any of title, authors, journal,
                     keywords, abstract and index name. A term matches where it stands as a
                     substring of the field's value (of one author, of one keyword); in an
                     abstract "-" after its first character stands for any one character.
  smith j[au]        the words before a tag are one phrase; untagged words are separate terms
  transcript*        a '*' at the end of a term is PubMed's truncation: dropped, as every term
                     matches a part of a value
  müller[au]         letters beyond ASCII spelled as the builder spells them in the bank
                     (Muller, alpha-helix for α-helix)
  1990[dp]           references of 1990; 1990:1995[dp] of 1990 to 1995: the year is the
                     four-digit number in the last parentheses of the journal reference
  A AND B, A OR B    both; either
  A NOT B            A but not B
  ( )                group; without them AND, OR and NOT apply strictly left to right, and
                     terms side by side are joined by AND
  An expression that is not well formed stops the program with the line and column of the
  fault ("1:14: ')' without '('") and exit status 2.

Conditions (all must hold; the context options and --year may be repeated, each must hold):
  --title C          the title holds C as a plain substring, "-" being an ordinary character
                     (SELECT_REF, Titles)
  --title-pattern C  the title holds C with "-" after its first character standing for any one
                     character (the title context of "Set of different field contexts")
  --author C         one of the authors holds C as a plain substring (SELECT_REF, Authors)
  --journal C        the journal reference holds C as a plain substring (SELECT_REF, Journals)
  --keyword C        one of the keywords holds C as a plain substring (SELECT_REF, Keywords)
  --index NAME       the index name is exactly NAME (repeatable: any of the names)
  --number N         the reference number is N (repeatable: any of the numbers)
  --year Y[:Y]       the year is Y, or from the one Y to the other (as 1990:1995[dp])
  --abstract MOTIF   the abstract holds MOTIF, "-" after its first character standing for any
                     one character (SELECT_REF, Abstract); at most once
  --mismatches       with --abstract: the browser's approximate match ("Allow mismatches?" Y):
                     the first character equal, no two differing characters in a row, and at
                     least 70 per cent of the motif's characters equal
  --in FILE.nom      only the references of a reference-number file, found by its index names
                     when it has them (as the browser reads it), else by its numbers

Order:
  --sort KEY         number (default), year, author (the first author), title, journal or
                     index; text compared with a..z taken as A..Z; references with equal values
                     in reference-number order, those without the value at the end
  --reverse          the order of the values reversed (the ties and the references without the
                     value stay where --sort puts them)

Output:
  --format F         numbers (default): the reference number, a tab and the index name, one
                       reference a line; with --abstract and --mismatches also a tab, the
                       position of the match in the abstract (from 1), a tab, the aligned text
                       of the abstract, a tab and the marks ("*" where motif and text agree)
                     nom: a reference-number file with index names, as the browser's I/O_BLOCK
                       writes one (at most 32767 references)
                     lines: the print file's "VizAzerIef-like Format", every field marked
                     paper: the print file's "Paper References List"
                     bibtex, ris, medline: the reference formats of velmorandet-export
                     json: one JSON object a line per reference, with every field
                     csv, tsv: a header row, then one row a reference with the columns
                       number, index, authors, title, journal, year and keywords (authors and
                       keywords joined by "; "); csv quoted as RFC 4180 says (lines end in CR LF),
                       tsv with the tabs and line ends of a value made blanks
  -o FILE, --output FILE
                     write to FILE instead of standard output
  --limit N          only the first N references (of the order chosen)
  --count            print only the number of references found

  --bank DIR         the bank directory; without it the browser's own search: the directory
                     named by VELMORANDET_BANK, else ./VIZAZERI/, $HOME/VIZAZERI/, then the demo
                     bank installed beside the program
  --help             this text
  --version          the program's version

Exit status: 0 when at least one reference was found, 1 when none was, 2 on a bad command line
or expression, an unreadable bank or file, a condition on a field the bank lacks, or a write
error (then the message is on standard error and nothing on standard output). A scan that lasts
longer than half a second shows its progress on standard error when that is a terminal.

Examples:
  velmorandet-query 'kinase[ti] AND (smith j[au] OR jones a[au]) NOT 1990:1995[dp]'
                                                          a PubMed-style search
  velmorandet-query 'dna repair[kw]' --sort year --reverse --format csv -o repair.csv
                                                          newest first, as a spreadsheet
  velmorandet-query --title "Z-DNA"                       titles holding Z-DNA
  velmorandet-query --title-pattern "Z-D-A" --count       Z-DNA, Z-DXA ... in titles, counted
  velmorandet-query --author "SMITH J."                   authors holding SMITH J.
  velmorandet-query --journal "152:11" --format paper     journal references holding 152:11
  velmorandet-query --keyword "DNA repair" --format json  keywords holding DNA REPAIR
  velmorandet-query --index KAOV9201 --format lines       the reference named KAOV9201
  velmorandet-query --number 2 --number 35 --format ris   references 2 and 35
  velmorandet-query --abstract GATCGATC --mismatches      abstracts holding GATCGATC, or a
                                                          close match
  velmorandet-query --abstract GATCGATC --mismatches --keyword "dna repair" --format bibtex
                                                          both at once, as BibTeX
  velmorandet-query --in chosen.nom --title kinase -o kinase.nom
                                                          the references of a file whose title
                                                          holds KINASE, as a new file
  velmorandet-query --bank ~/VIZAZERI --limit 10          the first ten references of a bank
)";

// A whole decimal within [low, high].
std::optional<std::int64_t> ParseWhole(std::string_view text, std::int64_t low, std::int64_t high) {
  std::int64_t value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || failure != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

// The entry of a table of names (kFormats, kSortKeys) that is called name, or null.
template <typename Entry, std::size_t kSize>
const Entry* EntryNamed(const std::array<Entry, kSize>& table, std::string_view name) {
  for (const Entry& entry : table) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

const ContextOption* ContextOptionOf(std::string_view name) {
  for (const ContextOption& option : kContextOptions) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

// Walks the arguments: each option with its value, taken from "--name=value" or the next one.
class Arguments {
 public:
  Arguments(int argc, const char* const* argv) : argc_(argc), argv_(argv) {}

  bool Next() {
    if (++index_ >= argc_) return false;
    const std::string_view arg = argv_[index_];
    const std::size_t equals = arg.find('=');
    inline_value_.reset();
    if (arg.starts_with("--") && equals != std::string_view::npos) {
      name_ = std::string(arg.substr(0, equals));
      inline_value_ = std::string(arg.substr(equals + 1));
    } else {
      name_ = std::string(arg);
    }
    return true;
  }
  const std::string& name() const { return name_; }
  // The argument whole, as given.
  std::string Argument() const { return argv_[index_]; }
  bool HasInlineValue() const { return inline_value_.has_value(); }
  // The option's value; false when there is none.
  bool Value(std::string* value) {
    if (inline_value_) {
      *value = *inline_value_;
      return true;
    }
    if (index_ + 1 >= argc_) return false;
    *value = argv_[++index_];
    return true;
  }

 private:
  int argc_;
  const char* const* argv_;
  int index_ = 0;
  std::string name_;
  std::optional<std::string> inline_value_;
};

// The option name of args, with its value, into command; false with *error set.
[[nodiscard]] bool TakeOption(Arguments& args, QueryCommand* command, std::string* error) {
  const std::string& name = args.name();
  QueryConditions& conditions = command->conditions;
  const auto flag = [&](bool* target) {
    if (args.HasInlineValue()) return Refuse(error, name + " takes no value");
    *target = true;
    return true;
  };
  if (name == "--mismatches") return flag(&conditions.mismatches);
  if (name == "--count") return flag(&command->count_only);
  if (name == "--help" || name == "-h" || name == "--version") {
    return Refuse(error, name + " must be given alone");
  }
  if (name == "--reverse") return flag(&command->order.reverse);
  static constexpr std::array<std::string_view, 11> kValueOptions{
      "--bank", "--index", "--number", "--abstract", "--in", "--format", "-o", "--output",
      "--limit", "--year", "--sort"};
  if (ContextOptionOf(name) == nullptr &&
      std::find(kValueOptions.begin(), kValueOptions.end(), name) == kValueOptions.end()) {
    return Refuse(error, "unknown option " + name);
  }
  std::string value;
  if (!args.Value(&value)) return Refuse(error, name + " needs a value");
  if (const ContextOption* option = ContextOptionOf(name)) {
    if (value.empty()) return Refuse(error, name + " needs a context that is not empty");
    conditions.contexts.push_back({option->kind, value, option->wildcard});
  } else if (name == "--bank") {
    if (value.empty()) return Refuse(error, "--bank needs a directory");
    command->bank_dir = value;
  } else if (name == "--index") {
    if (value.empty()) return Refuse(error, "--index needs an index name");
    conditions.index_names.push_back(value);
  } else if (name == "--number") {
    const auto number = ParseWhole(value, std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max());
    if (!number) return Refuse(error, "--number needs a reference number, not \"" + value + "\"");
    conditions.numbers.push_back(static_cast<std::int32_t>(*number));
  } else if (name == "--abstract") {
    if (conditions.abstract) return Refuse(error, "--abstract may be given only once");
    if (value.empty()) return Refuse(error, "--abstract needs a motif that is not empty");
    conditions.abstract = value;
  } else if (name == "--in") {
    if (conditions.in_file) return Refuse(error, "--in may be given only once");
    conditions.in_file = value;
  } else if (name == "--format") {
    const FormatEntry* format = EntryNamed(kFormats, value);
    if (format == nullptr) return Refuse(error, "unknown format \"" + value + "\"");
    command->format = format->format;
  } else if (name == "--sort") {
    const SortEntry* sort = EntryNamed(kSortKeys, value);
    if (sort == nullptr) {
      return Refuse(error, "--sort needs number, year, author, title, journal or index, not \"" +
                               value + "\"");
    }
    command->order.key = sort->key;
  } else if (name == "--year") {
    YearRange years;
    if (!ParseYearRange(value, &years)) {
      return Refuse(error, "--year needs a year or a range of years (1990, 1990:1995), not \"" +
                               value + "\"");
    }
    conditions.years.push_back(years);
  } else if (name == "-o" || name == "--output") {
    if (value.empty()) return Refuse(error, name + " needs a file name");
    command->output_file = value;
  } else if (name == "--limit") {
    const auto limit = ParseWhole(value, 1, std::numeric_limits<std::int64_t>::max());
    if (!limit) return Refuse(error, "--limit needs a number of at least 1, not \"" + value + "\"");
    conditions.limit = *limit;
  } else {
    return Refuse(error, "unknown option " + name);
  }
  return true;
}

}  // namespace

bool ParseQueryCommand(int argc, const char* const* argv, QueryCommand* command,
                       std::string* error) {
  *command = QueryCommand{};
  if (argc == 2) {
    const std::string_view only = argv[1];
    if (only == "--help" || only == "-h") {
      command->action = QueryCommand::Action::kHelp;
      return true;
    }
    if (only == "--version") {
      command->action = QueryCommand::Action::kVersion;
      return true;
    }
  }
  Arguments args(argc, argv);
  bool options_ended = false;
  const auto add_to_expression = [command](const std::string& text) {
    if (command->expression_text) {
      *command->expression_text += ' ';
    } else {
      command->expression_text.emplace();
    }
    *command->expression_text += text;
  };
  while (args.Next()) {
    if (options_ended || args.name().empty() || args.name()[0] != '-' || args.name() == "-") {
      add_to_expression(args.Argument());
    } else if (args.name() == "--") {
      options_ended = true;
    } else if (!TakeOption(args, command, error)) {
      return false;
    }
  }
  if (command->conditions.mismatches && !command->conditions.abstract) {
    return Refuse(error, "--mismatches needs --abstract");
  }
  return true;
}

const char* FormatName(OutputFormat format) {
  for (const FormatEntry& entry : kFormats) {
    if (entry.format == format) return entry.name;
  }
  return "";
}

std::string QueryUsage() { return kUsage; }

}  // namespace velmorandet
