// What the benchmark measures beside the program: other programs run as child processes (with
// their argument vectors, never through a shell) and timed with their processor time and peak
// memory; the texts they search, one line per reference, written from the same line-format file
// the bank was built from; and a SQLite database of those texts.
#pragma once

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

// Runs argv (argv[0] looked up in PATH) with LC_ALL=C, standard input from /dev/null and
// standard output captured (or written to stdout_path when given).
ChildRun RunChild(const std::vector<std::string>& argv, const std::string& stdout_path = "");

// The number at the start of a child's output (grep -c, sqlite3 count(*)); 0 for none.
long CountIn(const std::string& output);

// The peers' texts of a line-format file, one line per reference in reference order, written
// into dir: titles.txt, authors.txt, journals.txt, keywords.txt, abstracts.txt (values of the
// multi-valued fields separated by a tab, which no context holds), and references.usv for
// SQLite (fields separated by 0x1F, references by 0x1E). False with a message on failure.
bool WritePeerTexts(const std::string& refs_path, const std::string& dir, std::string* error);

// The file of a field's texts in dir.
std::string PeerTextFile(const std::string& dir, const std::string& field);

// Times the load of references.usv of dir into a table t(title, authors, journal, keywords,
// abstract) of a scratch database (removed again). Then makes db, the database the peers search:
// the same table with its FTS5 trigram index ft. The index takes minutes for a million
// references, so db is kept beside a stamp of the texts it was made from and made again only
// when they differ (index_reused; the index run is then not timed).
struct SqliteLoad {
  ChildRun load;
  ChildRun index;
  bool index_reused = false;
};
SqliteLoad LoadSqlite(const std::string& dir, const std::string& db);

// The SQL text of a string literal: in single quotes, quotes doubled.
std::string SqlQuoted(const std::string& text);

}  // namespace velmorandet::bench
