// Reads reference files of every format into the references the bank builder takes, in input
// order: duplicates merged, every reference named. The readers (formats/reference_readers.h)
// give one record at a time; the importer keeps what it needs to recognise duplicates and
// writes each kept record into a spool (formats/record_spool.h), so that memory does not grow
// with the records' texts, and hands the references over when every input has been read.
//
// Across inputs, of every format:
// - Duplicates (formats/duplicate_keys.h: the same DOI, the same PMID, or the same title, first
//   author's surname and year) are merged into the first: its fields, the missing ones filled
//   from the later record. Each merge is reported at once,
//   "FILE:LINE: merged into FILE:LINE (same DOI ...)".
// - Index names: the line format's IDs stand (one given twice to references that are not
//   duplicates is an error); then, in input order, the citation key (upper-case letters and
//   digits, at most 9), else "PM" and the PMID where that fits 9 characters; a name already taken
//   is made unique and the rename reported. The rest are handed over without a name: the
//   builder makes theirs from the first author's surname and the year, once every other name is
//   taken.
// - The cc field: the line format's CC as written; for the others (and a line-format reference
//   without one) "PMID n; DOI d; note" of the merged record.
//
// Bad input: a file whose format is not known, one that holds no references ("no references in
// FILE"), a malformed record (with --skip-bad it is skipped with a warning and counted), a fault
// that stops a reader. Errors and warnings name the file and line.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/imported_record.h"
#include "formats/input_format.h"
#include "formats/input_source.h"

namespace velmorandet {

struct ImportOptions {
  ImportLimits limits;
  bool skip_bad = false;  // skip malformed records (each one a warning) instead of stopping
  // Threads that map records (0: the machine's cores, at most 8); the result is the same.
  int threads = 0;
  // Warnings and notes, one line each without its end, at the moment they arise.
  std::function<void(const std::string& message)> message;
};

struct ImportReport {
  std::string error;
  int read = 0;  // references read, before merging
  int merged = 0;
  int renamed = 0;
  int skipped = 0;  // malformed records skipped
  TextCounts counts;
  int cut_keys = 0;  // keys and IDs cut to 9 characters
  int without_title = 0;
  int without_authors = 0;
};

// Takes each reference, in order, with where it was read ("refs.bib:12"); false (with *error
// set) stops.
using ImportedReferenceSink =
    std::function<bool(SourceReference&& ref, const std::string& origin, std::string* error)>;

class Importer {
 public:
  explicit Importer(ImportOptions options = {});
  ~Importer();
  Importer(const Importer&) = delete;
  Importer& operator=(const Importer&) = delete;

  // Reads one input, in format, or in the format recognised from its name and first bytes when
  // format is nullopt. False with report().error set.
  bool AddInput(InputSource& input, std::optional<ReferenceFormat> format);
  // Names the references and gives them to take. False with report().error set.
  bool Finish(const ImportedReferenceSink& take);

  const ImportReport& report() const { return report_; }

 private:
  class State;
  std::unique_ptr<State> state_;
  ImportReport report_;
};

// "N references read, N merged, N renamed, N skipped, N characters transliterated, N dropped,
// N without a title, N without authors".
std::string ImportSummary(const ImportReport& report);

}  // namespace velmorandet
