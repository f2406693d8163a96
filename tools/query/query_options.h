// The command line of velmorandet-query: the bank, the conditions a reference must meet (options
// and a search expression), where the references start from, their order and how they are
// written.
//
//   velmorandet-query [--bank DIR] [CONDITION...] [--in FILE.nom] [--sort KEY] [--reverse]
//                     [--format F] [-o FILE] [--limit N] [--count] [EXPRESSION]
//
// Options take their value as the next argument or after "=" ("--title=KINASE"). Every context
// option and --year may be given more than once (each must hold); --number and --index may be
// given more than once (the reference must be one of them); --abstract and --in at most once.
// The arguments that are not options (all of them after "--") are joined with blanks into the
// expression (query/query_expression.h), which the caller parses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bank/field_kind.h"
#include "query/query_expression.h"

namespace velmorandet {

enum class OutputFormat {
  kNumbers, kNom, kLines, kPaper, kBibtex, kRis, kMedline, kJson, kCsv, kTsv
};

// The order of the references written: by reference number, or by a value of each (ties in
// reference-number order).
enum class SortKey { kNumber, kYear, kAuthor, kTitle, kJournal, kIndex };

// A context searched in one field's dictionary.
struct FieldContext {
  FieldKind kind = kTitles;
  std::string context;  // as typed; the search upper-cases a..z
  bool wildcard = false;  // "-" after the first character stands for any one character
};

struct QueryConditions {
  std::vector<FieldContext> contexts;  // in the order given
  std::vector<std::string> index_names;
  std::vector<std::int32_t> numbers;
  std::optional<std::string> abstract;  // the motif, as typed
  bool mismatches = false;
  std::optional<std::string> in_file;
  std::vector<YearRange> years;  // --year, each must hold
  std::optional<QueryExpression> expression;
  std::optional<std::int64_t> limit;
  bool Empty() const {
    return contexts.empty() && index_names.empty() && numbers.empty() && !abstract && !in_file &&
           years.empty() && !expression;
  }
};

struct ResultOrder {
  SortKey key = SortKey::kNumber;
  bool reverse = false;
  // Whether the references come out in another order than the search gives them.
  bool Sorts() const { return key != SortKey::kNumber || reverse; }
};

struct QueryCommand {
  enum class Action { kQuery, kHelp, kVersion };
  Action action = Action::kQuery;
  std::optional<std::string> bank_dir;
  QueryConditions conditions;
  std::optional<std::string> expression_text;  // the arguments that are not options, joined
  ResultOrder order;
  OutputFormat format = OutputFormat::kNumbers;
  std::optional<std::string> output_file;
  bool count_only = false;
};

// Parses argv[1..argc-1]. False with *error set (one line, no program name) on a bad command line.
[[nodiscard]] bool ParseQueryCommand(int argc, const char* const* argv, QueryCommand* command,
                                     std::string* error);

// The name of a format as --format takes it.
const char* FormatName(OutputFormat format);

// The text of --help.
std::string QueryUsage();

}  // namespace velmorandet
