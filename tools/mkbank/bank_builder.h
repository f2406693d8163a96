// The bank builder: turns references into a bank directory that the system reads (every file of
// every field present, the reverse files, the journal dictionary and bank1.map). Used by the
// velmorandet-mkbank command and by tests to make fixture banks.
#pragma once

#include <set>
#include <string>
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
  std::set<int> omit_fields;   // FieldKinds whose files are left out (0, 10, 11, 12, 13, 20, 21)
  bool bank_map = true;        // write bank1.map
  bool force = false;          // replace an existing directory
  bool progress = false;       // progress bar on standard error
};

// Writes the bank into dir: refs[i] becomes reference i + 2. The bank is written into a temporary
// directory beside dir and renamed into place. False with *error set on failure (nothing left).
bool WriteBank(const std::vector<SourceReference>& refs, const std::string& dir,
               const BuildOptions& options, std::string* error);

}  // namespace velmorandet
