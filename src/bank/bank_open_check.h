// The structure of a bank as its files' sizes and headers show it, checked when a program opens
// the bank to answer from it (velmorandet-query, velmorandet-export), so that a damaged bank is
// refused instead of giving wrong answers. It reads one header per file: a few milliseconds on a
// bank of a million references.
//
// The rules (BankFileRules), which the full check of velmorandet-check (bank/bank_check.h)
// applies too, with the same messages:
// - every bank file is a readable regular file with a header, holding whole records only, whose
//   EndRecord is at least 2 and is the record just past the file's end;
// - every reference table's EndRecord is the bank's ReferenceBound (the EndRecord of so_rl0.ban,
//   else of ind0.ban);
// - a field with a reference table has its text file and its dictionary index (and, for authors
//   and keywords, its value list); it has both reverse files or none, the reverse index with one
//   run per object (the EndRecord of the dictionary index); the journal dictionary has both of
//   its files;
// - the bank map, when there is one, has one page per 900 reference numbers;
// - the abstracts' motif index, when there is one, belongs to the abstracts and its frame is
//   sound (bank/motif_index.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "bank/bank.h"
#include "bank/motif_index.h"

namespace velmorandet {

struct BankProblem {
  std::string file;     // the bank file, e.g. "ti_rt2.ban"
  std::string place;    // e.g. "record 17", "page 0 cell 3"; "" for the file as a whole
  std::string message;  // what is wrong, e.g. "EndRecord 90 is past the end of the file"
};

// "file: place: message" (or "file: message" when place is empty).
std::string FormatProblem(const BankProblem& problem);

inline constexpr int kTableRecordBytes = 4;  // tables, indexes, value lists, reverse files
inline constexpr int kTextRecordBytes = 8;   // text files

// The fields whose reference tables name references, besides the abstracts.
inline constexpr FieldKind kFieldsOfReferences[] = {kIndexNames,        kTitles,  kCcField,
                                                    kJournalReferences, kAuthors, kKeywords};

// One bank file seen as fixed-size records.
struct RecordFileView {
  std::string name;
  const MappedFile* file = nullptr;
  int record_size = kTableRecordBytes;
  std::int32_t end_record = 0;  // as the header says
  std::int32_t usable_end = 0;  // the EndRecord cut to the records wholly inside the file

  bool present() const { return file != nullptr; }
  // A data record (2 .. EndRecord - 1) wholly inside the file.
  bool IsDataRecord(std::int64_t n) const { return n >= 2 && n < usable_end; }
  std::uint64_t Offset(std::int64_t n) const {
    return static_cast<std::uint64_t>(n - 1) * static_cast<std::uint64_t>(record_size);
  }
  // The bytes of the data records (records 2 .. usable_end - 1 end here).
  std::uint64_t DataLimit() const { return usable_end < 2 ? 0 : Offset(usable_end); }
  // Record n of a file of 4-byte records (n a data record).
  std::int32_t Int32(std::int64_t n) const;
  // "N is outside NAME (EndRecord E)".
  std::string Outside(std::int64_t n) const;
};

// The rules above, one file or one pair at a time; each problem goes to report.
class BankFileRules {
 public:
  using Report =
      std::function<void(const std::string& file, std::string place, std::string message)>;
  BankFileRules(const Bank& bank, Report report) : bank_(bank), report_(std::move(report)) {}

  // The file as records, its header checked against its size; not present() when the bank has
  // no such file (no problem reported) or one that cannot be read (reported).
  RecordFileView View(const std::string& name, int record_size);
  // The same for a file that the bank must have: its absence is a problem.
  RecordFileView Required(const std::string& name, int record_size, const std::string& needed_by);
  // Finds the ReferenceBound as start-up reads it, and the table it comes from.
  void FindReferenceBound();
  std::int32_t reference_bound() const { return reference_bound_; }
  // The references a table may name: below the bank's ReferenceBound, or below the table's own
  // EndRecord in a bank without so_rl0.ban and ind0.ban (whose ReferenceBound is then 2).
  std::int32_t ReferenceLimit(const RecordFileView& table) const;
  void CheckTableBound(const RecordFileView& table);
  // The reverse index and list of kind, the pair's rules checked against the dictionary index;
  // both not present() when the bank lacks either.
  std::pair<RecordFileView, RecordFileView> ReverseFiles(FieldKind kind,
                                                         const RecordFileView& index);
  // The bank map's size against the ReferenceBound; false when the bank has no map.
  bool CheckBankMapSize();
  // The motif index of the abstracts' table and text files; null when the bank has none or it
  // breaks the rules (reported).
  std::unique_ptr<MotifIndex> MotifIndexOf(const RecordFileView& table,
                                           const RecordFileView& text);

 private:
  const Bank& bank_;
  Report report_;
  std::int32_t reference_bound_ = 2;
  std::string bound_source_;  // the table that gives the ReferenceBound ("" when none does)
};

// Checks the rules on every file of the bank. Calls report once per problem; returns the number of
// problems.
long CheckBankStructure(const Bank& bank, const std::function<void(const BankProblem&)>& report);

}  // namespace velmorandet
