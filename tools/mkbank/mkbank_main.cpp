// velmorandet-mkbank: builds a bank directory from reference files: the line format, BibTeX,
// RIS, MEDLINE text or PubMed XML, several of them and of mixed formats (formats/importer.h).
//
//   velmorandet-mkbank INPUT... -o DIR [--from FORMAT] [--force] [--no-reverse] [--no-motif-index] [--omit FIELD]...
//                      [--quiet]
//   velmorandet-mkbank --add INPUT... -o DIR [...]  (the bank in DIR grown: mkbank/bank_growth.h)
//
// INPUT "-" reads standard input. Merges, renames and the converter library's warnings are
// reported on standard error, one line each. FIELD is abstracts, indexes, titles, cc, journals,
// authors, keywords, or a FieldKind number. Files of the line format stream into the builder as
// they are read; VELMORANDET_THREADS sets the threads that read and code them (1: one thread; the
// bank's bytes are the same). Exit status 0 when the bank was written, 2 on bad input, a write
// failure or a bad command line; then no directory is left behind.
#include <sys/stat.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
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
#include "growth/bank_growth.h"
#include "mkbank/bank_builder.h"
#include "mkbank/progress_bar.h"
#include "mkbank/reference_parser.h"

namespace velmorandet {
namespace {

constexpr const char* kProgram = "velmorandet-mkbank";
constexpr int kExitFailure = 2;

constexpr const char* kUsage =
    "usage: velmorandet-mkbank INPUT... -o DIR [--from FORMAT] [--force] [--no-reverse]\n"
    "                          [--no-motif-index] [--omit FIELD]... [--quiet]\n"
    "       velmorandet-mkbank --add INPUT... -o DIR [--from FORMAT] [--no-reverse]\n"
    "                          [--no-motif-index] [--omit FIELD]... [--quiet] [--timings]\n"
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
    "  --quiet       no progress bar and no summary line\n"
    "  --help        this text; --version the program's version\n";

// Standard input, whose first line (or KiB) is read to recognise its format, without waiting for
// more, and then given again in front of the rest.
class StandardInput : private std::streambuf {
 public:
  explicit StandardInput(bool read_head) : stream_(this) {
    char block[kHeadBytes];
    while (read_head && head_.size() < kHeadBytes && head_.find('\n') == std::string::npos) {
      const ssize_t n = ::read(STDIN_FILENO, block, kHeadBytes - head_.size());
      if (n < 0 && errno == EINTR) continue;
      head_bad_ = n < 0;
      if (n <= 0) break;
      head_.append(block, static_cast<std::size_t>(n));
    }
    setg(head_.data(), head_.data(), head_.data() + head_.size());
  }
  const std::string& head() const { return head_; }
  std::istream& stream() { return stream_; }

 private:
  int_type underflow() override {
    if (head_bad_) throw std::ios_base::failure("read error");
    const std::streamsize n = std::cin.rdbuf()->sgetn(rest_, sizeof rest_);
    if (n <= 0) return traits_type::eof();
    setg(rest_, rest_, rest_ + n);
    return traits_type::to_int_type(rest_[0]);
  }

  static constexpr std::size_t kHeadBytes = 1024;
  std::string head_;
  bool head_bad_ = false;
  char rest_[1 << 16];
  std::istream stream_;
};

struct CommandLine {
  std::vector<std::string> inputs;
  std::optional<ReferenceFormat> from;
  CommandLineAnswer answer;  // --help, --version, or what is wrong
  std::string output;
  BuildOptions options;
  bool quiet = false;
  bool add = false;      // grow the bank in output
  bool timings = false;  // with add: the time of each step on standard error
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

// Reads one input into the importer; false with the error in the importer's report, or in
// *error when the file cannot be read.
bool ReadInput(const std::string& name, const std::optional<ReferenceFormat>& from,
               StandardInput& standard_input, ProgressBar& progress, Importer& importer,
               std::string* error) {
  std::ifstream file;
  std::istream* in = &standard_input.stream();
  if (name != "-") {
    file.open(name, std::ios::binary);
    if (!file) {
      *error = name + ": " + std::strerror(errno);
      return false;
    }
    in = &file;
  }
  std::string contents{std::istreambuf_iterator<char>(*in), std::istreambuf_iterator<char>()};
  if (in->bad()) {
    *error = name + ": read error";
    return false;
  }
  const std::string stage = "reading " + name;
  return importer.AddInput(name == "-" ? "<stdin>" : name, contents, from,
                           [&](double fraction) { progress.Show(stage, fraction); });
}

constexpr std::size_t kFormatHeadBytes = 64 * 1024;

// The format of an input from --from or its name and first bytes; nullopt when it is not
// recognised (the importer reads it and says so).
std::optional<ReferenceFormat> FormatOfInput(const std::string& name,
                                             const std::optional<ReferenceFormat>& from,
                                             const StandardInput& standard_input) {
  if (from) return from;
  if (name == "-") return DetectInputFormat("", standard_input.head());
  // Only a regular file can be opened twice (once to look, once to read); a pipe or a device goes
  // through the importer, which reads it once.
  struct stat info {};
  if (::stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return std::nullopt;
  std::ifstream file(name, std::ios::binary);
  std::string head(kFormatHeadBytes, '\0');
  file.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(file.gcount()));
  return DetectInputFormat(name, head);
}

// True when every input is of the line format: such inputs stream into the builder as they are
// read, while the importer (any other format) holds every reference first.
bool StreamsIntoTheBuilder(const CommandLine& command, const StandardInput& standard_input) {
  for (const std::string& input : command.inputs) {
    const std::optional<ReferenceFormat> format =
        FormatOfInput(input, command.from, standard_input);
    if (!format || *format != ReferenceFormat::kLines) return false;
  }
  return true;
}

// Reads one input of the line format into sink; false with report->error set.
bool StreamInput(const std::string& name, StandardInput& standard_input, ProgressBar& progress,
                 const ReferenceSink& sink, ParseReport* report) {
  std::ifstream file;
  std::istream* in = &standard_input.stream();
  std::streamoff size = 0;
  if (name != "-") {
    file.open(name, std::ios::binary);
    if (!file) {
      report->error = name + ": " + std::strerror(errno);
      return false;
    }
    file.seekg(0, std::ios::end);
    size = file.tellg();
    file.seekg(0, std::ios::beg);
    in = &file;
  }
  const std::string stage = "reading " + name;
  report->progress = [&](long) {
    if (size > 0) progress.Show(stage, static_cast<double>(in->tellg()) / size);
  };
  const bool read = ParseReferences(*in, name == "-" ? "<stdin>" : name, sink, report);
  report->progress = nullptr;
  return read;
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

// Inputs of the line format: checked DIR first, then each reference into the builder as it is read.
int BuildFromLineFiles(CommandLine& command, StandardInput& standard_input, bool progress_shown) {
  std::string error;
  BankBuilder builder(command.options);
  if (!builder.Begin(command.output, &error)) return Fail(std::string(kProgram) + ": " + error);
  const ReferenceSink sink = [&builder](SourceReference&& ref, std::string* message) {
    if (builder.Add(std::move(ref), message)) return true;
    *message = std::string(kProgram) + ": " + *message;
    return false;
  };
  ProgressBar progress(progress_shown);
  ParseReport report;
  report.threads = command.options.threads;
  for (const std::string& input : command.inputs) {
    if (!StreamInput(input, standard_input, progress, sink, &report)) {
      progress.Done();
      return Fail(report.error);
    }
  }
  progress.Done();
  WarnOfTexts(report.untransliterated, report.cut_ids);
  BuildSummary summary;
  if (!builder.Finish(&summary, &error)) return Fail(std::string(kProgram) + ": " + error);
  return ReportBuilt(command, summary, "");
}

// Every input read, merged and named by the importer; false with *error set.
[[nodiscard]] bool ImportAll(const CommandLine& command, StandardInput& standard_input, bool progress_shown,
               Importer& importer, std::string* error) {
  ProgressBar progress(progress_shown);
  for (const std::string& input : command.inputs) {
    if (!ReadInput(input, command.from, standard_input, progress, importer, error)) {
      if (error->empty()) *error = importer.report().error;
      return false;
    }
  }
  return true;
}

// --add: the new references read by the importer, then the bank in DIR grown by them.
int AddThroughImporter(CommandLine& command, StandardInput& standard_input, bool progress_shown) {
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
  Importer importer;
  if (!ImportAll(command, standard_input, progress_shown, importer, &error)) return Fail(error);
  std::vector<SourceReference> refs;
  std::vector<std::string> origins;
  const bool named = importer.Finish(&refs, &origins);
  const ImportReport& report = importer.report();
  for (const std::string& note : report.notes) std::fprintf(stderr, "%s\n", note.c_str());
  if (!named) return Fail(report.error);
  WarnOfTexts(report.dropped, report.cut_keys);
  std::vector<NewReference> additions;
  additions.reserve(refs.size());
  for (std::size_t i = 0; i < refs.size(); ++i) {
    additions.push_back({std::move(refs[i]), std::move(origins[i])});
  }
  ProgressBar progress(progress_shown);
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
  std::string added = std::to_string(growth.kept) + " kept, " + std::to_string(growth.added) +
                      " added, " + std::to_string(growth.merged) + " already in the bank, " +
                      std::to_string(growth.renamed) + " renamed";
  if (report.library_formats) added += "; " + ImportSummary(report);
  return ReportBuilt(command, summary, added);
}

// Any other input: every reference read, merged and named by the importer, then the bank built.
int BuildThroughImporter(CommandLine& command, StandardInput& standard_input, bool progress_shown) {
  std::string error;
  Importer importer;
  if (!ImportAll(command, standard_input, progress_shown, importer, &error)) return Fail(error);
  std::vector<SourceReference> refs;
  const bool named = importer.Finish(&refs);
  const ImportReport& report = importer.report();
  for (const std::string& note : report.notes) std::fprintf(stderr, "%s\n", note.c_str());
  if (!named) return Fail(report.error);
  WarnOfTexts(report.dropped, report.cut_keys);
  BuildSummary summary;
  if (!WriteBank(refs, command.output, command.options, &summary, &error)) {
    return Fail(std::string(kProgram) + ": " + error);
  }
  return ReportBuilt(command, summary, report.library_formats ? ImportSummary(report) : "");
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
  StandardInput standard_input(std::count(command.inputs.begin(), command.inputs.end(), "-") > 0);
  if (command.add) return AddThroughImporter(command, standard_input, progress_shown);
  return StreamsIntoTheBuilder(command, standard_input)
             ? BuildFromLineFiles(command, standard_input, progress_shown)
             : BuildThroughImporter(command, standard_input, progress_shown);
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
