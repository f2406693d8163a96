// The bank builder: turns references into a bank directory that the system reads (every file of
// every field present, the reverse files, the journal dictionary and bank1.map). Used by the
// velmorandet-mkbank command and by tests to make fixture banks.
//
// What is written:
// - References are numbered in the order given, from 2; every reference table (xx0.ban) has the
//   EndRecord count + 2. so_rl0.ban, whose EndRecord is the bank's ReferenceBound, is written
//   whenever kind 13 is not left out, even when no reference has a journal reference.
// - A field's files are written when some reference has a value in it (index names and journal
//   references always); the journal dictionary (joudic.ban, joudic2.ban) always, since it marks
//   the directory as a bank.
// - Each distinct value of a field is stored once in its text file (in dictionary order) and
//   shared by its dictionary object and every reference holding it; dictionaries are sorted by
//   CompareDictionary; reverse runs list the references of an object in ascending order, each
//   reference once, ended by 0; value-list runs keep the display order and end with 0.
// - Abstracts are stored in reference order, one text each, pointed to by ab0.ban; their motif
//   index (abmotif.ban, bank/motif_index.h) is made from the same texts as they are stored,
//   unless options.motif_index is off.
// - Texts are coded with their field's word table (longest entry first) and, for journal
//   references, the journal escape (see bank/text_coder.h). A text whose code would pass the
//   16-bit length is cut to fit and reported in the summary.
// - bank1.map: one page of 900 cells (character, attribute 3) per 900 reference numbers (none
//   when both the index names and the journal references are left out: the bank then has none).
// - An empty value ("" title, "" author) is no value. Texts must hold bytes 1..126 only (or 254);
//   other bytes are refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace velmorandet {

// One reference as the builder takes it. Texts are plain ASCII (bytes 1..126) by the time they
// reach WriteBank; the parser transliterates its input.
struct SourceReference {
  std::string id;                     // index name; "" gets a generated one
  std::vector<std::string> authors;   // in display order
  std::string title;
  std::string journal;                // the journal reference, e.g. "FEBS Lett. 246:39-43(1989)"
  std::vector<std::string> keywords;
  std::string abstract;
  std::string cc;                     // the cc field (only written when some reference has one)
  int line = 0;                       // input line of the reference's first line (messages)
};

struct BuildOptions {
  bool reverse_files = true;   // write the 0xx.rev / 1xx.rev pairs
  bool motif_index = true;     // write the abstracts' motif index (abmotif.ban)
  std::set<int> omit_fields;   // FieldKinds whose files are left out (0, 10, 11, 12, 13, 20, 21)
  bool bank_map = true;        // write bank1.map
  bool force = false;          // replace an existing bank directory
  std::vector<std::string> inputs;  // the files the references came from: never replaced
  bool progress = false;       // progress bar on standard error
  int threads = 0;             // threads that code and write; 0: the machine's cores, at most 8
  // The memory the values of the dictionary fields may take before the largest field's go to a
  // scratch file as a sorted run (the files are the same whatever it is).
  std::size_t kept_values_bytes = std::size_t{64} << 20;
};

// What a build wrote.
struct BuildSummary {
  int references = 0;
  std::vector<std::pair<int, int>> dictionaries;  // (FieldKind, objects) of every field written
  int abstracts = 0;
  int journal_names = 0;             // names in the journal dictionary
  int escaped_journal_references = 0;  // journal references stored with the journal escape
  std::vector<std::string> cut_texts;  // "reference 7: abstract cut to 65535 code bytes", ...
  std::uint64_t bytes = 0;             // bytes written in all files
};

// Builds a bank from references given one at a time, as they are read: Begin checks dir and makes
// the temporary directory, Add takes the next reference (reference 2, 3, ...), Finish writes the
// rest and moves the bank into place. The abstracts are coded on several threads and written by
// a thread of their own as they come, the motif index made from them beside; the values of the
// other fields are kept, and whenever they pass options.kept_values_bytes the largest field's
// are sorted and written to a scratch file in the temporary directory (unnamed, so that nothing
// is left of it), until Finish merges each field's runs into its files, one field per thread.
// Memory thus stays within that bound, the abstracts' batches and a few numbers per reference.
// With options.threads 1 all of it runs on the calling thread. The files are the same, byte for
// byte, whatever the number of threads and the bound.
// After a false return (error set) the builder is abandoned: its destructor removes what it wrote.
class BankBuilder {
 public:
  explicit BankBuilder(const BuildOptions& options);
  ~BankBuilder();
  BankBuilder(const BankBuilder&) = delete;
  BankBuilder& operator=(const BankBuilder&) = delete;

  [[nodiscard]] bool Begin(const std::string& dir, std::string* error);
  [[nodiscard]] bool Add(SourceReference&& ref, std::string* error);
  [[nodiscard]] bool Finish(BuildSummary* summary, std::string* error);

 private:
  class Writer;
  BuildOptions options_;
  std::unique_ptr<Writer> writer_;
};

// Writes the bank into dir: refs[i] becomes reference i + 2. The bank is written into a temporary
// directory beside dir and moved into place (see mkbank/bank_directory.h for what may be
// replaced). False with *error set on failure (nothing left).
[[nodiscard]] bool WriteBank(const std::vector<SourceReference>& refs, const std::string& dir,
                             const BuildOptions& options, std::string* error);
[[nodiscard]] bool WriteBank(const std::vector<SourceReference>& refs, const std::string& dir,
                             const BuildOptions& options, BuildSummary* summary,
                             std::string* error);

}  // namespace velmorandet
