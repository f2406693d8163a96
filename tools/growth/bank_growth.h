// velmorandet-mkbank --add: a bank grown by new references. The bank is built again whole, from
// its own references read back and the new ones, into a temporary directory beside it that is
// then moved into its place (mkbank/bank_directory.h): an --add that fails or is killed leaves
// the old bank as it was, and a browser that has the bank open keeps reading the old files.
//
// - The bank's references are read back in number order (ReadReferenceTexts, on several threads,
//   each with a Bank of its own) and given to the builder first, so each keeps its number and its
//   index name; the new references follow in their order, numbered from the old bound on.
// - A new reference that duplicates one of the bank's (formats/duplicate_keys.h: the PMID and DOI
//   of the bank's reference read from its cc field, the year of both from the journal reference,
//   search/publication_year.h) is not added: it fills the fields that the bank's reference lacks,
//   and a note names both. A new reference that duplicates several is merged into the first.
// - A new reference whose index name is taken is renamed as a build renames a taken key
//   (IndexNameAllocator: SMITH90 becomes SMITH90A, ...), with a note.
// - The bank's make-up stays: a bank without index names or without journal references stays
//   without them, a bank without reverse files or without the abstracts' motif index stays without
//   them; omit_fields, reverse_files and motif_index of the options apply on top, as at build. Other fields are written when some reference has a
//   value, as at build.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "mkbank/bank_builder.h"

namespace velmorandet {

struct NewReference {
  SourceReference ref;
  std::string origin;  // where it was read, for the notes: "refs.bib: record 3"
};

struct GrowthReport {
  int kept = 0;  // the bank's own references
  int added = 0;
  int merged = 0;  // new references that the bank already held
  int renamed = 0;
  std::vector<std::string> notes;  // merges and renames, one line each
  // Where the time went, in seconds: reading the bank back (with the builder taking each
  // reference as it comes), taking the new references, and writing the bank and moving it in.
  double reading_seconds = 0, adding_seconds = 0, writing_seconds = 0;
};

// Adds additions to the bank in dir. progress, when set, is called with the fraction of the
// bank read back. False with *error set when dir holds no bank, or the build fails (see
// BankBuilder; the bank is then untouched).
bool GrowBank(const std::string& dir, std::vector<NewReference> additions, BuildOptions options,
              const std::function<void(double)>& progress, BuildSummary* summary,
              GrowthReport* report, std::string* error);

}  // namespace velmorandet
