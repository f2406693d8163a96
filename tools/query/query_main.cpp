// velmorandet-query: the bank's searches from the command line (query/query_options.h gives the
// command line, query/query_search.h the search, query/query_output.h the formats).
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "bank/field_tables.h"
#include "base/guarded_run.h"
#include "common/bank_at_open.h"
#include "common/command_line_answer.h"
#include "common/program_output.h"
#include "query/progress_line.h"
#include "query/query_options.h"
#include "query/query_output.h"
#include "query/query_search.h"
#include "query/reference_order.h"

namespace velmorandet {
namespace {

constexpr const char* kProgram = "velmorandet-query";
constexpr int kFound = 0, kNoneFound = 1, kFailure = 2;

int Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  return kFailure;
}

// Opens the bank of --bank DIR, or the one the browser's search finds; null with *error set.
std::unique_ptr<Bank> OpenBank(const QueryCommand& command, std::string* error) {
  const BankSearch search = command.bank_dir
                                ? SearchOfDirectory(*command.bank_dir, "--bank " + *command.bank_dir)
                                : MakeDefaultBankSearch();
  std::unique_ptr<Bank> bank = Bank::Find(search, error, DamagedReads::kRefuse);
  if (bank == nullptr) return nullptr;
  if (!ReferenceTableBound(*bank, kJournalReferences) && !ReferenceTableBound(*bank, kIndexNames)) {
    *error = "the bank in " + bank->path() + " has no reference table (so_rl0.ban, ind0.ban)";
    return nullptr;
  }
  return bank;
}

int WriteResult(const Bank& bank, const QueryCommand& command, const QueryResult& result) {
  const OutputRequest request{.format = command.format,
                              .alignments = command.conditions.mismatches};
  std::string error;
  if (!command.count_only && !OutputPossible(result, request, &error)) return Fail(error);
  ProgramOutput output;
  if (!output.Open(command.output_file.value_or(""), bank.path())) return Fail(output.error());
  std::FILE* out = output.stream();
  std::vector<std::string> warnings;
  bool written = true;
  if (command.count_only) {
    written = std::fprintf(out, "%zu\n", result.references.size()) > 0;
  } else {
    written = WriteQueryOutput(bank, result, request, out, &warnings, &error);
  }
  for (const std::string& warning : warnings) {
    std::fprintf(stderr, "%s: warning: %s\n", kProgram, warning.c_str());
  }
  if (!output.Finish(written, error)) return Fail(output.error());
  return result.references.empty() ? kNoneFound : kFound;
}

int Run(int argc, char** argv) {
  QueryCommand command;
  CommandLineAnswer answer;
  answer.parsed = ParseQueryCommand(argc, argv, &command, &answer.error);
  answer.help = command.action == QueryCommand::Action::kHelp;
  answer.version = command.action == QueryCommand::Action::kVersion;
  if (const int status = AnswerCommandLine(kProgram, QueryUsage().c_str(), answer);
      status != kCommandLineAccepted) {
    return status;
  }
  if (command.expression_text) {
    ExpressionError expression_error;
    if (!ParseQueryExpression(*command.expression_text,
                              &command.conditions.expression.emplace(), &expression_error)) {
      return Fail(DescribeExpressionError(*command.expression_text, expression_error));
    }
  }
  std::string error;
  const std::unique_ptr<Bank> opened = OpenBank(command, &error);
  if (opened == nullptr) return Fail(error);
  const Bank& bank = *opened;
  if (!BankSoundAtOpen(kProgram, bank)) return kFailure;
  ProgressLine progress(stderr, isatty(STDERR_FILENO) != 0);
  // Another order needs every reference found before the first ones can be told.
  const std::optional<std::int64_t> limit = command.conditions.limit;
  if (command.order.Sorts()) command.conditions.limit.reset();
  QueryResult result = RunQuery(bank, command.conditions, progress);
  if (!result.ok) return Fail(result.error);
  if (command.order.Sorts()) OrderReferences(bank, command.order, limit, result);
  for (const std::string& warning : result.warnings) {
    std::fprintf(stderr, "%s: warning: %s\n", kProgram, warning.c_str());
  }
  return WriteResult(bank, command, result);
}

}  // namespace
}  // namespace velmorandet

int main(int argc, char** argv) {
  return velmorandet::RunGuarded(velmorandet::kProgram,
                                 [&] { return velmorandet::Run(argc, argv); });
}
