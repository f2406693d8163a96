#include "peers.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "formats/importer.h"
#include "formats/input_source.h"

extern char** environ;

namespace velmorandet::bench {
namespace {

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

// What a file made from path was made from: its size and time of change ("" when it is not there).
std::string FileStamp(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return "";
  const auto time = std::filesystem::last_write_time(path, error);
  if (error) return "";
  return std::to_string(size) + " " + std::to_string(time.time_since_epoch().count());
}

std::string ReadStamp(const std::string& path) {
  std::ifstream in(path);
  std::string stamp;
  std::getline(in, stamp);
  return stamp;
}

}  // namespace

ChildRun RunChild(const std::vector<std::string>& argv, const std::string& stdout_path,
                  const std::vector<std::string>& extra_env) {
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
  env_texts.insert(env_texts.end(), extra_env.begin(), extra_env.end());
  const auto set_here = [&env_texts](std::string_view setting) {
    const std::string_view name = setting.substr(0, setting.find('=') + 1);
    return std::any_of(env_texts.begin(), env_texts.end(), [name](const std::string& e) {
      return std::string_view(e).substr(0, name.size()) == name;
    });
  };
  for (char** e = environ; *e != nullptr; ++e) {
    if (!set_here(*e)) env_texts.emplace_back(*e);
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

void EvictFromPageCache(const std::string& path) {
  std::error_code error;
  std::vector<std::string> files;
  if (std::filesystem::is_directory(path, error)) {
    for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
      if (entry.is_regular_file()) files.push_back(entry.path().string());
    }
  } else {
    files.push_back(path);
  }
  for (const std::string& file : files) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
  }
}

std::vector<PeerQuery> SubstringPeers(const std::string& texts_dir, const std::string& db,
                                      const std::string& field, const std::string& column,
                                      const std::string& context) {
  const std::string file = PeerTextFile(texts_dir, field);
  std::vector<PeerQuery> peers = {
      {"rg -F -i", {"rg", "-F", "-i", "-c", "--no-config", "--", context, file}},
      {"grep -F -i", {"grep", "-F", "-i", "-c", "--", context, file}},
      {"SQLite LIKE",
       {"sqlite3", "-batch", db,
        "SELECT count(*) FROM t WHERE " + column + " LIKE " + SqlQuoted("%" + context + "%") +
            ";"}},
  };
  if (context.size() >= 3) {
    peers.push_back({"SQLite FTS5 trigram",
                     {"sqlite3", "-batch", db,
                      "SELECT count(*) FROM ft WHERE ft MATCH " +
                          SqlQuoted("{" + column + "} : \"" + context + "\"") + ";"}});
  }
  return peers;
}

std::vector<PeerQuery> MismatchPeers(const std::string& program_dir, const std::string& texts_dir,
                                     const std::string& context) {
  const std::string file = PeerTextFile(texts_dir, "abstracts");
  return {{"C loop of the rule", {program_dir + "/velmorandet_mismatch_reference", context, file}},
          {"tre-agrep (substitutions only)",
           {"tre-agrep", "-c", "-i", "-k", "-E", "2", "-D", "3", "-I", "3", context, file},
           false,
           true}};
}

std::string PeerTextFile(const std::string& dir, const std::string& field) {
  return dir + "/" + field + ".txt";
}

namespace {

// Writes the texts and the stamp; false with *error set.
bool ImportPeerTexts(const std::string& refs_path, const std::string& dir, const std::string& stamp,
                     std::string* error) {
  const std::string stamp_path = dir + "/texts.made-from";
  // Read as the builder reads them (formats/importer.h), duplicates merged, so that the peers
  // search the references the bank holds.
  Importer importer;
  InputSource input;
  if (!input.Open(refs_path, error)) return false;
  if (!importer.AddInput(input, std::nullopt)) {
    *error = importer.report().error;
    return false;
  }
  PeerFiles files(dir);
  const bool taken = importer.Finish(
      [&files](SourceReference&& ref, const std::string& /*origin*/, std::string* /*error*/) {
        files.Write(ref);
        return true;
      });
  if (!taken) {
    *error = importer.report().error;
    return false;
  }
  files.usv.flush();
  if (!files.good()) {
    *error = "cannot write the texts in " + dir;
    return false;
  }
  std::ofstream(stamp_path) << stamp << '\n';
  return true;
}

}  // namespace

bool WritePeerTexts(const std::string& refs_path, const std::string& dir, std::string* error) {
  // The stamp names the way of reading too, so that texts read otherwise are made again.
  const std::string stamp = FileStamp(refs_path) + " imported";
  if (ReadStamp(dir + "/texts.made-from") == stamp) return true;
  std::remove((dir + "/texts.made-from").c_str());
  // In a child process: the memory the import takes would otherwise stay this process's peak,
  // which the processes it starts later inherit in their own peak figures (ru_maxrss counts the
  // memory of the process image they were started from).
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    *error = "cannot start a process to write the peers' texts";
    return false;
  }
  if (child == 0) {
    std::string failed;
    if (ImportPeerTexts(refs_path, dir, stamp, &failed)) _exit(0);
    std::fprintf(stderr, "%s\n", failed.c_str());
    _exit(1);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *error = "the peers' texts could not be written in " + dir + " (the reason above)";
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

}  // namespace

ChildRun TimeSqliteLoad(const std::string& dir, const std::string& scratch_db) {
  const ChildRun run = LoadInto(dir, scratch_db);
  std::remove(scratch_db.c_str());
  return run;
}

SqliteLoad LoadSqlite(const std::string& dir, const std::string& db, bool time_load,
                      bool trigram_index) {
  SqliteLoad result;
  if (time_load) {
    result.load = TimeSqliteLoad(dir, db + ".load");
    if (result.load.status != 0) return result;
  } else {
    result.load.status = 0;
  }
  const std::string stamp_path = db + ".made-from";
  const std::string stamp =
      FileStamp(dir + "/references.usv") + (trigram_index ? " trigram" : " plain");
  if (!stamp.empty() && ReadStamp(stamp_path) == stamp) {
    result.index.status = 0;
    result.index_reused = true;
    return result;
  }
  std::remove(stamp_path.c_str());
  if (LoadInto(dir, db).status != 0) return result;
  if (!trigram_index) {
    result.index.status = 0;
    std::ofstream(stamp_path) << stamp << '\n';
    return result;
  }
  result.index = RunChild(
      {"sqlite3", "-batch", db, "-cmd", "PRAGMA journal_mode=OFF;", "-cmd",
       "PRAGMA synchronous=OFF;", "-cmd", "PRAGMA cache_size=-262144;",
       "CREATE VIRTUAL TABLE ft USING fts5(title, authors, journal, keywords, abstract, "
       "tokenize='trigram', content='t'); INSERT INTO ft(ft) VALUES('rebuild');"});
  if (result.index.status == 0) std::ofstream(stamp_path) << stamp << '\n';
  return result;
}

}  // namespace velmorandet::bench
