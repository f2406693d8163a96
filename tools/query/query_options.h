// The command line of velmorandet-query: the bank, the conditions a reference must meet, where
// the references start from, and how they are written.
//
//   velmorandet-query [--bank DIR] [CONDITION...] [--in FILE.nom] [--format F] [-o FILE]
//                     [--limit N] [--count]
//
// Options take their value as the next argument or after "=" ("--title=KINASE"). Every context
// option may be given more than once (each must hold); --number and --index may be given more
// than once (the reference must be one of them); --abstract and --in at most once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bank/field_kind.h"

namespace velmorandet {

enum class OutputFormat { kNumbers, kNom, kLines, kPaper, kBibtex, kRis, kMedline, kJson };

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
  std::optional<std::int64_t> limit;
  bool Empty() const {
    return contexts.empty() && index_names.empty() && numbers.empty() && !abstract && !in_file;
  }
};

struct QueryCommand {
  enum class Action { kQuery, kHelp, kVersion };
  Action action = Action::kQuery;
  std::optional<std::string> bank_dir;
  QueryConditions conditions;
  OutputFormat format = OutputFormat::kNumbers;
  std::optional<std::string> output_file;
  bool count_only = false;
};

// Parses argv[1..argc-1]. False with *error set (one line, no program name) on a bad command line.
bool ParseQueryCommand(int argc, const char* const* argv, QueryCommand* command,
                       std::string* error);

// The name of a format as --format takes it.
const char* FormatName(OutputFormat format);

// The text of --help.
std::string QueryUsage();

}  // namespace velmorandet
