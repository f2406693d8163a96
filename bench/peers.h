// What the benchmark measures beside the program: other programs run as child processes (with
// their argument vectors, never through a shell) and timed with their processor time and peak
// memory; the texts they search, one line per reference, written from the same line-format file
// the bank was built from; and a SQLite database of those texts.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace velmorandet::bench {

struct ChildRun {
  double wall_s = 0;
  double cpu_s = 0;       // user + system
  long peak_kb = 0;       // the child's peak resident memory
  int status = -1;        // exit status; -1 when it could not run or was killed
  std::string output;     // its standard output
};

// Runs argv (argv[0] looked up in PATH) with LC_ALL=C and the settings of extra_env
// ("NAME=value") added to the environment, standard input from /dev/null and standard output
// captured (or written to stdout_path when given).
ChildRun RunChild(const std::vector<std::string>& argv, const std::string& stdout_path = "",
                  const std::vector<std::string>& extra_env = {});

// Drops the file's pages from the page cache (posix_fadvise), so that the next reader reads it
// from the disk; the files of a directory when path is one. Other processes' files stay cached.
void EvictFromPageCache(const std::string& path);

// A program a user could run instead, on the same texts: its column, its command, and whether
// it searches by the program's own rule (its count must then be the program's).
struct PeerQuery {
  std::string peer;
  std::vector<std::string> argv;
  bool same_rule = true;
  bool once = false;  // slow: run in the first repetition only
};

// The peers' columns of a table whose rows (anything with a `peers` list) name them, in the
// order they first come.
template <typename Rows>
std::vector<std::string> PeerColumns(const Rows& rows) {
  std::vector<std::string> columns;
  for (const auto& row : rows) {
    for (const PeerQuery& p : row.peers) {
      if (std::find(columns.begin(), columns.end(), p.peer) == columns.end()) columns.push_back(p.peer);
    }
  }
  return columns;
}

// The peers of a plain substring context, letters a to z case-blind: grep -F -i and rg -F -i on
// the field's texts in texts_dir, SQLite LIKE on column and an FTS5 trigram match on the
// database db (the trigram match only for contexts of three characters or more, which it needs).
std::vector<PeerQuery> SubstringPeers(const std::string& texts_dir, const std::string& db,
                                      const std::string& field, const std::string& column,
                                      const std::string& context);
// The peers of the mismatch rule on the abstracts: the C loop of the same rule
// (velmorandet_mismatch_reference, in program_dir) and tre-agrep with substitutions only (which
// finds more than the rule, and is slow: once).
std::vector<PeerQuery> MismatchPeers(const std::string& program_dir, const std::string& texts_dir,
                                     const std::string& context);

// The number at the start of a child's output (grep -c, sqlite3 count(*)); 0 for none.
long CountIn(const std::string& output);

// The peers' texts of a line-format file read as the builder reads it (duplicates merged, so
// that they are the references the bank holds), one line per reference in reference order,
// written into dir: titles.txt, authors.txt, journals.txt, keywords.txt, abstracts.txt (values of the
// multi-valued fields separated by a tab, which no context holds), and references.usv for
// SQLite (fields separated by 0x1F, references by 0x1E). Texts written from the same file
// before (the same size and time, as a stamp in dir says) are kept. False with a message on
// failure.
bool WritePeerTexts(const std::string& refs_path, const std::string& dir, std::string* error);

// The file of a field's texts in dir.
std::string PeerTextFile(const std::string& dir, const std::string& field);

// With time_load, times the load of references.usv of dir into a table t(title, authors,
// journal, keywords, abstract) of a scratch database (removed again). Then makes db, the
// database the peers search: the same table, with its FTS5 trigram index ft when trigram_index
// is set. The index takes minutes for a million references, so db is kept beside a stamp of the
// texts it was made from and made again only when they differ (index_reused; the index run is
// then not timed).
// Times sqlite3 loading references.usv of dir into a table t without indexes, in scratch_db,
// which is removed again.
ChildRun TimeSqliteLoad(const std::string& dir, const std::string& scratch_db);

struct SqliteLoad {
  ChildRun load;
  ChildRun index;
  bool index_reused = false;
};
SqliteLoad LoadSqlite(const std::string& dir, const std::string& db, bool time_load = true,
                      bool trigram_index = true);

// The SQL text of a string literal: in single quotes, quotes doubled.
std::string SqlQuoted(const std::string& text);

}  // namespace velmorandet::bench
