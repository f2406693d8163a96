// velmorandet-mkbank: builds a bank directory from reference files: the line format, BibTeX,
// RIS, MEDLINE text or PubMed XML, several of them and of mixed formats (formats/importer.h).
//
//   velmorandet-mkbank INPUT... -o DIR [--from FORMAT] [--force] [--no-reverse]
//                      [--no-motif-index] [--omit FIELD]... [--skip-bad] [--quiet]
//   velmorandet-mkbank --add INPUT... -o DIR [...]  (the bank in DIR grown: growth/bank_growth.h)
//
// INPUT "-" reads standard input. DIR is checked first; then every input is read, merges,
// renames and warnings reported on standard error at once, one line each, and the references
// go to the builder (or, with --add, to the bank's growth). FIELD is abstracts, indexes, titles,
// cc, journals, authors, keywords, or a FieldKind number. VELMORANDET_THREADS sets the threads
// that make the records and code the bank (1: one thread; the bank's bytes are the same). Exit
// status 0 when the bank was written, 2 on bad input, a write failure or a bad command line;
// then no directory is left behind and a bank in DIR stays as it was.
#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bank/bank.h"
#include "bank/field_kind.h"
#include "base/guarded_run.h"
#include "common/bank_at_open.h"
#include "common/command_line_answer.h"
#include "formats/importer.h"
#include "formats/input_source.h"
#include "growth/bank_growth.h"
#include "mkbank/bank_builder.h"
#include "mkbank/progress_bar.h"

namespace velmorandet {
namespace {

constexpr const char* kProgram = "velmorandet-mkbank";
constexpr int kExitFailure = 2;

constexpr const char* kUsage =
    "usage: velmorandet-mkbank INPUT... -o DIR [--from FORMAT] [--force] [--no-reverse]\n"
    "                          [--no-motif-index] [--omit FIELD]... [--skip-bad] [--quiet]\n"
    "       velmorandet-mkbank --add INPUT... -o DIR [--from FORMAT] [--no-reverse]\n"
    "                          [--no-motif-index] [--omit FIELD]... [--skip-bad] [--quiet]\n"
    "                          [--timings]\n"
    "  INPUT         a file of references: the line format (ID, RA, RT, RL, KW, AB, CC, //),\n"
    "                BibTeX, RIS, MEDLINE text (.nbib, .medline) or PubMed XML, recognised by\n"
    "                content and extension; \"-\" reads standard input\n"
    "  -o DIR        the bank directory to write\n"
    "  --from FORMAT read every input as FORMAT: lines, bibtex, ris, medline, pubmed-xml\n"
    "  --force       replace DIR when it holds a bank (and nothing else)\n"
    "  --add         add the references to the bank in DIR: its references keep their numbers\n"
    "                and index names, the new ones follow; one the bank already holds (same\n"
    "                DOI or PMID, or same title, first author and year) is merged into it\n"
    "  --timings     with --add, a line on standard output (also with --quiet) saying how\n"
    "                long each step took\n"
    "  --no-reverse  leave out the reverse files (0xx.rev, 1xx.rev)\n"
    "  --no-motif-index\n"
    "                leave out the abstracts' motif index (abmotif.ban)\n"
    "  --omit FIELD  leave out a field: abstracts, indexes, titles, cc, journals, authors,\n"
    "                keywords, or its number (0, 10, 11, 12, 13, 20, 21)\n"
    "  --skip-bad    skip a malformed record (with a warning) instead of stopping\n"
    "  --quiet       no progress bar and no summary line\n"
    "  --help        this text; --version the program's version\n";

struct CommandLine {
  std::vector<std::string> inputs;
  std::optional<ReferenceFormat> from;
  CommandLineAnswer answer;  // --help, --version, or what is wrong
  std::string output;
  BuildOptions options;
  bool quiet = false;
  bool add = false;      // grow the bank in output
  bool timings = false;  // with add: the time of each step on standard error
  bool skip_bad = false;
};

bool FieldKindOf(const std::string& name, int* kind) {
  static const std::map<std::string, int> kNames = {{"abstracts", kAbstracts},
                                                    {"abstract", kAbstracts},
                                                    {"ab", kAbstracts},
                                                    {"indexes", kIndexNames},
                                                    {"index", kIndexNames},
                                                    {"ind", kIndexNames},
                                                    {"titles", kTitles},
                                                    {"title", kTitles},
                                                    {"ti_rt", kTitles},
                                                    {"cc", kCcField},
                                                    {"journals", kJournalReferences},
                                                    {"journal", kJournalReferences},
                                                    {"so_rl", kJournalReferences},
                                                    {"authors", kAuthors},
                                                    {"author", kAuthors},
                                                    {"au_ra", kAuthors},
                                                    {"keywords", kKeywords},
                                                    {"keyword", kKeywords},
                                                    {"kw", kKeywords}};
  const auto it = kNames.find(name);
  if (it != kNames.end()) {
    *kind = it->second;
    return true;
  }
  for (const int number :
       {kAbstracts, kIndexNames, kTitles, kCcField, kJournalReferences, kAuthors, kKeywords}) {
    if (name == std::to_string(number)) {
      *kind = number;
      return true;
    }
  }
  return false;
}

// False with *error set on a bad command line.
[[nodiscard]] bool ParseCommandLine(int argc, char** argv, CommandLine* line, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "-o" || arg == "--output") {
      if (!has_value) return Refuse(error, arg + " needs a directory");
      line->output = argv[++i];
    } else if (arg == "--from") {
      if (!has_value) return Refuse(error, "--from needs a format");
      line->from = ParseReferenceFormat(argv[++i]);
      if (!line->from) return Refuse(error, "unknown format " + std::string(argv[i]));
    } else if (arg == "--help") {
      line->answer.help = true;
      return true;
    } else if (arg == "--version") {
      line->answer.version = true;
      return true;
    } else if (arg == "--force") {
      line->options.force = true;
    } else if (arg == "--skip-bad") {
      line->skip_bad = true;
    } else if (arg == "--add") {
      line->add = true;
    } else if (arg == "--timings") {
      line->timings = true;
    } else if (arg == "--no-reverse") {
      line->options.reverse_files = false;
    } else if (arg == "--no-motif-index") {
      line->options.motif_index = false;
    } else if (arg == "--omit") {
      int kind = 0;
      if (!has_value) return Refuse(error, "--omit needs a field");
      if (!FieldKindOf(argv[++i], &kind))
        return Refuse(error, "unknown field " + std::string(argv[i]));
      line->options.omit_fields.insert(kind);
    } else if (arg == "--quiet" || arg == "-q") {
      line->quiet = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Refuse(error, "unknown option " + arg);
    } else {
      line->inputs.push_back(arg);
    }
  }
  if (line->inputs.empty()) return Refuse(error, "no input file");
  if (line->output.empty()) return Refuse(error, "no bank directory (-o DIR)");
  if (line->timings && !line->add) return Refuse(error, "--timings goes with --add");
  return true;
}

// VELMORANDET_THREADS, when it is a positive number; 0 (the machine's cores) otherwise.
int ThreadsWanted() {
  const char* text = std::getenv("VELMORANDET_THREADS");
  const long threads = text == nullptr ? 0 : std::strtol(text, nullptr, 10);
  return threads > 0 && threads <= 256 ? static_cast<int>(threads) : 0;
}

void WarnOfTexts(int untransliterated, int cut_ids) {
  if (untransliterated > 0) {
    std::fprintf(stderr, "%s: warning: %d characters have no ASCII form and were written as '?'\n",
                 kProgram, untransliterated);
  }
  if (cut_ids > 0) {
    std::fprintf(stderr, "%s: warning: %d index names were cut to 9 characters\n", kProgram,
                 cut_ids);
  }
}

std::string SummaryLine(const std::string& dir, const BuildSummary& summary) {
  std::string line = std::string(kProgram) + ": " + dir + ": " +
                     std::to_string(summary.references) + " references";
  for (const auto& [kind, objects] : summary.dictionaries) {
    const char* label = kind == kIndexNames          ? "index names"
                        : kind == kTitles            ? "titles"
                        : kind == kCcField           ? "cc values"
                        : kind == kJournalReferences ? "journal references"
                        : kind == kAuthors           ? "authors"
                                                     : "keywords";
    line += ", " + std::to_string(objects) + " " + label;
  }
  line += ", " + std::to_string(summary.journal_names) + " journals, " +
          std::to_string(summary.abstracts) + " abstracts, " +
          std::to_string((summary.bytes + 1023) / 1024) + " KiB";
  return line;
}

// The cut texts and the summary line of a bank written; the exit status.
int ReportBuilt(const CommandLine& command, const BuildSummary& summary,
                const std::string& import_summary) {
  for (const std::string& cut : summary.cut_texts) {
    std::fprintf(stderr, "%s: warning: %s\n", kProgram, cut.c_str());
  }
  if (!command.quiet) {
    std::string line = SummaryLine(command.output, summary);
    if (!import_summary.empty()) line += "; " + import_summary;
    std::printf("%s\n", line.c_str());
  }
  return 0;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return kExitFailure;
}

// Every input read into the importer, with the progress bar and the importer's messages on
// standard error; false with *error set.
[[nodiscard]] bool ImportAll(const CommandLine& command, ProgressBar& progress,
                             Importer& importer, std::string* error) {
  for (const std::string& name : command.inputs) {
    InputSource input;
    if (!input.Open(name, error)) return false;
    const std::string stage = "reading " + input.name();
    input.set_progress([&progress, &stage](std::uint64_t read, std::uint64_t size) {
      if (size > 0) progress.Show(stage, static_cast<double>(read) / static_cast<double>(size));
    });
    if (!importer.AddInput(input, command.from)) {
      *error = importer.report().error;
      return false;
    }
  }
  progress.Done();
  return true;
}

ImportOptions ImportOptionsOf(const CommandLine& command, ProgressBar& progress) {
  ImportOptions options;
  options.skip_bad = command.skip_bad;
  options.threads = command.options.threads;
  options.message = [&progress](const std::string& message) { progress.Print(message); };
  return options;
}

// Checks DIR, reads every input into the importer, then hands the references to the builder.
int Build(CommandLine& command, bool progress_shown) {
  std::string error;
  BankBuilder builder(command.options);
  if (!builder.Begin(command.output, &error)) return Fail(std::string(kProgram) + ": " + error);
  ProgressBar progress(progress_shown);
  Importer importer(ImportOptionsOf(command, progress));
  if (!ImportAll(command, progress, importer, &error)) return Fail(error);
  const bool handed = importer.Finish(
      [&builder](SourceReference&& ref, const std::string& /*origin*/, std::string* message) {
        return builder.Add(std::move(ref), message);
      });
  if (!handed) return Fail(std::string(kProgram) + ": " + importer.report().error);
  const ImportReport& report = importer.report();
  WarnOfTexts(report.counts.dropped, report.cut_keys);
  BuildSummary summary;
  if (!builder.Finish(&summary, &error)) return Fail(std::string(kProgram) + ": " + error);
  return ReportBuilt(command, summary, ImportSummary(report));
}

// --add: the new references read by the importer, then the bank in DIR grown by them.
int Add(CommandLine& command, bool progress_shown) {
  {
    // A damaged bank is refused before anything of it is built again.
    const std::string dir = LocateBank(SearchOfDirectory(command.output, "-o"));
    if (!dir.empty()) {
      std::string error;
      const std::unique_ptr<Bank> bank = Bank::Open(dir, &error);
      if (bank == nullptr) return Fail(error);
      if (!BankSoundAtOpen(kProgram, *bank)) return kExitFailure;
    }
  }
  std::string error;
  ProgressBar progress(progress_shown);
  Importer importer(ImportOptionsOf(command, progress));
  if (!ImportAll(command, progress, importer, &error)) return Fail(error);
  std::vector<NewReference> additions;
  const bool named =
      importer.Finish([&additions](SourceReference&& ref, const std::string& origin, std::string*) {
        additions.push_back({std::move(ref), origin});
        return true;
      });
  const ImportReport& report = importer.report();
  if (!named) return Fail(std::string(kProgram) + ": " + report.error);
  WarnOfTexts(report.counts.dropped, report.cut_keys);
  const std::string stage = "reading " + command.output;
  BuildSummary summary;
  GrowthReport growth;
  const bool grown = GrowBank(
      command.output, std::move(additions), command.options,
      [&](double fraction) { progress.Show(stage, fraction); }, &summary, &growth, &error);
  progress.Done();
  for (const std::string& note : growth.notes) std::fprintf(stderr, "%s\n", note.c_str());
  if (!grown) return Fail(std::string(kProgram) + ": " + error);
  if (command.timings) {
    std::printf("%s: %d references read back in %.2f s, %d new ones taken in %.2f s, the bank "
                "written and moved into place in %.2f s\n",
                kProgram, growth.kept, growth.reading_seconds, growth.added + growth.merged,
                growth.adding_seconds, growth.writing_seconds);
  }
  const std::string added = std::to_string(growth.kept) + " kept, " + std::to_string(growth.added) +
                            " added, " + std::to_string(growth.merged) + " already in the bank, " +
                            std::to_string(growth.renamed) + " renamed; " + ImportSummary(report);
  return ReportBuilt(command, summary, added);
}

int Run(int argc, char** argv) {
  CommandLine command;
  command.answer.parsed = ParseCommandLine(argc, argv, &command, &command.answer.error);
  if (const int status = AnswerCommandLine(kProgram, kUsage, command.answer);
      status != kCommandLineAccepted) {
    return status;
  }
  const bool progress_shown = !command.quiet && isatty(STDERR_FILENO);
  command.options.progress = progress_shown;
  command.options.inputs = command.inputs;
  command.options.threads = ThreadsWanted();
  return command.add ? Add(command, progress_shown) : Build(command, progress_shown);
}

}  // namespace
}  // namespace velmorandet

int main(int argc, char** argv) {
  // The builder's threads allocate and free buffers of megabytes; with the allocator's moving
  // threshold those would stay in its arenas after they are freed, so a fixed one keeps them
  // mapped apart and given back.
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  return velmorandet::RunGuarded(velmorandet::kProgram,
                                 [&] { return velmorandet::Run(argc, argv); });
}
