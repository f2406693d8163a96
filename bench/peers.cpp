#include "peers.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "formats/line_format_reader.h"

extern char** environ;

namespace velmorandet::bench {
namespace {

constexpr int kReferencesPerChunk = 5000;
constexpr char kUnitSeparator = '\x1F';
constexpr char kRecordSeparator = '\x1E';

std::string Joined(const std::vector<std::string>& values, char separator) {
  std::string text;
  for (const std::string& value : values) {
    if (!text.empty()) text += separator;
    text += value;
  }
  return text;
}

// The files of the peers' texts, written reference by reference.
struct PeerFiles {
  explicit PeerFiles(const std::string& dir)
      : titles(PeerTextFile(dir, "titles")),
        authors(PeerTextFile(dir, "authors")),
        journals(PeerTextFile(dir, "journals")),
        keywords(PeerTextFile(dir, "keywords")),
        abstracts(PeerTextFile(dir, "abstracts")),
        usv(dir + "/references.usv") {}

  void Write(const SourceReference& ref) {
    const std::string author_list = Joined(ref.authors, '\t');
    const std::string keyword_list = Joined(ref.keywords, '\t');
    titles << ref.title << '\n';
    authors << author_list << '\n';
    journals << ref.journal << '\n';
    keywords << keyword_list << '\n';
    abstracts << ref.abstract << '\n';
    usv << ref.title << kUnitSeparator << author_list << kUnitSeparator << ref.journal
        << kUnitSeparator << keyword_list << kUnitSeparator << ref.abstract << kRecordSeparator;
  }
  bool good() const { return titles && authors && journals && keywords && abstracts && usv; }

  std::ofstream titles, authors, journals, keywords, abstracts, usv;
};

bool ParseChunk(const std::string& chunk, const std::string& refs_path, PeerFiles& files,
                std::string* error) {
  std::istringstream in(chunk);
  std::vector<SourceReference> refs;
  ParseReport report;
  if (!ParseReferences(in, refs_path, &refs, &report)) {
    *error = report.error;
    return false;
  }
  for (const SourceReference& ref : refs) files.Write(ref);
  return true;
}

}  // namespace

ChildRun RunChild(const std::vector<std::string>& argv, const std::string& stdout_path) {
  ChildRun run;
  int out_pipe[2] = {-1, -1};
  if (stdout_path.empty() && pipe(out_pipe) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (stdout_path.empty()) {
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
    posix_spawn_file_actions_addclose(&actions, out_pipe[1]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, stdout_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  std::vector<std::string> env_texts = {"LC_ALL=C"};
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string_view(*e).substr(0, 7) != "LC_ALL=") env_texts.emplace_back(*e);
  }
  std::vector<char*> args, env;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env_texts) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);

  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (stdout_path.empty()) close(out_pipe[1]);
  if (spawned != 0) {
    if (stdout_path.empty()) close(out_pipe[0]);
    return run;
  }
  if (stdout_path.empty()) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(out_pipe[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, n);
    close(out_pipe[0]);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpu_s = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
              usage.ru_stime.tv_usec / 1e6;
  run.peak_kb = usage.ru_maxrss;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

long CountIn(const std::string& output) { return std::strtol(output.c_str(), nullptr, 10); }

std::string PeerTextFile(const std::string& dir, const std::string& field) {
  return dir + "/" + field + ".txt";
}

bool WritePeerTexts(const std::string& refs_path, const std::string& dir, std::string* error) {
  std::ifstream in(refs_path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + refs_path;
    return false;
  }
  PeerFiles files(dir);
  std::string chunk, line;
  int references = 0;
  while (std::getline(in, line)) {
    chunk += line;
    chunk += '\n';
    if (line.rfind("//", 0) == 0 && ++references == kReferencesPerChunk) {
      if (!ParseChunk(chunk, refs_path, files, error)) return false;
      chunk.clear();
      references = 0;
    }
  }
  if (!chunk.empty() && !ParseChunk(chunk, refs_path, files, error)) return false;
  files.usv.flush();
  if (!files.good()) {
    *error = "cannot write the texts in " + dir;
    return false;
  }
  return true;
}

std::string SqlQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

namespace {

ChildRun LoadInto(const std::string& dir, const std::string& db) {
  std::remove(db.c_str());
  return RunChild({"sqlite3", "-batch", db, "-cmd", "PRAGMA journal_mode=OFF;", "-cmd",
                   "PRAGMA synchronous=OFF;", "-cmd",
                   "CREATE TABLE t(title TEXT, authors TEXT, journal TEXT, keywords TEXT, "
                   "abstract TEXT);",
                   "-cmd", ".mode ascii", ".import " + dir + "/references.usv t"});
}

// What the database was made from: the size of the texts' file.
std::string SourceStamp(const std::string& dir) {
  std::error_code error;
  const auto size = std::filesystem::file_size(dir + "/references.usv", error);
  return error ? std::string() : std::to_string(size);
}

std::string ReadStamp(const std::string& path) {
  std::ifstream in(path);
  std::string stamp;
  std::getline(in, stamp);
  return stamp;
}

}  // namespace

SqliteLoad LoadSqlite(const std::string& dir, const std::string& db) {
  SqliteLoad result;
  const std::string timing_db = db + ".load";
  result.load = LoadInto(dir, timing_db);
  std::remove(timing_db.c_str());
  if (result.load.status != 0) return result;
  const std::string stamp_path = db + ".made-from";
  const std::string stamp = SourceStamp(dir);
  if (!stamp.empty() && ReadStamp(stamp_path) == stamp) {
    result.index.status = 0;
    result.index_reused = true;
    return result;
  }
  std::remove(stamp_path.c_str());
  if (LoadInto(dir, db).status != 0) return result;
  result.index = RunChild(
      {"sqlite3", "-batch", db, "-cmd", "PRAGMA journal_mode=OFF;", "-cmd",
       "PRAGMA synchronous=OFF;", "-cmd", "PRAGMA cache_size=-262144;",
       "CREATE VIRTUAL TABLE ft USING fts5(title, authors, journal, keywords, abstract, "
       "tokenize='trigram', content='t'); INSERT INTO ft(ft) VALUES('rebuild');"});
  if (result.index.status == 0) std::ofstream(stamp_path) << stamp << '\n';
  return result;
}

}  // namespace velmorandet::bench
