#include "bank/bank.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <utility>

#include "bank/record_access.h"
#include "base/ascii_fold.h"

namespace velmorandet {
namespace {

constexpr const char* kBankSetting = "VELMORANDET_BANK";

std::string WithTrailingSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// The directory of the running program, or "" when it cannot be read.
std::string ProgramDirectory() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "";
  return exe.parent_path().string();
}

// Lower-case name -> real name of every entry of dir. Where names differ only in letter case, the
// all-lower-case one wins, else the one that sorts first, so the choice does not depend on the
// order of the listing.
std::map<std::string, std::string> ListDirectory(const std::string& dir) {
  std::map<std::string, std::string> names;
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) return names;
  while (const dirent* entry = readdir(listing)) {
    const std::string real = entry->d_name;
    if (real == "." || real == "..") continue;
    const std::string lower = LowerAscii(real);
    auto [it, inserted] = names.emplace(lower, real);
    if (!inserted && it->second != lower && (real == lower || real < it->second)) {
      it->second = real;
    }
  }
  closedir(listing);
  return names;
}

int SlotIndex(BankSlot slot) { return static_cast<int>(slot); }

bool OpensJournalFirst(BankSlot slot) {
  return slot == BankSlot::kValue || slot == BankSlot::kDictionary || slot == BankSlot::kText;
}

// Maps every record file of the bank (*.ban, *.rev) at once, so that the run reads one edition of
// the bank: a bank replaced under the same name later (a rebuild, an addition) leaves this run
// with the files it found, even those it reads first afterwards.
void MapBankFiles(Bank& bank) {
  bank.files.clear();
  for (const auto& [lower, real] : bank.names) {
    if (lower.ends_with(".ban") || lower.ends_with(".rev")) {
      bank.files.emplace(lower, MappedFile::Open(bank.path + real));
    }
  }
}

}  // namespace

BankSearch MakeDefaultBankSearch() {
  BankSearch search;
  const char* setting = std::getenv(kBankSetting);
  if (setting != nullptr && setting[0] != '\0') {
    search.candidates.push_back(WithTrailingSlash(setting));
    search.setting_note = std::string(kBankSetting) + "=" + setting;
    return search;
  }
  search.setting_note = std::string(kBankSetting) + " is not set";
  search.candidates.push_back("./VIZAZERI/");
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') {
    search.candidates.push_back(WithTrailingSlash(home) + "VIZAZERI/");
  }
  const std::string program_dir = ProgramDirectory();
  if (!program_dir.empty()) {
    const std::filesystem::path demo =
        std::filesystem::path(program_dir) / ".." / "share" / "velmorandet" / "VIZAZERI" / "";
    search.candidates.push_back(demo.lexically_normal().string());
  }
  return search;
}

int LocateBank(Bank& bank) {
  if (bank.located) return 1;
  const std::string probe = LowerAscii(kBankProbeFile);
  for (const std::string& candidate : bank.search.candidates) {
    const std::string dir = WithTrailingSlash(candidate);
    std::map<std::string, std::string> names = ListDirectory(dir);
    const auto it = names.find(probe);
    if (it == names.end() || MappedFile::Open(dir + it->second) == nullptr) continue;
    bank.path = dir;
    bank.names = std::move(names);
    MapBankFiles(bank);
    bank.located = true;
    return 1;
  }
  return 0;
}

std::string DescribeBankSearch(const Bank& bank) {
  std::string places;
  for (const std::string& candidate : bank.search.candidates) {
    if (!places.empty()) places += ", ";
    places += candidate;
  }
  if (places.empty()) places = "(no places to search)";
  return std::string("no bank found: no ") + kBankProbeFile + " in " + places + " (" +
         bank.search.setting_note + ")";
}

const MappedFile* BankFile(Bank& bank, const std::string& name) {
  if (name.empty() || LocateBank(bank) == 0) return nullptr;
  const std::string lower = LowerAscii(name);
  const auto known = bank.files.find(lower);
  if (known != bank.files.end()) return known->second.get();
  const auto listed = bank.names.find(lower);
  std::unique_ptr<MappedFile> file =
      listed != bank.names.end() ? MappedFile::Open(bank.path + listed->second) : nullptr;
  const MappedFile* result = file.get();
  bank.files.emplace(lower, std::move(file));
  return result;
}

int FileExists(Bank& bank, const std::string& name) {
  return BankFile(bank, name) != nullptr ? 1 : 0;
}

void OpenIntoSlot(Bank& bank, BankSlot slot, const std::string& name) {
  if (OpensJournalFirst(slot) && !SlotOpen(bank, BankSlot::kJournalText)) {
    bank.slots[SlotIndex(BankSlot::kJournalIndex)] = BankFile(bank, "JOUDIC2.BAN");
    bank.slots[SlotIndex(BankSlot::kJournalText)] = BankFile(bank, kBankProbeFile);
  }
  bank.slots[SlotIndex(slot)] = BankFile(bank, name);
}

void CloseSlot(Bank& bank, BankSlot slot) { bank.slots[SlotIndex(slot)] = nullptr; }

void CloseAllSlots(Bank& bank) { bank.slots.fill(nullptr); }

bool SlotOpen(const Bank& bank, BankSlot slot) { return SlotFile(bank, slot) != nullptr; }

const MappedFile* SlotFile(const Bank& bank, BankSlot slot) { return bank.slots[SlotIndex(slot)]; }

void OpenFileSet(Bank& bank, int set, FieldKind kind) {
  if (set < 0 || set > 2) return;
  if (kind == kJournalDictionary) {
    OpenIntoSlot(bank, BankSlot::kJournalIndex, kJournalIndexFile);
    OpenIntoSlot(bank, BankSlot::kJournalText, kJournalTextFile);
    return;
  }
  if (kind == kJournalDictionaryAsDictionary) {
    if (set == 2) {
      OpenIntoSlot(bank, BankSlot::kDictionary, kJournalIndexFile);
      OpenIntoSlot(bank, BankSlot::kText, kJournalTextFile);
    }
    return;
  }
  if (kind == kAbstracts) {
    if (set == 0) OpenIntoSlot(bank, BankSlot::kValue, ReferenceTableName(kind));
    if (set == 1) OpenIntoSlot(bank, BankSlot::kDictionary, TextFileName(kind));
    return;
  }
  if (!HasReverseFiles(kind)) return;  // no file family
  if (set == 0) {
    OpenIntoSlot(bank, BankSlot::kValue, ReferenceTableName(kind));
  } else if (set == 1) {
    OpenIntoSlot(bank, BankSlot::kValue,
                 IsMultiValued(kind) ? ValueListFileName(kind) : ReferenceTableName(kind));
  } else {
    OpenIntoSlot(bank, BankSlot::kDictionary, DictionaryIndexName(kind));
    OpenIntoSlot(bank, BankSlot::kText, TextFileName(kind));
  }
}

void OpenScanFiles(Bank& bank, FieldKind kind) {
  if (!HasReverseFiles(kind)) return;
  OpenIntoSlot(bank, BankSlot::kValue, ReferenceTableName(kind));
  if (IsMultiValued(kind)) OpenIntoSlot(bank, BankSlot::kDictionary, ValueListFileName(kind));
}

int ReversePairExists(Bank& bank, FieldKind kind) {
  if (!HasReverseFiles(kind)) return 0;
  if (FileExists(bank, ReverseIndexName(kind)) == 0) return 0;
  return FileExists(bank, ReverseListName(kind));
}

void OpenReversePair(Bank& bank, FieldKind kind) {
  if (!HasReverseFiles(kind)) return;
  OpenIntoSlot(bank, BankSlot::kReverseIndex, ReverseIndexName(kind));
  OpenIntoSlot(bank, BankSlot::kReverseList, ReverseListName(kind));
}

int OpenReverseIndex(Bank& bank, FieldKind kind) {
  OpenIntoSlot(bank, BankSlot::kReverseIndex, ReverseIndexName(kind));
  return SlotOpen(bank, BankSlot::kReverseIndex) ? 1 : 0;
}

std::int32_t OpenReverseList(Bank& bank, FieldKind kind) {
  OpenIntoSlot(bank, BankSlot::kReverseList, ReverseListName(kind));
  return SlotOpen(bank, BankSlot::kReverseList) ? EndRecord(bank, BankSlot::kReverseList) : 0;
}

int ProbeBankConfiguration(Bank& bank) {
  bank.field_presence.fill(false);
  if (LocateBank(bank) == 0) return 0;
  for (int code = 0; code < kFieldKindCount; ++code) {
    bank.field_presence[code] = FileExists(bank, ReferenceTableName(FieldKindOf(code))) != 0;
  }
  return 1;
}

bool FieldPresent(const Bank& bank, FieldKind kind) {
  return kind >= 0 && kind < kFieldKindCount && bank.field_presence[kind];
}

}  // namespace velmorandet
