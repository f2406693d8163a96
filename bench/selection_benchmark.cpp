// The benchmark of the searches, beside the programs a user could use instead, on the same
// references in the same run.
//
//   velmorandet_selection_benchmark --references N --work DIR [--repeat R] [--markdown FILE]
//   velmorandet_selection_benchmark --bank BANK_DIR --refs REFS_FILE --work DIR [...]
//
// With --references the references are generated (velmorandet-genrefs N --seed 1994) and built
// into a bank in DIR (velmorandet-mkbank, timed: the "building the bank" row); with --bank an
// existing bank and the line-format file it was built from are taken. The peers' texts (one line
// per reference of each field) are extracted from the line-format file into DIR, and loaded into
// a SQLite database there (with an FTS5 trigram index).
//
// Each search runs twice per repetition, interleaved with its peers: through the engine's search
// functions (the "search CPU" column: processor time of the search alone) and through its dialogue
// on a headless terminal with the real clock (the "dialogue wall" column, which includes the
// window growth and drawing the screens require). Every figure is the median of R repetitions.
// The peers: grep -F, rg -F, SQLite LIKE and an FTS5 trigram match (sqlite3), and for the
// mismatch search a C loop of the same rule and tre-agrep with substitutions only. All compare
// the letters a to z case-blindly, as the program does. The benchmark fails (status 1) when a
// peer that searches by the same rule finds a different number of references.
//
// Prints a table and, with --markdown, writes it to FILE.
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "bank/bank.h"
#include "bank/dictionary_cache.h"
#include "bank/field_tables.h"
#include "browse/dictionary_browser.h"
#include "buffer/buffer_listing.h"
#include "buffer/session.h"
#include "headless_terminal.h"
#include "io/print_file.h"
#include "figures.h"
#include "peers.h"
#include "search/abstract_scan.h"
#include "search/context_match.h"
#include "search/object_references.h"
#include "search/dictionary_scan.h"
#include "select/abstract_selection.h"
#include "select/dictionary_selection.h"
#include "select/group_selection.h"
#include "ui/clock.h"
#include "ui/prompts.h"
#include "ui/window_manager.h"

namespace velmorandet {
namespace {

namespace fs = std::filesystem;
using bench::ChildRun;
using bench::CountIn;
using bench::DirectoryBytes;
using bench::Median;
using bench::MismatchPeers;
using bench::PeerQuery;
using bench::ProgramDir;
using bench::Ratio;
using bench::RunChild;
using bench::Seconds;
using bench::SubstringPeers;

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long PeakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A clock that skips the title pause of start-up but otherwise runs in real time.
class PauselessClock : public Clock {
 public:
  std::int64_t NowMs() override { return real_.NowMs() + skipped_ms_; }
  void SleepMs(int ms) override {
    if (ms == kStartUpWaitMs) {
      skipped_ms_ += ms;
    } else {
      real_.SleepMs(ms);
    }
  }

 private:
  RealClock real_;
  std::int64_t skipped_ms_ = 0;
};

// A session on a bank as start-up prepares it, over the headless terminal.
struct BenchSession {
  explicit BenchSession(const std::string& bank_dir)
      : ui(terminal, clock, speaker), opened(OpenBank(bank_dir)), bank(*opened), session(ui, bank) {
    ready = opened->FileExists(kBankProbeFile) == 1 && InitWindows(ui) == 1;
    session.reference_bound = ReadReferenceBound(bank);
  }
  static std::unique_ptr<Bank> OpenBank(const std::string& dir) {
    std::string error;
    std::unique_ptr<Bank> bank = Bank::Open(dir, &error);
    if (bank == nullptr) std::fprintf(stderr, "%s\n", error.c_str());
    return bank != nullptr ? std::move(bank) : std::make_unique<Bank>();
  }

  HeadlessTerminal terminal;
  RealClock clock;
  SilentSpeaker speaker;
  Ui ui;
  std::unique_ptr<Bank> opened;
  const Bank& bank;
  BrowseSession session;
  bool ready = false;
};

// A view of a bank without its reverse files: links to every other file.
class BankWithoutReverseFiles {
 public:
  explicit BankWithoutReverseFiles(const std::string& bank_dir, const std::string& work) {
    dir_ = work + "/without-reverse/VIZAZERI/";
    std::error_code ignored;
    fs::remove_all(work + "/without-reverse", ignored);
    fs::create_directories(dir_);
    for (const fs::directory_entry& entry : fs::directory_iterator(bank_dir)) {
      if (entry.path().extension() == ".rev") continue;
      fs::create_symlink(fs::absolute(entry.path()), dir_ + entry.path().filename().string());
    }
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

// One peer's way of counting the references that hold a context.
// One row of the table.
struct Case {
  std::string name;
  std::function<long(BenchSession&)> engine;    // runs the search; the references found
  // The same search reading and filling the bank's dictionary cache, as the browser's are.
  std::function<long(BenchSession&)> cached_engine;
  std::function<void(BenchSession&)> script;    // the dialogue's keys
  std::function<void(BenchSession&)> dialogue;  // runs the dialogue
  bool without_reverse = false;
  std::vector<PeerQuery> peers;
  std::string ratio_to;  // the peer (or case) the program's search CPU is compared with
};

struct Figures {
  std::vector<double> cpu, engine_wall, wall, dialogue_cpu, cached_first, cached_later;
  long hits = -1, dialogue_hits = -1, cached_first_hits = -1, cached_later_hits = -1;
  std::map<std::string, std::vector<double>> peer_seconds;
  std::map<std::string, long> peer_hits;
};

class NoProgress : public ObjectSearchProgress {};
class NoReferenceProgress : public ReferenceScanProgress {};

class CountingAbstractProgress : public AbstractSearchProgress {
 public:
  bool Found(const AbstractHit&) override {
    ++count;
    return true;
  }
  long count = 0;
};

long DictionarySearch(const Bank& bank, FieldKind kind, const std::string& context,
                      CacheUse cache_use) {
  NoProgress progress;
  const ObjectSearchResult found =
      SearchDictionaryObjects(bank, kind, ContextMatcher(context, ContextRule::kSubstring),
                              kBufferCapacity, progress, cache_use);
  if (found.objects.empty()) return 0;
  std::vector<ReferenceNumber> references(kListCapacity);
  NoReferenceProgress reference_progress;
  const int n = ReferencesOfObjects(bank, found.objects, kind, references, kBufferCapacity,
                                    reference_progress);
  return static_cast<long>(std::set<ReferenceNumber>(references.begin(), references.begin() + n).size());
}

// The dictionary of kind as the cache keeps it: expanded by a search that finds nothing.
std::shared_ptr<const ExpandedDictionary> KeptDictionary(const Bank& bank, FieldKind kind) {
  if (const auto kept = bank.dictionary_cache().Find(kind)) return kept;
  ObjectSearchProgress quiet;
  (void)SearchDictionaryObjects(bank, kind, ContextMatcher("\x01", ContextRule::kSubstring), 0,
                                quiet);
  bank.dictionary_cache().WaitForGathering();
  return bank.dictionary_cache().Find(kind);
}

// Drops every kept dictionary, once no gathering runs, so that the next search is a first one.
void EmptyDictionaryCache(const Bank& bank) {
  DictionaryCache& cache = bank.dictionary_cache();
  cache.WaitForGathering();
  const std::size_t bound = cache.bound_bytes();
  cache.SetBound(0);
  cache.SetBound(bound);
}

long AbstractSearch(const Bank& bank, const std::string& context, bool mismatches) {
  CountingAbstractProgress progress;
  AbstractQuery query;
  query.context = context;
  query.mismatches = mismatches;
  SearchAbstracts(bank, query, progress);
  return progress.count;
}

struct Setting {
  std::string bank_dir, refs, work, texts, db, markdown;
  long references = 0;
  int repeat = 5;
};

std::vector<Case> Cases(const Setting& s) {
  std::vector<Case> cases;
  const auto dictionary = [&](std::string name, FieldKind kind, std::string field,
                              std::string column, std::string context, bool without_reverse) {
    Case c;
    c.name = std::move(name);
    c.engine = [kind, context](BenchSession& b) {
      return DictionarySearch(b.bank, kind, context, CacheUse::kThisSearchOnly);
    };
    c.cached_engine = [kind, context](BenchSession& b) {
      return DictionarySearch(b.bank, kind, context, CacheUse::kKeepForLaterSearches);
    };
    c.script = [context](BenchSession& b) { b.terminal.AddLine(context); };
    c.dialogue = [kind](BenchSession& b) { SelectByDictionaryContext(b.session, kind); };
    c.without_reverse = without_reverse;
    c.peers = SubstringPeers(s.texts, s.db, field, column, context);
    c.ratio_to = "grep -F -i";
    cases.push_back(std::move(c));
  };
  dictionary("title context \"Z-DNA\"", kTitles, "titles", "title", "Z-DNA", false);
  dictionary("author \"U.V.\" (reverse files)", kAuthors, "authors", "authors", "U.V.", false);
  dictionary("journal \"115:2\"", kJournalReferences, "journals", "journal", "115:2", false);
  dictionary("keyword \"TRP1\"", kKeywords, "keywords", "keywords", "TRP1", false);

  const auto abstract = [&](std::string name, std::string context, bool mismatches) {
    Case c;
    c.name = std::move(name);
    c.engine = [context, mismatches](BenchSession& b) {
      return AbstractSearch(b.bank, context, mismatches);
    };
    c.script = [context, mismatches](BenchSession& b) {
      b.terminal.AddLine(context);
      b.terminal.AddText(mismatches ? "Y" : "N");
    };
    c.dialogue = [](BenchSession& b) { AbstractContextSearch(b.session); };
    const std::string file = bench::PeerTextFile(s.texts, "abstracts");
    if (mismatches) {
      c.peers = MismatchPeers(ProgramDir(), s.texts, context);
      c.ratio_to = "C loop of the rule";
    } else {
      c.peers = SubstringPeers(s.texts, s.db, "abstracts", "abstract", context);
      c.ratio_to = "grep -F -i";
    }
    cases.push_back(std::move(c));
  };
  abstract("abstract exact \"GATCGATC\"", "GATCGATC", false);
  abstract("abstract, 9 letters, 2 mismatches \"GATCGATCG\"", "GATCGATCG", true);

  dictionary("author \"U.V.\" without reverse files", kAuthors, "authors", "authors", "U.V.", true);
  cases.back().ratio_to = "author \"U.V.\" (reverse files)";

  {
    Case c;
    c.name = "group selection, title context \"Z-D-A\"";
    c.script = [](BenchSession& b) {
      b.terminal.AddKey(kKeyEnter);
      b.terminal.AddLine("Z-D-A");
      b.terminal.AddKey(kKeyF1);
      b.terminal.AddPause();
      b.terminal.AddKey(kKeyEsc);  // the buffer display
    };
    c.dialogue = [](BenchSession& b) { GroupContextSelection(b.session); };
    const std::string file = bench::PeerTextFile(s.texts, "titles");
    c.peers = {{"grep -F -i", {"grep", "-E", "-i", "-c", "Z.D.A", file}},
               {"rg -F -i", {"rg", "-i", "-c", "--no-config", "Z.D.A", file}},
               {"SQLite LIKE",
                {"sqlite3", "-batch", s.db, "SELECT count(*) FROM t WHERE title LIKE '%Z_D_A%';"}}};
    c.ratio_to = "grep -F -i";
    cases.push_back(std::move(c));
  }
  {
    Case c;
    c.name = "dictionary jump and 10 pages (authors)";
    c.script = [](BenchSession& b) {
      b.terminal.AddLine("M");
      for (int i = 0; i < 10; ++i) b.terminal.AddKey(kKeyPgDn);
      b.terminal.AddKey(kKeyEsc);
    };
    c.dialogue = [](BenchSession& b) {
      std::int32_t object = 0;
      BrowseDictionary(b.session, kAuthors, DictionaryMode::kPick, &object);
    };
    cases.push_back(std::move(c));
  }
  {
    Case c;
    c.name = "LIST_BUFFER titles of a full buffer";
    c.script = [](BenchSession& b) {
      b.terminal.AddKey(kKeyDown);
      b.terminal.AddKey(kKeyEnter);
    };
    c.dialogue = [](BenchSession& b) { ListBuffer(b.session); };
    cases.push_back(std::move(c));
  }
  {
    Case c;
    c.name = "print of a full buffer";
    c.script = [](BenchSession&) {};
    c.dialogue = [work = s.work](BenchSession& b) {
      b.session.print.file.reset(std::fopen((work + "/print.txt").c_str(), "w"));
      for (int i = 1; i <= b.session.buffer.Count(); ++i) PrintReference(b.session, b.session.buffer.At(i));
      b.session.print.file.reset();
    };
    cases.push_back(std::move(c));
  }
  return cases;
}

bool NeedsFullBuffer(const Case& c) {
  return c.name.rfind("LIST_BUFFER", 0) == 0 || c.name.rfind("print", 0) == 0;
}

void FillBuffer(Session& session) {
  session.buffer.Clear();
  for (ReferenceNumber r = 2; r < session.reference_bound && session.buffer.Count() < kBufferCapacity; ++r) {
    session.buffer.Append(r);
  }
}

void RunCaseOnce(const Case& c, BenchSession& b, Figures& f, bool first_repetition) {
  if (c.engine) {
    const double wall = WallSeconds();
    const double cpu = CpuSeconds();
    f.hits = c.engine(b);
    f.cpu.push_back(CpuSeconds() - cpu);
    f.engine_wall.push_back(WallSeconds() - wall);
  }
  if (c.cached_engine) {
    // The first search, its dictionary gathered beside it; then, once it is kept, a later one.
    EmptyDictionaryCache(b.bank);
    double wall = WallSeconds();
    f.cached_first_hits = c.cached_engine(b);
    f.cached_first.push_back(WallSeconds() - wall);
    b.bank.dictionary_cache().WaitForGathering();
    wall = WallSeconds();
    f.cached_later_hits = c.cached_engine(b);
    f.cached_later.push_back(WallSeconds() - wall);
  }
  if (NeedsFullBuffer(c)) {
    FillBuffer(b.session);
  } else {
    b.session.buffer.Clear();
  }
  b.terminal.Reset();
  c.script(b);
  const double wall = WallSeconds();
  const double cpu = CpuSeconds();
  c.dialogue(b);
  f.dialogue_cpu.push_back(CpuSeconds() - cpu);
  f.wall.push_back(WallSeconds() - wall);
  if (!NeedsFullBuffer(c)) f.dialogue_hits = b.session.buffer.Count();
  for (const PeerQuery& peer : c.peers) {
    if (peer.once && !first_repetition) continue;
    const ChildRun run = RunChild(peer.argv);
    f.peer_seconds[peer.peer].push_back(run.wall_s);
    f.peer_hits[peer.peer] = run.status <= 1 ? CountIn(run.output) : -1;
  }
}

// The start-up of the program to its main menu, the title pause skipped.
double StartUpSeconds(const std::string& bank_dir) {
  setenv("VELMORANDET_BANK", bank_dir.c_str(), 1);
  HeadlessTerminal terminal;
  terminal.Reset();
  PauselessClock clock;
  SilentSpeaker speaker;
  const double start = WallSeconds();
  App app(terminal, clock, speaker);
  if (StartUp(app) != kStartUpDone) return -1;
  OpenMainMenu(app);
  PresentScreen(app.ui);
  return WallSeconds() - start;
}

std::string Cell(double seconds, long hits) {
  char text[64];
  if (hits >= 0) {
    std::snprintf(text, sizeof text, "%.4f s (%ld)", seconds, hits);
  } else {
    std::snprintf(text, sizeof text, "%.4f s", seconds);
  }
  return text;
}

struct Build {
  bool done = false;
  ChildRun generate, mkbank;
  bench::SqliteLoad sqlite;
};

bool Prepare(Setting& s, Build& build, std::string* error) {
  fs::create_directories(s.work);
  s.texts = s.work + "/texts";
  fs::create_directories(s.texts);
  s.db = s.work + "/references.sqlite";
  if (s.references > 0) {
    s.refs = s.work + "/references.txt";
    s.bank_dir = s.work + "/bank/VIZAZERI/";
    build.generate = RunChild({ProgramDir() + "/velmorandet-genrefs", std::to_string(s.references),
                               "--seed", std::to_string(bench::kSeed)},
                              s.refs);
    if (build.generate.status != 0) return *error = "velmorandet-genrefs failed", false;
    build.mkbank = RunChild(
        {ProgramDir() + "/velmorandet-mkbank", s.refs, "-o", s.bank_dir, "--force", "--quiet"});
    if (build.mkbank.status != 0) return *error = "velmorandet-mkbank failed", false;
    build.done = true;
  }
  if (!bench::WritePeerTexts(s.refs, s.texts, error)) return false;
  build.sqlite = bench::LoadSqlite(s.texts, s.db, /*time_load=*/build.done);
  if (build.sqlite.load.status != 0 || build.sqlite.index.status != 0) {
    return *error = "the SQLite load failed", false;
  }
  return true;
}

int Main(int argc, char** argv) {
  Setting s;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view arg = argv[i];
    const char* value = argv[i + 1];
    if (arg == "--references") {
      s.references = std::atol(value);
    } else if (arg == "--bank") {
      s.bank_dir = value;
    } else if (arg == "--refs") {
      s.refs = value;
    } else if (arg == "--work") {
      s.work = value;
    } else if (arg == "--repeat") {
      s.repeat = std::max(1, std::atoi(value));
    } else if (arg == "--markdown") {
      s.markdown = value;
    } else {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      return 2;
    }
  }
  if (s.work.empty() || (s.references <= 0 && (s.bank_dir.empty() || s.refs.empty()))) {
    std::fprintf(stderr,
                 "usage: %s --references N --work DIR [--repeat R] [--markdown FILE]\n"
                 "       %s --bank BANK_DIR --refs REFS_FILE --work DIR [--repeat R] [--markdown FILE]\n",
                 argv[0], argv[0]);
    return 2;
  }
  s.work = fs::absolute(s.work).string();
  Build build;
  std::string error;
  if (!Prepare(s, build, &error)) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
    return 1;
  }
  if (s.bank_dir.back() != '/') s.bank_dir += '/';

  BenchSession with_reverse(s.bank_dir);
  const long browser_kb = ResidentKb();
  const BankWithoutReverseFiles view(s.bank_dir, s.work);
  BenchSession without_reverse(view.dir());
  if (!with_reverse.ready || !without_reverse.ready) {
    std::fprintf(stderr, "%s: no bank in %s\n", argv[0], s.bank_dir.c_str());
    return 1;
  }
  const long reference_count = with_reverse.session.reference_bound - 2;
  std::fprintf(stderr, "bank %s: %ld references; %d repetitions\n", s.bank_dir.c_str(),
               reference_count, s.repeat);

  const std::vector<Case> cases = Cases(s);
  std::vector<Figures> figures(cases.size());
  std::vector<double> start_up;
  for (int r = 0; r < s.repeat; ++r) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      RunCaseOnce(cases[i], cases[i].without_reverse ? without_reverse : with_reverse, figures[i],
                  r == 0);
    }
    start_up.push_back(StartUpSeconds(s.bank_dir));
    std::fprintf(stderr, "repetition %d of %d done\n", r + 1, s.repeat);
  }

  // Memory with every dictionary the searches use kept.
  for (FieldKind kind : {kTitles, kAuthors, kJournalReferences, kKeywords}) {
    KeptDictionary(with_reverse.bank, kind);
  }
  const long kept_kb = ResidentKb();

  // The table.
  const std::vector<std::string> columns = bench::PeerColumns(cases);
  std::string out;
  char line[1024];
  std::snprintf(line, sizeof line, "### In-process: the engine and the dialogues, %ld references\n\n",
                reference_count);
  out += line;
  out +=
      "Inside one process, the bank mapped once. *search wall* and *search CPU*: the engine's search "
      "alone (objects found and converted to references, or the abstracts scanned), with the "
      "dictionary cache off; *with the cache*: the same search's wall time as the browser runs "
      "it, first with nothing kept (the dictionary gathered afterwards on a thread of the cache's "
      "own), then once the dictionary is kept (in brackets: to the search without the cache); "
      "*dialogue wall* and "
      "*dialogue CPU*: the search through its dialogue on a headless terminal with the real clock "
      "(the windows' growth and the screens' drawing included). The peers' cells are their whole "
      "processes' elapsed times (references counted in brackets); the ratio divides the search "
      "wall by the peer named.\n\n";
  out += "| case | hits | search wall | search CPU | with the cache: first search, later ones | dialogue wall | dialogue CPU |";
  for (const std::string& c : columns) out += " " + c + " |";
  out += " ratio |\n|---|---:|---:|---:|---:|---:|---:|";
  for (std::size_t i = 0; i < columns.size(); ++i) out += "---:|";
  out += "---|\n";
  bool agree = true;
  std::map<std::string, double> cpu_of;
  std::vector<std::string> disagreements;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const Figures& f = figures[i];
    const long hits = c.engine ? f.hits : c.peers.empty() ? -1 : f.dialogue_hits;
    const double cpu = c.engine ? Median(f.cpu) : Median(f.dialogue_cpu);
    // The search's elapsed time is what a user waits for and what the peers are timed by.
    const double search = c.engine ? Median(f.engine_wall) : Median(f.dialogue_cpu);
    cpu_of[c.name] = search;
    const std::string cached =
        c.cached_engine ? Seconds(Median(f.cached_first)) + " (" + Ratio(Median(f.cached_first), search) +
                              "), " + Seconds(Median(f.cached_later)) + " (" +
                              Ratio(Median(f.cached_later), search) + ")"
                        : std::string();
    out += "| " + c.name + " | " + (hits >= 0 ? std::to_string(hits) : std::string()) + " | " +
           (c.engine ? Seconds(search) : std::string()) + " | " + Seconds(cpu) + " | " + cached + " | " + Seconds(Median(f.wall)) + " | " +
           Seconds(Median(f.dialogue_cpu)) + " |";
    for (const long cached_hits : {f.cached_first_hits, f.cached_later_hits}) {
      if (c.cached_engine && cached_hits != f.hits) {
        disagreements.push_back(c.name + ": with the cache " + std::to_string(cached_hits) +
                                ", the search without it " + std::to_string(f.hits));
      }
    }
    if (c.engine && f.dialogue_hits != f.hits) {
      disagreements.push_back(c.name + ": the dialogue found " + std::to_string(f.dialogue_hits) +
                              ", the search " + std::to_string(f.hits));
    }
    for (const std::string& column : columns) {
      const auto seconds = f.peer_seconds.find(column);
      if (seconds == f.peer_seconds.end()) {
        out += " |";
        continue;
      }
      const long peer_hits = f.peer_hits.at(column);
      out += " " + Cell(Median(seconds->second), peer_hits) + " |";
      const bool same_rule = std::any_of(c.peers.begin(), c.peers.end(), [&](const PeerQuery& p) {
        return p.peer == column && p.same_rule;
      });
      if (same_rule && peer_hits != hits) {
        disagreements.push_back(c.name + ": " + column + " found " + std::to_string(peer_hits) +
                                ", the program " + std::to_string(hits));
      }
    }
    std::string ratio;
    if (const auto peer = f.peer_seconds.find(c.ratio_to); peer != f.peer_seconds.end()) {
      ratio = Ratio(search, Median(peer->second)) + " " + c.ratio_to;
    } else if (cpu_of.count(c.ratio_to) != 0) {
      ratio = Ratio(search, cpu_of[c.ratio_to]) + " the same with reverse files";
    }
    out += " " + ratio + " |\n";
  }
  std::snprintf(line, sizeof line, "| start-up to the menu (title pause skipped) | | | | | %s | |",
                Seconds(Median(start_up)).c_str());
  out += line;
  for (std::size_t i = 0; i < columns.size(); ++i) out += " |";
  out += " |\n";
  if (build.done) {
    // The builder in the program's columns, SQLite's load of the same references in its LIKE
    // column (the trigram index built after it in the FTS5 column).
    std::snprintf(line, sizeof line, "| building the bank (wall, CPU, peak) | | %s | %s | | %.0f MB | |",
                  Seconds(build.mkbank.wall_s).c_str(), Seconds(build.mkbank.cpu_s).c_str(),
                  build.mkbank.peak_kb / 1024.0);
    out += line;
    for (const std::string& column : columns) {
      if (column == "SQLite LIKE") {
        out += " load " + Seconds(build.sqlite.load.wall_s) + " |";
      } else if (column == "SQLite FTS5 trigram") {
        out += build.sqlite.index_reused ? std::string(" index kept from an earlier run |")
                                         : " index " + Seconds(build.sqlite.index.wall_s) + " more |";
      } else {
        out += " |";
      }
    }
    out += " " + Ratio(build.mkbank.wall_s, build.sqlite.load.wall_s) + " SQLite load |\n";
  }
  out += "\n";
  const long bank_kb = static_cast<long>(DirectoryBytes(s.bank_dir) / 1024);
  std::snprintf(line, sizeof line,
                "Cores: %d. Bank: %.0f MB. Resident memory of the benchmark process before any "
                "search: %.1f MB; after every search, with the dictionaries of titles, authors, "
                "journals and keywords kept (%.0f MB, bound %.0f MB): %.0f MB (the bank files' "
                "pages it read included); peak %.0f MB.",
                bench::CoreCount(), bank_kb / 1024.0, browser_kb / 1024.0,
                with_reverse.bank.dictionary_cache().Bytes() / 1048576.0,
                with_reverse.bank.dictionary_cache().bound_bytes() / 1048576.0, kept_kb / 1024.0,
                PeakKb() / 1024.0);
  out += line;
  if (build.done) {
    std::snprintf(line, sizeof line, " Builder peak: %.2fx the bank.",
                  static_cast<double>(build.mkbank.peak_kb) / static_cast<double>(bank_kb));
    out += line;
  }
  out += "\n";
  for (const std::string& d : disagreements) {
    out += "\nHIT COUNTS DISAGREE: " + d + "\n";
    agree = false;
  }
  out += "\n";
  std::fputs(out.c_str(), stdout);
  if (!s.markdown.empty()) {
    std::ofstream md(s.markdown, std::ios::app);
    md << out;
  }
  return agree ? 0 : 1;
}

}  // namespace
}  // namespace velmorandet

int main(int argc, char** argv) { return velmorandet::Main(argc, argv); }
