// The whole-process benchmark: velmorandet-query as a user runs it from a script, beside the
// programs he could run instead, each a whole process (start-up, reading, searching, output), on
// the same references in the same run.
//
//   velmorandet_query_benchmark --references N --work DIR [--repeat R] [--build-repeat B]
//                               [--markdown FILE] [--no-trigram] [--no-sqlite-search] [--cold]
//
// In DIR: the references (velmorandet-genrefs N --seed 1994, made once), the bank built from them
// (velmorandet-mkbank, timed beside SQLite's load of the same references), the peers' texts (one
// line per reference of each field, extracted with the builder's own reader) and a SQLite
// database of them with an FTS5 trigram index (made once and kept; --no-trigram leaves the index
// out, as it takes tens of GB at 10M references).
//
// Every repetition runs each search in turn, interleaved: velmorandet-query with the default
// threads, velmorandet-query with VELMORANDET_THREADS=1, and each peer. The figures are medians of
// the R repetitions (5): elapsed time, processor time (user and system, all threads) and peak
// resident memory of the process, from wait4. The counts of every peer that searches by the same
// rule must be the program's: the benchmark fails (status 1) when one differs. --cold adds a
// table of the same searches with their files evicted from the page cache before each run.
// A last table gives kernels measured inside this process on one thread (labelled as such).
//
// A search is a row of the table kSearches builds below: its label, the query's arguments and
// its peers; a new one is a line there.
//
// Two more tables: search expressions, each beside the sum of its terms searched one by one (each
// a process of its own) and SQLite given the same condition in one statement, their answers
// checked against the singles' sets combined left to right; and velmorandet-mkbank --add of 1000
// references to a copy of the bank beside the building of the bank, with the split --timings
// gives.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bank/bank.h"
#include "bank/field_kind.h"
#include "bank/field_tables.h"
#include "bank/text_expansion.h"
#include "figures.h"
#include "peers.h"

namespace velmorandet {
namespace {

namespace fs = std::filesystem;
using bench::ChildRun;
using bench::Median;
using bench::PeerQuery;
using bench::RunChild;

struct Setting {
  long references = 0;
  std::string work, markdown;
  int repeat = 5;
  int build_repeat = 1;
  bool trigram = true;
  bool sqlite_search = true;
  bool cold = false;
  // Made by Prepare.
  std::string refs, texts, db, bank;
  std::string plain_bank;  // the same references built with --no-motif-index
  std::string new_refs;  // the references --add adds
};

// One row: velmorandet-query with args (after --bank BANK) beside its peers.
struct Search {
  std::string label;
  std::vector<std::string> args;
  std::vector<PeerQuery> peers;
  std::string peer_file;  // the file the peers read, for the cold runs
  bool plain_bank = false;  // searched in the bank without the motif index
};

std::vector<Search> Searches(const Setting& s) {
  std::vector<Search> searches;
  const auto substring = [&](std::string label, std::string option, std::string field,
                             std::string column, std::string context) {
    Search search{std::move(label), {option, context, "--count"}, {}, bench::PeerTextFile(s.texts, field)};
    search.peers = bench::SubstringPeers(s.texts, s.db, field, column, context);
    searches.push_back(std::move(search));
  };
  substring("title \"Z-DNA\"", "--title", "titles", "title", "Z-DNA");
  substring("title \"sequence of the\"", "--title", "titles", "title", "sequence of the");
  substring("author \"U.V.\"", "--author", "authors", "authors", "U.V.");
  substring("journal \"115:2\"", "--journal", "journals", "journal", "115:2");
  substring("keyword \"TRP1\"", "--keyword", "keywords", "keywords", "TRP1");
  substring("abstract \"GATCGATC\"", "--abstract", "abstracts", "abstract", "GATCGATC");
  substring("abstract \"the nucleotide sequence\"", "--abstract", "abstracts", "abstract",
            "the nucleotide sequence");
  {
    Search search{"abstract, 9 letters with mismatches \"GATCGATCG\"",
                  {"--abstract", "GATCGATCG", "--mismatches", "--count"},
                  bench::MismatchPeers(bench::ProgramDir(), s.texts, "GATCGATCG"),
                  bench::PeerTextFile(s.texts, "abstracts")};
    searches.push_back(std::move(search));
  }
  // The abstract searches again in the bank built without the motif index.
  for (std::size_t i = 0, n = searches.size(); i < n; ++i) {
    if (searches[i].args[0] != "--abstract") continue;
    Search plain = searches[i];
    plain.label += ", without the motif index";
    plain.plain_bank = true;
    searches.push_back(std::move(plain));
  }
  if (!s.sqlite_search) {
    for (Search& search : searches) {
      std::erase_if(search.peers, [](const PeerQuery& p) { return p.argv[0] == "sqlite3"; });
    }
  }
  return searches;
}

// The figures of one command over the repetitions.
struct Runs {
  std::vector<double> wall, cpu, peak_mb;
  long count = -1;  // what it counted (its first output number); -1 when it failed
  void Add(const ChildRun& run) {
    wall.push_back(run.wall_s);
    cpu.push_back(run.cpu_s);
    peak_mb.push_back(run.peak_kb / 1024.0);
    count = run.status >= 0 && run.status <= 1 ? bench::CountIn(run.output) : -1;
  }
  bool empty() const { return wall.empty(); }
};

struct SearchFigures {
  Runs query, one_thread;
  std::map<std::string, Runs> peers;
  Runs cold_query;
  std::map<std::string, Runs> cold_peers;
};

std::vector<std::string> QueryCommand(const Setting& s, const Search& search) {
  std::vector<std::string> argv = {bench::ProgramDir() + "/velmorandet-query", "--bank",
                                   search.plain_bank ? s.plain_bank : s.bank};
  argv.insert(argv.end(), search.args.begin(), search.args.end());
  return argv;
}

const std::vector<std::string> kOneThread = {"VELMORANDET_THREADS=1"};

void RunOnce(const Setting& s, const Search& search, SearchFigures& f, bool first) {
  f.query.Add(RunChild(QueryCommand(s, search)));
  f.one_thread.Add(RunChild(QueryCommand(s, search), "", kOneThread));
  for (const PeerQuery& peer : search.peers) {
    if (peer.once && !first) continue;
    f.peers[peer.peer].Add(RunChild(peer.argv));
  }
}

void RunCold(const Setting& s, const Search& search, SearchFigures& f) {
  bench::EvictFromPageCache(search.plain_bank ? s.plain_bank : s.bank);
  f.cold_query.Add(RunChild(QueryCommand(s, search)));
  for (const PeerQuery& peer : search.peers) {
    if (peer.once || peer.argv[0] == "sqlite3") continue;
    bench::EvictFromPageCache(search.peer_file);
    f.cold_peers[peer.peer].Add(RunChild(peer.argv));
  }
}

// ---- Expressions ----

// A search expression beside its terms searched one by one (singles[i] the query of term i,
// operators[i] what joins term i + 1 to what comes before) and its peers.
struct ExpressionSearch {
  std::string label;
  std::string expression;
  std::vector<std::vector<std::string>> singles;
  std::vector<std::string> operators;
  std::vector<PeerQuery> peers;
};

std::vector<ExpressionSearch> ExpressionSearches(const Setting& s) {
  std::vector<ExpressionSearch> searches;
  searches.push_back(
      {"five tagged terms `z-dna[ti] OR kinase[ti] AND 1980:1989[dp] NOT smith[au] OR repair[kw]`",
       "z-dna[ti] OR kinase[ti] AND 1980:1989[dp] NOT smith[au] OR repair[kw]",
       {{"--title", "z-dna"}, {"--title", "kinase"}, {"--year", "1980:1989"}, {"--author", "smith"},
        {"--keyword", "repair"}},
       {"OR", "AND", "NOT", "OR"},
       // The generated journal references end in "(YEAR)".
       {{"SQLite LIKE",
         {"sqlite3", "-batch", s.db,
          "SELECT count(*) FROM t WHERE ((((title LIKE '%z-dna%' OR title LIKE '%kinase%') AND "
          "(journal GLOB '*([0-9][0-9][0-9][0-9])' AND substr(journal, -5, 4) BETWEEN '1980' AND "
          "'1989')) AND NOT authors LIKE '%smith%') OR keywords LIKE '%repair%');"}}}});
  searches.push_back({"five untagged terms (each in six fields) `z-dna OR kinase AND gatcgatc NOT "
                      "smith OR repair`",
                      "z-dna OR kinase AND gatcgatc NOT smith OR repair",
                      {{"z-dna"}, {"kinase"}, {"gatcgatc"}, {"smith"}, {"repair"}},
                      {"OR", "AND", "NOT", "OR"},
                      {}});
  if (!s.sqlite_search) {
    for (ExpressionSearch& search : searches) search.peers.clear();
  }
  return searches;
}

struct ExpressionFigures {
  Runs expression, expression_one_thread;
  Runs singles, singles_one_thread;  // the sums over the terms, per repetition
  std::map<std::string, Runs> peers;
  bool sets_agree = false;
};

std::vector<std::string> QueryOf(const Setting& s, std::vector<std::string> args, bool count) {
  std::vector<std::string> argv = {bench::ProgramDir() + "/velmorandet-query", "--bank", s.bank};
  argv.insert(argv.end(), args.begin(), args.end());
  if (count) argv.push_back("--count");
  return argv;
}

// The single searches, one process each, summed into one run.
ChildRun RunSingles(const Setting& s, const ExpressionSearch& search,
                    const std::vector<std::string>& env) {
  ChildRun sum;
  sum.status = 0;
  for (const std::vector<std::string>& single : search.singles) {
    const ChildRun run = RunChild(QueryOf(s, single, true), "", env);
    sum.wall_s += run.wall_s;
    sum.cpu_s += run.cpu_s;
    sum.peak_kb = std::max(sum.peak_kb, run.peak_kb);
    if (run.status < 0 || run.status > 1) sum.status = run.status;
  }
  return sum;
}

void RunExpressionOnce(const Setting& s, const ExpressionSearch& search, ExpressionFigures& f) {
  f.expression.Add(RunChild(QueryOf(s, {search.expression}, true)));
  f.expression_one_thread.Add(RunChild(QueryOf(s, {search.expression}, true), "", kOneThread));
  f.singles.Add(RunSingles(s, search, {}));
  f.singles_one_thread.Add(RunSingles(s, search, kOneThread));
  for (const PeerQuery& peer : search.peers) f.peers[peer.peer].Add(RunChild(peer.argv));
}

// The reference numbers of velmorandet-query's numbers output ("N<TAB>NAME" lines).
std::set<long> NumbersOf(const std::string& output) {
  std::set<long> numbers;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) numbers.insert(std::strtol(line.c_str(), nullptr, 10));
  return numbers;
}

// Whether the expression's references are the singles' sets combined left to right.
bool SetsAgree(const Setting& s, const ExpressionSearch& search) {
  const std::set<long> found = NumbersOf(RunChild(QueryOf(s, {search.expression}, false)).output);
  std::set<long> combined = NumbersOf(RunChild(QueryOf(s, search.singles[0], false)).output);
  for (std::size_t i = 1; i < search.singles.size(); ++i) {
    const std::set<long> term = NumbersOf(RunChild(QueryOf(s, search.singles[i], false)).output);
    std::set<long> next;
    const std::string& op = search.operators[i - 1];
    if (op == "AND") {
      std::set_intersection(combined.begin(), combined.end(), term.begin(), term.end(),
                            std::inserter(next, next.end()));
    } else if (op == "OR") {
      std::set_union(combined.begin(), combined.end(), term.begin(), term.end(),
                     std::inserter(next, next.end()));
    } else {
      std::set_difference(combined.begin(), combined.end(), term.begin(), term.end(),
                          std::inserter(next, next.end()));
    }
    combined = std::move(next);
  }
  return found == combined;
}

// ---- Building ----

struct BuildFigures {
  Runs mkbank, sqlite_load;
  Runs plain_mkbank;  // velmorandet-mkbank --no-motif-index
  Runs add;  // velmorandet-mkbank --add of the new references to a copy of the bank
  std::vector<double> reading_s, adding_s, writing_s;  // the split --timings gives
};

constexpr int kNewReferences = 1000;
constexpr int kNewReferencesSeed = 2024;

// The seconds that follow each marker in the line --timings writes.
std::vector<double> SecondsAfter(const std::string& output, const std::vector<std::string>& markers) {
  std::vector<double> seconds;
  for (const std::string& marker : markers) {
    const std::size_t at = output.find(marker);
    seconds.push_back(at == std::string::npos ? 0 : std::strtod(output.c_str() + at + marker.size(), nullptr));
  }
  return seconds;
}

// --add of the new references to a copy of the bank just built (the copy is not timed).
bool AddToCopy(const Setting& s, BuildFigures& f, std::string* error) {
  const std::string copy = s.work + "/grown/VIZAZERI";
  std::error_code failed;
  fs::remove_all(s.work + "/grown", failed);
  fs::create_directories(copy, failed);
  fs::copy(s.bank, copy, fs::copy_options::recursive, failed);
  if (failed) return *error = "cannot copy the bank: " + failed.message(), false;
  const ChildRun add = RunChild({bench::ProgramDir() + "/velmorandet-mkbank", "--add", s.new_refs,
                                 "-o", copy, "--quiet", "--timings"});
  fs::remove_all(s.work + "/grown", failed);
  if (add.status != 0) return *error = "velmorandet-mkbank --add failed", false;
  f.add.Add(add);
  const std::vector<double> split =
      SecondsAfter(add.output, {"read back in ", "taken in ", "moved into place in "});
  f.reading_s.push_back(split[0]);
  f.adding_s.push_back(split[1]);
  f.writing_s.push_back(split[2]);
  return true;
}

bool MakeReferences(const Setting& s, std::string* error) {
  const std::string stamp_path = s.refs + ".made-with";
  const std::string stamp = std::to_string(s.references) + " " + std::to_string(bench::kSeed);
  std::ifstream in(stamp_path);
  std::string made;
  std::getline(in, made);
  if (made == stamp && fs::exists(s.refs)) return true;
  std::remove(stamp_path.c_str());
  std::fprintf(stderr, "generating %ld references\n", s.references);
  const ChildRun run = RunChild({bench::ProgramDir() + "/velmorandet-genrefs",
                                 std::to_string(s.references), "--seed",
                                 std::to_string(bench::kSeed)},
                                s.refs);
  if (run.status != 0) return *error = "velmorandet-genrefs failed", false;
  std::ofstream(stamp_path) << stamp << '\n';
  return true;
}

bool Build(const Setting& s, BuildFigures& f, std::string* error) {
  for (int r = 0; r < s.build_repeat; ++r) {
    std::fprintf(stderr, "building the bank, without and with the motif index (%d of %d)\n", r + 1,
                 s.build_repeat);
    const ChildRun plain = RunChild({bench::ProgramDir() + "/velmorandet-mkbank", s.refs, "-o",
                                     s.plain_bank, "--force", "--quiet", "--no-motif-index"});
    if (plain.status != 0) return *error = "velmorandet-mkbank --no-motif-index failed", false;
    f.plain_mkbank.Add(plain);
    const ChildRun mkbank = RunChild({bench::ProgramDir() + "/velmorandet-mkbank", s.refs, "-o",
                                      s.bank, "--force", "--quiet"});
    if (mkbank.status != 0) return *error = "velmorandet-mkbank failed", false;
    f.mkbank.Add(mkbank);
    std::fprintf(stderr, "loading SQLite (%d of %d)\n", r + 1, s.build_repeat);
    ChildRun load = bench::TimeSqliteLoad(s.texts, s.db + ".load");
    if (load.status == 0 && r == 0 && s.sqlite_search) {
      const bench::SqliteLoad searched = bench::LoadSqlite(s.texts, s.db, false, s.trigram);
      if (searched.index.status != 0) load.status = -1;
    }
    if (load.status != 0) return *error = "the SQLite load failed", false;
    f.sqlite_load.Add(load);
    std::fprintf(stderr, "adding %d references to the bank (%d of %d)\n", kNewReferences, r + 1,
                 s.build_repeat);
    if (!AddToCopy(s, f, error)) return false;
  }
  return true;
}

bool Prepare(Setting& s, BuildFigures& build, std::string* error) {
  s.work = fs::absolute(s.work).string();
  fs::create_directories(s.work);
  s.refs = s.work + "/references.txt";
  s.texts = s.work + "/texts";
  s.db = s.work + "/references.sqlite";
  s.bank = s.work + "/bank/VIZAZERI/";
  s.plain_bank = s.work + "/bank-without-index/VIZAZERI/";
  fs::create_directories(s.texts);
  if (!MakeReferences(s, error)) return false;
  s.new_refs = s.work + "/new-" + std::to_string(kNewReferences) + ".txt";
  if (!fs::exists(s.new_refs) &&
      RunChild({bench::ProgramDir() + "/velmorandet-genrefs", std::to_string(kNewReferences),
                "--seed", std::to_string(kNewReferencesSeed)},
               s.new_refs)
              .status != 0) {
    return *error = "velmorandet-genrefs failed", false;
  }
  std::fprintf(stderr, "writing the peers' texts\n");
  if (!bench::WritePeerTexts(s.refs, s.texts, error)) return false;
  return Build(s, build, error);
}

// ---- Kernels inside this process ----

struct Kernel {
  std::string label;
  double bytes = 0;
  std::vector<double> seconds;
};

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Every abstract of the bank expanded on this thread, each into the same string (as the search
// does); the bytes of text it gave. With all_text, the texts are also kept there one after the
// other.
double ExpandEveryAbstract(const Bank& bank, ReferenceNumber bound, std::string* all_text = nullptr) {
  BankView view(bank);
  OpenFileSet(view, 0, kAbstracts);
  OpenFileSet(view, 1, kAbstracts);
  std::string text;
  double bytes = 0;
  for (ReferenceNumber r = 2; r < bound; ++r) {
    if (ExpandAbstract(view, r, text, kAbstracts) != 1) continue;
    bytes += static_cast<double>(text.size());
    if (all_text != nullptr) all_text->append(text);
  }
  return bytes;
}

// memchr over the whole of a text in memory, counting a byte that is rare there: the speed of
// reading memory on this core, over the same bytes the decoder writes.
double ScanWithMemchr(const std::string& text, long* found) {
  const char* p = text.data();
  const char* const end = p + text.size();
  *found = 0;
  while (const void* at = std::memchr(p, 0xff, static_cast<std::size_t>(end - p))) {
    ++*found;
    p = static_cast<const char*>(at) + 1;
  }
  return static_cast<double>(text.size());
}

std::vector<Kernel> MeasureKernels(const Setting& s) {
  std::vector<Kernel> kernels;
  std::string error;
  const std::unique_ptr<Bank> bank = Bank::Find(SearchOfDirectory(s.bank, "--bank"), &error);
  if (bank == nullptr) return kernels;
  const ReferenceNumber bound = ReferenceTableEnd(*bank, kJournalReferences);
  std::string abstracts;
  ExpandEveryAbstract(*bank, bound, &abstracts);
  Kernel decode{"expanding every abstract (ExpandAbstract), bytes of text", 0, {}};
  Kernel scan{"memchr over the same texts in memory, bytes of text", 0, {}};
  for (int r = 0; r < s.repeat; ++r) {
    double start = Now();
    decode.bytes = ExpandEveryAbstract(*bank, bound);
    decode.seconds.push_back(Now() - start);
    start = Now();
    long rare = 0;
    scan.bytes = ScanWithMemchr(abstracts, &rare);
    scan.seconds.push_back(Now() - start);
    // The count is shown, so that the scan is not optimised away.
    scan.label = std::string("memchr over the same texts in memory, bytes of text (")
                     .append(std::to_string(rare))
                     .append(" bytes 255)");
  }
  kernels.push_back(decode);
  kernels.push_back(scan);
  return kernels;
}

// ---- The tables ----

std::string Fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Appends " text |": the next cell of a table row.
void AddCell(std::string& row, std::string_view text) {
  row += ' ';
  row += text;
  row += " |";
}

std::string WallAndCpu(const Runs& runs) {
  if (runs.empty()) return "";
  return Fixed(Median(runs.wall), 4) + " / " + Fixed(Median(runs.cpu), 4);
}

const PeerQuery* PeerOf(const Search& search, const std::string& column) {
  for (const PeerQuery& p : search.peers) {
    if (p.peer == column) return &p;
  }
  return nullptr;
}

// The peer of the same rule with the least median wall time, or "" for none.
std::string FastestPeer(const Search& search, const SearchFigures& f) {
  std::string fastest;
  double best = 0;
  for (const PeerQuery& p : search.peers) {
    const auto runs = f.peers.find(p.peer);
    if (!p.same_rule || runs == f.peers.end() || runs->second.empty()) continue;
    const double wall = Median(runs->second.wall);
    if (fastest.empty() || wall < best) {
      fastest = p.peer;
      best = wall;
    }
  }
  return fastest;
}

std::string SearchTable(const std::vector<Search>& searches, const std::vector<SearchFigures>& figures,
                        std::vector<std::string>* disagreements) {
  const std::vector<std::string> columns = bench::PeerColumns(searches);
  std::string out =
      "| search | hits | velmorandet-query wall / CPU | peak MB | one thread wall / CPU |";
  for (const std::string& c : columns) AddCell(out, c);
  out += " fastest peer | ratio to it (wall) | one thread to grep -F -i (wall) |\n|---|---:|---:|---:|---:|";
  for (std::size_t i = 0; i < columns.size(); ++i) out += "---:|";
  out += "---|---:|---:|\n";
  for (std::size_t i = 0; i < searches.size(); ++i) {
    const Search& search = searches[i];
    const SearchFigures& f = figures[i];
    const long hits = f.query.count;
    out += "| " + search.label + " | " + std::to_string(hits) + " | " + WallAndCpu(f.query) + " | " +
           Fixed(Median(f.query.peak_mb), 0) + " | " + WallAndCpu(f.one_thread) + " |";
    if (f.one_thread.count != hits) {
      disagreements->push_back(search.label + ": one thread counted " +
                               std::to_string(f.one_thread.count) + ", the default threads " +
                               std::to_string(hits));
    }
    for (const std::string& column : columns) {
      const PeerQuery* peer = PeerOf(search, column);
      const auto runs = f.peers.find(column);
      if (peer == nullptr || runs == f.peers.end()) {
        out += " |";
        continue;
      }
      AddCell(out, WallAndCpu(runs->second) + " (" + std::to_string(runs->second.count) + ")");
      if (peer->same_rule && runs->second.count != hits) {
        disagreements->push_back(search.label + ": " + column + " counted " +
                                 std::to_string(runs->second.count) + ", velmorandet-query " +
                                 std::to_string(hits));
      }
    }
    const std::string fastest = FastestPeer(search, f);
    std::string ratio, grep_ratio;
    if (!fastest.empty()) ratio = bench::Ratio(Median(f.query.wall), Median(f.peers.at(fastest).wall));
    if (const auto grep = f.peers.find("grep -F -i"); grep != f.peers.end()) {
      grep_ratio = bench::Ratio(Median(f.one_thread.wall), Median(grep->second.wall));
    }
    AddCell(out, fastest);
    AddCell(out, ratio);
    AddCell(out, grep_ratio);
    out += '\n';
  }
  return out;
}

std::string ColdTable(const std::vector<Search>& searches, const std::vector<SearchFigures>& figures) {
  std::vector<std::string> columns;
  for (const SearchFigures& f : figures) {
    for (const auto& [peer, runs] : f.cold_peers) {
      if (std::find(columns.begin(), columns.end(), peer) == columns.end()) columns.push_back(peer);
    }
  }
  std::string out = "| search, cold | velmorandet-query wall / CPU |";
  for (const std::string& c : columns) AddCell(out, c);
  out += "\n|---|---:|";
  for (std::size_t i = 0; i < columns.size(); ++i) out += "---:|";
  out += "\n";
  for (std::size_t i = 0; i < searches.size(); ++i) {
    out += "| " + searches[i].label + " | " + WallAndCpu(figures[i].cold_query) + " |";
    for (const std::string& c : columns) {
      const auto runs = figures[i].cold_peers.find(c);
      AddCell(out, runs == figures[i].cold_peers.end() ? std::string() : WallAndCpu(runs->second));
    }
    out += "\n";
  }
  return out;
}

std::string ExpressionTable(const std::vector<ExpressionSearch>& searches,
                            const std::vector<ExpressionFigures>& figures,
                            std::vector<std::string>* disagreements) {
  std::string out =
      "| expression | hits | expression wall / CPU | its five single searches, summed, wall / CPU "
      "| expression to the sum (wall) | one thread: expression | one thread: the sum | one thread, "
      "to the sum (wall) | SQLite LIKE, one statement | expression to SQLite (wall) |\n"
      "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
  for (std::size_t i = 0; i < searches.size(); ++i) {
    const ExpressionFigures& f = figures[i];
    const long hits = f.expression.count;
    out += "| " + searches[i].label + " | " + std::to_string(hits) + " | " + WallAndCpu(f.expression) +
           " | " + WallAndCpu(f.singles) + " |";
    AddCell(out, bench::Ratio(Median(f.expression.wall), Median(f.singles.wall)));
    AddCell(out, WallAndCpu(f.expression_one_thread));
    AddCell(out, WallAndCpu(f.singles_one_thread));
    AddCell(out, bench::Ratio(Median(f.expression_one_thread.wall), Median(f.singles_one_thread.wall)));
    const auto sqlite = f.peers.find("SQLite LIKE");
    if (sqlite == f.peers.end()) {
      out += " | |\n";
    } else {
      AddCell(out, WallAndCpu(sqlite->second) + " (" + std::to_string(sqlite->second.count) + ")");
      AddCell(out, bench::Ratio(Median(f.expression.wall), Median(sqlite->second.wall)));
      out += '\n';
      if (sqlite->second.count != hits) {
        disagreements->push_back(searches[i].label + ": SQLite counted " +
                                 std::to_string(sqlite->second.count) + ", velmorandet-query " +
                                 std::to_string(hits));
      }
    }
    if (f.expression_one_thread.count != hits) {
      disagreements->push_back(searches[i].label + ": one thread counted " +
                               std::to_string(f.expression_one_thread.count));
    }
    if (!f.sets_agree) {
      disagreements->push_back(searches[i].label +
                               ": not the single searches' sets combined left to right");
    }
  }
  return out;
}

// The size of the bank's abstract file, from the directory (its bytes are not read; 0 without
// one).
double AbstractFileMb(const std::string& bank_dir) {
  std::string error;
  const std::unique_ptr<Bank> bank = Bank::Open(bank_dir, &error);
  const std::string path = bank == nullptr ? "" : bank->PathOf(TextFileName(kAbstracts));
  std::error_code failed;
  const auto bytes = path.empty() ? 0 : fs::file_size(path, failed);
  return failed ? 0 : static_cast<double>(bytes) / 1048576.0;
}

std::string BuildTable(const Setting& s, const BuildFigures& f) {
  const double bank_mb = static_cast<double>(bench::DirectoryBytes(s.bank)) / 1048576.0;
  std::string out =
      "| building | wall | CPU | peak MB | result MB | peak to result |\n|---|---:|---:|---:|---:|---:|\n";
  out += "| velmorandet-mkbank | " + bench::Seconds(Median(f.mkbank.wall)) + " | " +
         bench::Seconds(Median(f.mkbank.cpu)) + " | " + Fixed(Median(f.mkbank.peak_mb), 0) + " | " +
         Fixed(bank_mb, 0) + " | " + bench::Ratio(Median(f.mkbank.peak_mb), bank_mb) + " |\n";
  const double plain_mb = static_cast<double>(bench::DirectoryBytes(s.plain_bank)) / 1048576.0;
  out += "| velmorandet-mkbank --no-motif-index | " + bench::Seconds(Median(f.plain_mkbank.wall)) +
         " | " + bench::Seconds(Median(f.plain_mkbank.cpu)) + " | " +
         Fixed(Median(f.plain_mkbank.peak_mb), 0) + " | " + Fixed(plain_mb, 0) + " | " +
         bench::Ratio(Median(f.plain_mkbank.peak_mb), plain_mb) + " |\n";
  out += "| the motif index's part | " +
         bench::Ratio(Median(f.mkbank.wall), Median(f.plain_mkbank.wall)) + " | " +
         bench::Ratio(Median(f.mkbank.cpu), Median(f.plain_mkbank.cpu)) + " | | " +
         Fixed(bank_mb - plain_mb, 1) + " (" +
         Fixed(100 * (bank_mb - plain_mb) / AbstractFileMb(s.plain_bank), 1) + "% of ab.ban) | |\n";
  out += "| sqlite3 .import of the same references (no index) | " +
         bench::Seconds(Median(f.sqlite_load.wall)) + " | " + bench::Seconds(Median(f.sqlite_load.cpu)) +
         " | " + Fixed(Median(f.sqlite_load.peak_mb), 0) + " | | |\n";
  out += "| mkbank to SQLite | " + bench::Ratio(Median(f.mkbank.wall), Median(f.sqlite_load.wall)) +
         " | " + bench::Ratio(Median(f.mkbank.cpu), Median(f.sqlite_load.cpu)) + " | | | |\n";
  out += "| velmorandet-mkbank --add of " + std::to_string(kNewReferences) +
         " references to the bank | " + bench::Seconds(Median(f.add.wall)) + " | " +
         bench::Seconds(Median(f.add.cpu)) + " | " + Fixed(Median(f.add.peak_mb), 0) + " | | |\n";
  out += "| --add to building from scratch | " + bench::Ratio(Median(f.add.wall), Median(f.mkbank.wall)) +
         " | " + bench::Ratio(Median(f.add.cpu), Median(f.mkbank.cpu)) + " | " +
         bench::Ratio(Median(f.add.peak_mb), Median(f.mkbank.peak_mb)) + " | | |\n";
  out += "\n--add builds the bank again whole. Its split (medians, --timings): the bank's references "
         "read back and given to the builder " + bench::Seconds(Median(f.reading_s)) +
         ", the new ones taken (the bank's index names sorted, merges, renames) " +
         bench::Seconds(Median(f.adding_s)) + ", the new bank written and moved into place " +
         bench::Seconds(Median(f.writing_s)) +
         "; the rest is start-up and reading the new references. Its peak memory counts the pages of "
         "the old bank's mapped files that it read back (the page cache's, shared; about the "
         "bank's size).\n";
  return out;
}

std::string KernelTable(const std::vector<Kernel>& kernels) {
  std::string out = "| kernel, in this process, one thread | MB | seconds | GB/s |\n|---|---:|---:|---:|\n";
  for (const Kernel& k : kernels) {
    const double seconds = Median(k.seconds);
    out += "| " + k.label + " | " + Fixed(k.bytes / 1048576.0, 0) + " | " + Fixed(seconds, 4) +
           " | " + (seconds > 0 ? Fixed(k.bytes / seconds / 1e9, 2) : std::string()) + " |\n";
  }
  return out;
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

bool ParseArguments(int argc, char** argv, Setting& s) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--references" && has_value) {
      s.references = std::atol(argv[++i]);
    } else if (arg == "--work" && has_value) {
      s.work = argv[++i];
    } else if (arg == "--repeat" && has_value) {
      s.repeat = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--build-repeat" && has_value) {
      s.build_repeat = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--markdown" && has_value) {
      s.markdown = argv[++i];
    } else if (arg == "--no-trigram") {
      s.trigram = false;
    } else if (arg == "--no-sqlite-search") {
      s.sqlite_search = false;
    } else if (arg == "--cold") {
      s.cold = true;
    } else {
      return false;
    }
  }
  return s.references > 0 && !s.work.empty();
}

int Main(int argc, char** argv) {
  Setting s;
  if (!ParseArguments(argc, argv, s)) {
    std::fprintf(stderr,
                 "usage: %s --references N --work DIR [--repeat R] [--build-repeat B] "
                 "[--markdown FILE] [--no-trigram] [--no-sqlite-search] [--cold]\n",
                 argv[0]);
    return 2;
  }
  const std::string load_before = LoadAverage();
  BuildFigures build;
  std::string error;
  if (!Prepare(s, build, &error)) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
    return 1;
  }
  std::vector<Search> searches = Searches(s);
  if (!s.trigram) {
    for (Search& search : searches) {
      std::erase_if(search.peers, [](const PeerQuery& p) { return p.peer == "SQLite FTS5 trigram"; });
    }
  }
  std::vector<SearchFigures> figures(searches.size());
  const std::vector<ExpressionSearch> expressions = ExpressionSearches(s);
  std::vector<ExpressionFigures> expression_figures(expressions.size());
  for (int r = 0; r < s.repeat; ++r) {
    std::fprintf(stderr, "searches, repetition %d of %d\n", r + 1, s.repeat);
    for (std::size_t i = 0; i < searches.size(); ++i) RunOnce(s, searches[i], figures[i], r == 0);
    for (std::size_t i = 0; i < expressions.size(); ++i) {
      RunExpressionOnce(s, expressions[i], expression_figures[i]);
    }
  }
  for (std::size_t i = 0; i < expressions.size(); ++i) {
    expression_figures[i].sets_agree = SetsAgree(s, expressions[i]);
  }
  if (s.cold) {
    for (int r = 0; r < s.repeat; ++r) {
      std::fprintf(stderr, "cold searches, repetition %d of %d\n", r + 1, s.repeat);
      for (std::size_t i = 0; i < searches.size(); ++i) RunCold(s, searches[i], figures[i]);
    }
  }
  std::fprintf(stderr, "kernels\n");
  const std::vector<Kernel> kernels = MeasureKernels(s);

  std::vector<std::string> disagreements;
  std::string out = "### Whole processes, " + std::to_string(s.references) + " references\n\n";
  out += "Load average " + load_before + " before, " + LoadAverage() + " after; " +
         std::to_string(bench::CoreCount()) + " cores; " + std::to_string(s.repeat) +
         " interleaved repetitions of the searches, " + std::to_string(s.build_repeat) +
         " of the building.\n\n";
  out += "Whole processes, files in the page cache. Cells: median wall / CPU seconds (the peers' "
         "counts in brackets).\n\n";
  out += SearchTable(searches, figures, &disagreements) + "\n";
  out += "Search expressions: each one velmorandet-query process beside its five terms searched "
         "one by one, five processes whose times are summed, and SQLite given the same condition "
         "in one statement; the expression's references are checked to be the singles' sets "
         "combined left to right.\n\n" +
         ExpressionTable(expressions, expression_figures, &disagreements) + "\n";
  if (s.cold) {
    out += "The same searches cold: the bank's files, or the peer's text file, evicted from the "
           "page cache (posix_fadvise) before each run; SQLite left out.\n\n" +
           ColdTable(searches, figures) + "\n";
  }
  out += BuildTable(s, build) + "\n";
  out += KernelTable(kernels) + "\n";
  for (const std::string& d : disagreements) out += "COUNTS DISAGREE: " + d + "\n";
  if (!disagreements.empty()) out += "\n";
  std::fputs(out.c_str(), stdout);
  if (!s.markdown.empty()) std::ofstream(s.markdown, std::ios::app) << out;
  return disagreements.empty() ? 0 : 1;
}

}  // namespace
}  // namespace velmorandet

int main(int argc, char** argv) { return velmorandet::Main(argc, argv); }
