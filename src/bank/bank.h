// The bank and its views.
//
// A bank is one directory of read-only files. Opening it (Bank::Open) lists the directory once
// and maps every bank file there into memory; the Bank then owns its mappings until it goes and
// never changes after the open, so any number of readers on any number of threads read it at
// once, and a run keeps reading the edition it opened even when the bank is replaced under the
// same name meanwhile (a rebuild, an addition). File names are matched without regard to letter case. A file counts as present when it
// is a readable regular file (the system never writes a bank file); a present file that cannot be
// mapped (memory, address space, a read error) makes the whole open fail, naming the file and the
// reason, rather than leave the field silently absent.
//
// A BankView is a reader's own cursor on a bank: the seven open-file slots through which the
// screens and the record operations read the bank files (Value, Dictionary, Text, JournalIndex,
// JournalText, ReverseIndex, ReverseList). A view is cheap (a pointer and seven slots), opening
// and closing slots costs no system call, and a view is never shared between threads: each
// search and each reader takes its own, so that what one opens or closes never reaches another.
//
// The bank directory is found once (LocateBank): when VELMORANDET_BANK names a directory it is
// the only candidate; otherwise ./VIZAZERI/, $HOME/VIZAZERI/, then the demo bank installed beside
// the program (<dir of the executable>/../share/velmorandet/VIZAZERI/). The first candidate that
// holds a readable "JOUDIC.BAN" is the bank.
//
// A damaged place met while reading (a pointer outside the file it points into, a run without its
// end) is read as an absent value by a bank opened to tolerate damage, as the browser reads; a
// bank opened to refuse it (the programs that answer from a bank) throws BankDamage there, naming
// the file and the place, so that no answer is given from a damaged bank.
//
// The storage layer shows no messages.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bank/dictionary_cache.h"
#include "bank/field_kind.h"

namespace velmorandet {

class MappedFile;

enum class BankSlot { kValue, kDictionary, kText, kJournalIndex, kJournalText, kReverseIndex,
                      kReverseList };
inline constexpr int kBankSlotCount = 7;

// Where to look for the bank. MakeDefaultBankSearch reads the environment and the program's path.
struct BankSearch {
  std::vector<std::string> candidates;  // directories, each ending in '/'
  std::string setting_note;             // e.g. "VELMORANDET_BANK is not set"
};
BankSearch MakeDefaultBankSearch();
// A search of the one directory dir (ending in '/' or not), noted as note.
BankSearch SearchOfDirectory(const std::string& dir, std::string note);

// The first candidate directory (ending in '/') that holds the bank, or "" when none does (the
// caller ends the program with status 1 and names the places searched: DescribeBankSearch).
// Throws std::system_error, naming the place, when the system runs short of memory or file
// descriptors while it looks: that says nothing of whether a bank is there.
[[nodiscard]] std::string LocateBank(const BankSearch& search);
std::string DescribeBankSearch(const BankSearch& search);

// The files of a field's family (bank/field_kind.h gives their names).
enum class FieldFile { kReferenceTable, kValueList, kDictionaryIndex, kText, kReverseIndex,
                       kReverseList };
inline constexpr int kFieldFileCount = 6;

// How the readers of a bank meet a damaged place (see the top of this file).
enum class DamagedReads { kTolerate, kRefuse };

// A damaged place met by a reader of a bank that refuses damage: "PATH: PLACE: WHAT IS WRONG".
class BankDamage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Bank {
 public:
  // A bank without files: every field absent, every read empty (the bank of a program that has
  // not found one yet).
  Bank();
  ~Bank();
  Bank(const Bank&) = delete;
  Bank& operator=(const Bank&) = delete;

  // Opens the bank in dir (ending in '/'), mapping every bank file it holds. Null, with *error
  // naming the file and the reason, when a present file cannot be mapped or the directory cannot
  // be listed.
  [[nodiscard]] static std::unique_ptr<Bank> Open(const std::string& dir, std::string* error,
                                                  DamagedReads reads = DamagedReads::kTolerate);
  // LocateBank, then Open. Null with *error set: DescribeBankSearch when no candidate holds a bank.
  [[nodiscard]] static std::unique_ptr<Bank> Find(const BankSearch& search, std::string* error,
                                                  DamagedReads reads = DamagedReads::kTolerate);

  const std::string& path() const { return path_; }  // BankPath: the directory, ending in '/'
  // The mapped file of a bank file name (any letter case), or null when it is not there.
  const MappedFile* File(std::string_view name) const;
  // The same for a file of a field's family: the table of kinds 0..49 (unknown0.ban for a code
  // without a family), and the other files of the families and of the journal dictionary (100,
  // 101); null for a kind or a file that has none.
  const MappedFile* FileOf(FieldKind kind, FieldFile file) const;
  // FileExists: 1 when the file is there, else 0.
  int FileExists(std::string_view name) const { return File(name) != nullptr ? 1 : 0; }
  // The path of the file of that name in the bank's directory (its real letter case), or ""
  // when the bank has no such file.
  std::string PathOf(std::string_view name) const;
  // Whether name is listed in the directory although it does not count as a bank file (not a
  // readable regular file).
  bool ListedButUnreadable(std::string_view name) const;
  // FieldPresence: whether kind's reference table is in the bank; false for a code outside 0..49.
  bool FieldPresent(FieldKind kind) const;
  // ReversePairExists: 1 when both reverse files of kind (10..13, 20, 21) are there, else 0.
  int ReversePairExists(FieldKind kind) const;

  bool refuses_damage() const { return reads_ == DamagedReads::kRefuse; }
  // In a bank that refuses damage: whether record n of joudic.ban starts a journal name, as the
  // journal dictionary's index (joudic2.ban, read at open) names them; true for every n when the
  // bank tolerates damage or has no such index.
  bool JournalNameStartsAt(std::int64_t n) const;

  // The expanded dictionaries kept for the bank's searches (thread-safe; see dictionary_cache.h).
  DictionaryCache& dictionary_cache() const { return dictionary_cache_; }

 private:
  std::string path_;
  std::map<std::string, std::unique_ptr<MappedFile>, std::less<>> files_;  // by lower-case name
  std::vector<std::string> unreadable_;                                   // lower-case names
  std::array<bool, kFieldKindCount> field_presence_{};
  // Per kind (0..49, then 100 and 101): its family's files, looked up once at open.
  std::array<std::array<const MappedFile*, kFieldFileCount>, kFieldKindCount + 2> family_files_{};
  DamagedReads reads_ = DamagedReads::kTolerate;
  std::vector<std::int32_t> journal_name_starts_;  // sorted; read at open when refusing damage
  mutable DictionaryCache dictionary_cache_;
};

class BankView {
 public:
  explicit BankView(const Bank& bank) : bank_(&bank) {}

  const Bank& bank() const { return *bank_; }

 private:
  friend void OpenIntoSlot(BankView& view, BankSlot slot, std::string_view name);
  friend void PutIntoSlot(BankView& view, BankSlot slot, const MappedFile* file);
  friend void CloseSlot(BankView& view, BankSlot slot);
  friend const MappedFile* SlotFile(const BankView& view, BankSlot slot);
  friend class SlotScope;

  const Bank* bank_;
  std::array<const MappedFile*, kBankSlotCount> slots_{};
};

// Slot operations. Opening into kValue, kDictionary or kText first opens the journal dictionary
// into kJournalIndex and kJournalText when kJournalText is empty. A slot receives the named file,
// or nothing when the bank has no such file.
void OpenIntoSlot(BankView& view, BankSlot slot, std::string_view name);
// The same for a file of the bank already looked up (null: the slot receives nothing).
void PutIntoSlot(BankView& view, BankSlot slot, const MappedFile* file);
void CloseSlot(BankView& view, BankSlot slot);
// Closes every slot, the journal dictionary's too (QUIT).
void CloseAllSlots(BankView& view);
bool SlotOpen(const BankView& view, BankSlot slot);
const MappedFile* SlotFile(const BankView& view, BankSlot slot);

void OpenFileSet(BankView& view, int set, FieldKind kind);
void OpenScanFiles(BankView& view, FieldKind kind);
void OpenReversePair(BankView& view, FieldKind kind);
int OpenReverseIndex(BankView& view, FieldKind kind);
// The reverse list's EndRecord when the slot holds a file afterwards, else 0.
std::int32_t OpenReverseList(BankView& view, FieldKind kind);

}  // namespace velmorandet
