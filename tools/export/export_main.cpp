// velmorandet-export: writes a bank's references in a reference format.
//
//   velmorandet-export BANK [--numbers FILE.nom] --to bibtex|ris|medline|lines [-o FILE]
//
// Every reference of the bank, or those of a reference-number file that the browser wrote (by
// their index names when the file holds them, else by their numbers), in order, to standard
// output or FILE, one at a time (memory does not grow with the bank). The bank is read through
// the storage layer only. A name or number of the number file that the bank does not hold is
// named on standard error. Exit status 0 when references were written; 1 when there was none to
// write (nothing is written then); 2 on a bad command line, a bank that cannot be opened, a
// number file that cannot be read, a FILE that may not be replaced, or a write failure (FILE
// then stays as it was).
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "bank/field_tables.h"
#include "base/guarded_run.h"
#include "common/bank_at_open.h"
#include "common/command_line_answer.h"
#include "common/number_file_argument.h"
#include "common/program_output.h"
#include "formats/input_format.h"
#include "formats/reference_writer.h"
#include "search/number_file_format.h"
#include "search/ordered_scan.h"
#include "search/reference_text.h"
#include "search/scan_progress.h"

namespace velmorandet {
namespace {

constexpr const char* kProgram = "velmorandet-export";
constexpr int kExitNothing = 1;
constexpr int kExitFailure = 2;
// Text gathered before it is written.
constexpr std::size_t kWriteBlockBytes = std::size_t{64} << 10;
// References a worker formats at a time.
constexpr std::int64_t kReferencesPerBlock = 256;

constexpr const char* kUsage =
    "usage: velmorandet-export BANK [--numbers FILE.nom] --to bibtex|ris|medline|lines "
    "[-o FILE]\n"
    "  BANK               the bank directory\n"
    "  --numbers FILE.nom only the references of a reference-number file (by index names when\n"
    "                     it holds them, else by numbers)\n"
    "  --to FORMAT        bibtex, ris, medline, or lines (the print file's line layout)\n"
    "  -o FILE            write to FILE instead of standard output\n"
    "  --help             this text; --version the program's version\n";

struct CommandLine {
  std::string bank;
  std::string numbers;
  std::string output;
  std::optional<ReferenceFormat> format;
  CommandLineAnswer answer;  // --help, --version, or what is wrong
};

bool ParseCommandLine(int argc, char** argv, CommandLine* line, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--help") {
      line->answer.help = true;
      return true;
    } else if (arg == "--version") {
      line->answer.version = true;
      return true;
    } else if (arg == "--to") {
      if (!has_value) return Refuse(error, "--to needs a format");
      line->format = ParseReferenceFormat(argv[++i]);
      if (!line->format || *line->format == ReferenceFormat::kPubmedXml) {
        return Refuse(error, "unknown output format " + std::string(argv[i]));
      }
    } else if (arg == "--numbers") {
      if (!has_value) return Refuse(error, "--numbers needs a file");
      line->numbers = argv[++i];
    } else if (arg == "-o" || arg == "--output") {
      if (!has_value) return Refuse(error, arg + " needs a file");
      line->output = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Refuse(error, "unknown option " + arg);
    } else if (line->bank.empty()) {
      line->bank = arg;
    } else {
      return Refuse(error, "more than one bank: " + arg);
    }
  }
  if (line->bank.empty()) return Refuse(error, "no bank directory");
  if (!line->format) return Refuse(error, "no output format (--to FORMAT)");
  return true;
}

// The references to write: those of the number file, or all of the bank.
bool ChooseReferences(const Bank& bank, std::int32_t bound, const std::string& numbers,
                      std::vector<std::int32_t>* refs, std::string* error) {
  if (numbers.empty()) {
    for (std::int32_t r = 2; r < bound; ++r) refs->push_back(r);
    return true;
  }
  std::string problem;
  const std::optional<NumberFileContents> read = ReadNumberFileArgument(numbers, &problem);
  if (!read) return Refuse(error, problem);
  const NumberFileContents& contents = *read;
  if (contents.status == NumberFileStatus::kStructureError) {
    return Refuse(error, numbers + ": not a reference-number file (error in its numbers part)");
  }
  if (contents.index_part) {
    ScanProgress quiet;
    const auto found = ReferencesOfIndexNames(bank, contents.names, quiet);
    for (std::size_t i = 0; found && i < found->size(); ++i) {
      if ((*found)[i] < 2) {
        std::fprintf(stderr, "%s: %s: warning: no reference %s in the bank\n", kProgram,
                     numbers.c_str(), contents.names[i].c_str());
        continue;
      }
      refs->push_back((*found)[i]);
    }
    return true;
  }
  for (const std::int32_t r : contents.numbers) {
    if (r < 2 || r >= bound) {
      std::fprintf(stderr, "%s: %s: warning: no reference %ld in the bank\n", kProgram,
                   numbers.c_str(), static_cast<long>(r));
      continue;
    }
    refs->push_back(r);
  }
  return true;
}

// The text of one reference, made on a worker of the ordered scan: where it stands in the block's
// arena.
struct WrittenReference {
  std::size_t start = 0;
  std::size_t size = 0;
};

class ReferenceFormatter {
 public:
  ReferenceFormatter(const Bank& bank, const std::vector<std::int32_t>& numbers,
                     ReferenceFormat format)
      : bank_(bank), numbers_(numbers), format_(format) {}

  std::optional<WrittenReference> operator()(std::int64_t item, std::string& arena) {
    const std::size_t start = arena.size();
    const ReferenceNumber r = numbers_[static_cast<std::size_t>(item)];
    AppendReference(format_, ReadWholeReference(bank_, r, &pointers_), &arena);
    return WrittenReference{start, arena.size() - start};
  }

 private:
  const Bank& bank_;
  const std::vector<std::int32_t>& numbers_;
  ReferenceFormat format_;
  std::vector<std::int32_t> pointers_;
};

// Writes the references in their order, made on several threads (VELMORANDET_THREADS) a block at
// a time, so that memory holds a few blocks whatever the bank's size; false on a write failure.
bool WriteAll(const Bank& bank, const std::vector<std::int32_t>& numbers, ReferenceFormat format,
              std::FILE* out) {
  std::string text;
  bool written = true;
  OrderedScan<WrittenReference>(
      0, static_cast<std::int64_t>(numbers.size()), ScanThreadCount(), kReferencesPerBlock,
      ReferenceFormatter(bank, numbers, format),
      [&](std::int64_t, const std::optional<WrittenReference>& reference, std::string_view arena) {
        text.append(arena.substr(reference->start, reference->size));
        if (text.size() < kWriteBlockBytes) return true;
        written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
        text.clear();
        return written;
      });
  return written && std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

int Run(int argc, char** argv) {
  CommandLine command;
  command.answer.parsed = ParseCommandLine(argc, argv, &command, &command.answer.error);
  if (const int status = AnswerCommandLine(kProgram, kUsage, command.answer);
      status != kCommandLineAccepted) {
    return status;
  }
  std::string error;
  const std::string dir = LocateBank(SearchOfDirectory(command.bank, "given on the command line"));
  if (dir.empty()) {
    std::fprintf(stderr, "%s: %s: not a bank (no JOUDIC.BAN)\n", kProgram, command.bank.c_str());
    return kExitFailure;
  }
  const std::unique_ptr<Bank> opened = Bank::Open(dir, &error, DamagedReads::kRefuse);
  if (opened == nullptr) {
    std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
    return kExitFailure;
  }
  const Bank& bank = *opened;
  if (!BankSoundAtOpen(kProgram, bank)) return kExitFailure;
  const std::int32_t bound = ReadReferenceBound(bank);
  std::vector<std::int32_t> numbers;
  if (!ChooseReferences(bank, bound, command.numbers, &numbers, &error)) {
    std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
    return kExitFailure;
  }
  if (numbers.empty()) {
    std::fprintf(stderr, "%s: no references to write\n", kProgram);
    return kExitNothing;
  }
  ProgramOutput output;
  if (!output.Open(command.output, bank.path())) {
    std::fprintf(stderr, "%s: %s\n", kProgram, output.error().c_str());
    return kExitFailure;
  }
  const bool written = WriteAll(bank, numbers, *command.format, output.stream());
  if (!output.Finish(written)) {
    std::fprintf(stderr, "%s: %s\n", kProgram, output.error().c_str());
    return kExitFailure;
  }
  return 0;
}

}  // namespace
}  // namespace velmorandet

int main(int argc, char** argv) {
  return velmorandet::RunGuarded(velmorandet::kProgram,
                                 [&] { return velmorandet::Run(argc, argv); });
}
