// The bank: where it lies, which of its files exist, and the seven open-file slots through which
// every bank file is read. A bank is one directory of read-only files; its record files (*.ban,
// *.rev) are all mapped into memory when the bank is located, so that a run keeps reading the
// edition it found even when the bank is replaced under it, and a slot is a cheap view on a
// mapped file, so opening and closing slots costs no system call. File names are matched without regard to letter case, and a file
// counts as present when it can be opened for reading (the system never writes a bank file).
//
// The bank directory is found once (LocateBank): when VELMORANDET_BANK names a directory it is
// the only candidate; otherwise ./VIZAZERI/, $HOME/VIZAZERI/, then the demo bank installed beside
// the program (<dir of the executable>/../share/velmorandet/VIZAZERI/). The first candidate that
// holds "JOUDIC.BAN" is the bank.
//
// The storage layer shows no messages; the one warning of the conversions reaches the user
// through the overflow_warning callback that the application sets.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bank/dictionary_cache.h"
#include "bank/field_kind.h"
#include "bank/mapped_file.h"

namespace velmorandet {

enum class BankSlot { kValue, kDictionary, kText, kJournalIndex, kJournalText, kReverseIndex,
                      kReverseList };
inline constexpr int kBankSlotCount = 7;

// Where to look for the bank. MakeDefaultBankSearch reads the environment and the program's path.
struct BankSearch {
  std::vector<std::string> candidates;  // directories, each ending in '/'
  std::string setting_note;             // e.g. "VELMORANDET_BANK is not set"
};
BankSearch MakeDefaultBankSearch();

struct Bank {
  BankSearch search;
  bool located = false;
  std::string path;  // BankPath: the located directory, ending in '/'

  // Directory listing of the bank (lower-case name -> real name), read once when located.
  std::map<std::string, std::string> names;
  // Files mapped so far (lower-case name -> mapping; null entry: not openable).
  std::map<std::string, std::unique_ptr<MappedFile>> files;

  std::array<const MappedFile*, kBankSlotCount> slots{};
  std::array<bool, kFieldKindCount> field_presence{};  // FieldPresence

  // Dictionaries expanded by the searches, kept for the run within their memory bound.
  DictionaryCache dictionary_cache;

  // The overflow warning of the conversions (" Internal buffer overflow! Cut some data.. ").
  std::function<void(const char*)> overflow_warning;
};

// Finds the bank directory among bank.search.candidates. 1 when found; 0 otherwise (the caller
// ends the program with status 1 and names the places searched: DescribeBankSearch).
int LocateBank(Bank& bank);
std::string DescribeBankSearch(const Bank& bank);

// The mapped file of a bank file name (any letter case), or null when it is not there.
const MappedFile* BankFile(Bank& bank, const std::string& name);
int FileExists(Bank& bank, const std::string& name);

// Slot operations. Opening into kValue, kDictionary or kText first opens the journal dictionary
// into kJournalIndex and kJournalText when kJournalText is empty.
void OpenIntoSlot(Bank& bank, BankSlot slot, const std::string& name);
void CloseSlot(Bank& bank, BankSlot slot);
// Closes every slot, the journal dictionary's too (QUIT).
void CloseAllSlots(Bank& bank);
bool SlotOpen(const Bank& bank, BankSlot slot);
const MappedFile* SlotFile(const Bank& bank, BankSlot slot);

void OpenFileSet(Bank& bank, int set, FieldKind kind);
void OpenScanFiles(Bank& bank, FieldKind kind);
int ReversePairExists(Bank& bank, FieldKind kind);
void OpenReversePair(Bank& bank, FieldKind kind);
int OpenReverseIndex(Bank& bank, FieldKind kind);
// The reverse list's EndRecord when the slot holds a file afterwards, else 0.
std::int32_t OpenReverseList(Bank& bank, FieldKind kind);

// Fills field_presence for codes 0..49 (locating the bank first). 0 when no bank was found.
int ProbeBankConfiguration(Bank& bank);
// Whether field kind is in the bank, as probed; false for a code outside 0..49.
bool FieldPresent(const Bank& bank, FieldKind kind);

}  // namespace velmorandet
