// A small bank of mixed-case references for the engine's tests, built with and without reverse
// files, and a progress object that records what a scan reported.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "bank/dictionary.h"
#include "bank/slot_scope.h"
#include "search/scan_progress.h"
#include "support/fixture_bank.h"

namespace velmorandet::testing {

// refs[i] is reference i + 2.
inline std::vector<SourceReference> MixedCaseReferences() {
  return {
      MakeReference("R02", {"Smith J.", "Jones A."}, "Kinase activity of T-cell receptors",
                    "J. Mol. Biol. 200:1-10(1988)", {"kinase", "T-cell"},
                    "The GATC motif is cut by the enzyme."),
      MakeReference("R03", {"Jones A."}, "KINASE IN CAPITALS", "Nature 300:5-9(1989)",
                    {"KINASE"}, "A site gttc was found in the gene."),
      MakeReference("R04", {"Miller B."}, "Phosphatase and txcell markers",
                    "Cell 12:100-110(1990)", {"phosphatase"}, "only gtac here."),
      MakeReference("R05", {"smith j.", "Miller B."}, "ABC transporters of the cell",
                    "J. Mol. Biol. 201:20-30(1988)", {"Transport", "Kinase"},
                    "GttA and abc and AxC."),
      MakeReference("R06", {"Brown C."}, "AC genes", "Cell 13:1-2(1991)", {"T-cell"},
                    "ac at the start and a-c later."),
      MakeReference("R07", {"Smith J.", "Smithson K."}, "Two Smiths in one paper on kinase",
                    "Nature 301:7-8(1989)", {"KINASE"}, "-bc is a literal dash; Gatc again."),
      MakeReference("R08", {"Jones A.", "Brown C."}, "No abstract here", "Cell 14:3-4(1992)",
                    {"T-cell", "transport"}, ""),
      MakeReference("R09", {"White D."}, "Mixed sequence gxtc and abc", "Cell 15:5-6(1993)",
                    {"KINASE"}, "Sequence g-tc with a dash and gatx."),
  };
}

// The bank opened in dir.
struct EngineBank {
  explicit EngineBank(const std::string& dir) : bank(dir) {}
  // The ObjectNumber of the dictionary entry text of kind (0 when absent).
  ObjectNumber ObjectOf(FieldKind kind, const std::string& text) {
    SlotScope slots(bank);
    slots.FileSet(2, kind);
    const DictionarySearch found = FindInDictionary(bank, kind, text);
    return found.not_found == 0 ? found.position : 0;
  }
  TestBank bank;
};

inline BuildOptions WithReverseFiles(bool reverse) {
  BuildOptions options;
  options.reverse_files = reverse;
  return options;
}

// "C2": a letter and a number, as the recorded calls are written. (Appended, not "C" + text,
// which g++ 12 takes for an overlapping copy under -Wrestrict.)
inline std::string Numbered(char letter, std::int64_t number) {
  return std::string(1, letter).append(std::to_string(number));
}

// Records the calls of a scan in order ("S5", "C2", "D2+", "D3-", "O") on top of the progress
// interface Base; Continue answers false at cancel_at.
template <typename Base = ScanProgress>
class Recording : public Base {
 public:
  explicit Recording(std::int64_t cancel_at = -1) : cancel_at_(cancel_at) {}
  void Start(std::int64_t items) override { calls.push_back(Numbered('S', items)); }
  bool Continue(std::int64_t position) override {
    calls.push_back(Numbered('C', position));
    return position != cancel_at_;
  }
  void Done(std::int64_t position, bool hit) override {
    calls.push_back(Numbered('D', position).append(hit ? "+" : "-"));
  }
  void Overflow() override { calls.push_back("O"); }
  std::vector<std::string> calls;

 private:
  std::int64_t cancel_at_;
};

}  // namespace velmorandet::testing
