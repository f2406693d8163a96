#include "bank/bank.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "bank/bank_file_names.h"
#include "bank/int32_records.h"
#include "bank/mapped_file.h"
#include "bank/record_access.h"
#include "base/ascii_fold.h"
#include "base/regular_file.h"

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
std::map<std::string, std::string> ListDirectory(const std::string& dir, std::string* error) {
  std::map<std::string, std::string> names;
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) {
    const int failure = errno;
    *error = dir + ": cannot list the directory: " + std::strerror(failure);
    errno = failure;
    return names;
  }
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

bool OpensJournalFirst(BankSlot slot) {
  return slot == BankSlot::kValue || slot == BankSlot::kDictionary || slot == BankSlot::kText;
}

int SlotIndex(BankSlot slot) { return static_cast<int>(slot); }

// The row of kind in the table of the families' files, or -1.
int FamilyRow(FieldKind kind) {
  if (kind >= 0 && kind < kFieldKindCount) return kind;
  if (kind == kJournalDictionary) return kFieldKindCount;
  if (kind == kJournalDictionaryAsDictionary) return kFieldKindCount + 1;
  return -1;
}

FieldKind KindOfFamilyRow(int row) {
  if (row < kFieldKindCount) return FieldKindOf(row);
  return row == kFieldKindCount ? kJournalDictionary : kJournalDictionaryAsDictionary;
}

// The name of a file of kind's family ("" when it has none).
std::string FamilyFileName(FieldKind kind, FieldFile file) {
  switch (file) {
    case FieldFile::kReferenceTable:
      return FamilyRow(kind) < kFieldKindCount ? ReferenceTableName(kind) : "";
    case FieldFile::kValueList:
      return ValueListFileName(kind);
    case FieldFile::kDictionaryIndex:
      return DictionaryIndexName(kind);
    case FieldFile::kText:
      return TextFileName(kind);
    case FieldFile::kReverseIndex:
      return ReverseIndexName(kind);
    case FieldFile::kReverseList:
      return ReverseListName(kind);
  }
  return "";
}

// The names of the files a bank is read from, in lower case: the files of every family, the
// journal dictionary, the bank map, and the reference table that stands for the field codes
// without a family of their own.
const std::vector<std::string>& MappedNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all = BankFileNames();
    all.push_back(ReferenceTableName(FieldKindOf(1)));
    return all;
  }();
  return names;
}

// Failures that tell of the system running short (of memory, of descriptors), not of the file:
// the bank search stops at them instead of taking the directory for one without a bank.
void ThrowWhenShortOfResources(int error, const std::string& path) {
  if (error == ENOMEM || error == EMFILE || error == ENFILE) {
    throw std::system_error(error, std::generic_category(), path);
  }
}

bool Readable(const std::string& path) {
  const int fd = OpenRegularFile(path);
  if (fd < 0) return false;
  close(fd);
  return true;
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

BankSearch SearchOfDirectory(const std::string& dir, std::string note) {
  return BankSearch{{WithTrailingSlash(dir)}, std::move(note)};
}

std::string LocateBank(const BankSearch& search) {
  const std::string probe = LowerAscii(kBankProbeFile);
  for (const std::string& candidate : search.candidates) {
    const std::string dir = WithTrailingSlash(candidate);
    std::string unlisted;
    const std::map<std::string, std::string> names = ListDirectory(dir, &unlisted);
    if (!unlisted.empty()) ThrowWhenShortOfResources(errno, dir);
    const auto it = names.find(probe);
    if (it == names.end()) continue;
    if (Readable(dir + it->second)) return dir;
    ThrowWhenShortOfResources(errno, dir + it->second);
  }
  return "";
}

std::string DescribeBankSearch(const BankSearch& search) {
  std::string places;
  for (const std::string& candidate : search.candidates) {
    if (!places.empty()) places += ", ";
    places += candidate;
  }
  if (places.empty()) places = "(no places to search)";
  return std::string("no bank found: no ") + kBankProbeFile + " in " + places + " (" +
         search.setting_note + ")";
}

Bank::Bank() = default;
Bank::~Bank() = default;

namespace {

// The TextPointers of the journal dictionary's index (its records 2 .. EndRecord - 1 inside the
// file), sorted: the records of joudic.ban at which the journal names start.
std::vector<std::int32_t> JournalNameStartsOf(const MappedFile* index) {
  const Int32Records records(index);
  std::vector<std::int32_t> starts;
  for (std::int32_t e = 2; e < records.At(1); ++e) {
    const std::int32_t p = records.At(e, -1);
    if (p == -1) break;  // past the file's end
    starts.push_back(p);
  }
  std::sort(starts.begin(), starts.end());
  return starts;
}

}  // namespace

std::unique_ptr<Bank> Bank::Open(const std::string& dir, std::string* error, DamagedReads reads) {
  std::unique_ptr<Bank> bank(new Bank());
  bank->path_ = WithTrailingSlash(dir);
  bank->reads_ = reads;
  error->clear();
  const std::map<std::string, std::string> names = ListDirectory(bank->path_, error);
  if (!error->empty()) return nullptr;
  for (const std::string& name : MappedNames()) {
    const auto listed = names.find(name);
    if (listed == names.end()) continue;
    const std::string path = bank->path_ + listed->second;
    MappedFile::Opening opening = MappedFile::Open(path);
    if (opening.file != nullptr) {
      bank->files_.emplace(name, std::move(opening.file));
    } else if (opening.unreadable) {
      bank->unreadable_.push_back(name);
    } else {
      *error = path + ": " + opening.reason;
      return nullptr;
    }
  }
  for (int row = 0; row < static_cast<int>(bank->family_files_.size()); ++row) {
    for (int file = 0; file < kFieldFileCount; ++file) {
      bank->family_files_[row][file] =
          bank->File(FamilyFileName(KindOfFamilyRow(row), static_cast<FieldFile>(file)));
    }
  }
  for (int code = 0; code < kFieldKindCount; ++code) {
    bank->field_presence_[code] =
        bank->FileOf(FieldKindOf(code), FieldFile::kReferenceTable) != nullptr;
  }
  if (reads == DamagedReads::kRefuse) {
    bank->journal_name_starts_ = JournalNameStartsOf(bank->File(kJournalIndexFile));
  }
  return bank;
}

bool Bank::JournalNameStartsAt(std::int64_t n) const {
  return journal_name_starts_.empty() ||
         std::binary_search(journal_name_starts_.begin(), journal_name_starts_.end(), n);
}

std::unique_ptr<Bank> Bank::Find(const BankSearch& search, std::string* error,
                                 DamagedReads reads) {
  const std::string dir = LocateBank(search);
  if (dir.empty()) {
    *error = DescribeBankSearch(search);
    return nullptr;
  }
  return Open(dir, error, reads);
}

void MetDamage(const Bank& bank, const MappedFile* file, std::int64_t record,
               const std::string& what) {
  if (!bank.refuses_damage()) return;
  const std::string path = file != nullptr ? file->path() : bank.path();
  throw BankDamage(path + ": record " + std::to_string(record) + ": " + what);
}

std::string OutsideOf(const MappedFile* file, std::int64_t value, std::int64_t end_record) {
  const std::string& path = file != nullptr ? file->path() : std::string();
  return std::to_string(value) + " is outside " + path.substr(path.rfind('/') + 1) +
         " (EndRecord " + std::to_string(end_record) + ")";
}

const MappedFile* Bank::File(std::string_view name) const {
  if (name.empty()) return nullptr;
  const auto it = files_.find(LowerAscii(name));
  return it != files_.end() ? it->second.get() : nullptr;
}

std::string Bank::PathOf(std::string_view name) const {
  const MappedFile* file = File(name);
  return file != nullptr ? file->path() : "";
}

bool Bank::ListedButUnreadable(std::string_view name) const {
  return std::find(unreadable_.begin(), unreadable_.end(), LowerAscii(name)) != unreadable_.end();
}

const MappedFile* Bank::FileOf(FieldKind kind, FieldFile file) const {
  const int row = FamilyRow(kind);
  return row < 0 ? nullptr : family_files_[row][static_cast<int>(file)];
}

bool Bank::FieldPresent(FieldKind kind) const {
  return kind >= 0 && kind < kFieldKindCount && field_presence_[kind];
}

int Bank::ReversePairExists(FieldKind kind) const {
  if (FileOf(kind, FieldFile::kReverseIndex) == nullptr) return 0;
  return FileOf(kind, FieldFile::kReverseList) != nullptr ? 1 : 0;
}

void PutIntoSlot(BankView& view, BankSlot slot, const MappedFile* file) {
  if (OpensJournalFirst(slot) && !SlotOpen(view, BankSlot::kJournalText)) {
    view.slots_[SlotIndex(BankSlot::kJournalIndex)] =
        view.bank().FileOf(kJournalDictionary, FieldFile::kDictionaryIndex);
    view.slots_[SlotIndex(BankSlot::kJournalText)] =
        view.bank().FileOf(kJournalDictionary, FieldFile::kText);
  }
  view.slots_[SlotIndex(slot)] = file;
}

void OpenIntoSlot(BankView& view, BankSlot slot, std::string_view name) {
  PutIntoSlot(view, slot, view.bank().File(name));
}

void CloseSlot(BankView& view, BankSlot slot) { view.slots_[SlotIndex(slot)] = nullptr; }

void CloseAllSlots(BankView& view) {
  for (int i = 0; i < kBankSlotCount; ++i) CloseSlot(view, static_cast<BankSlot>(i));
}

bool SlotOpen(const BankView& view, BankSlot slot) { return SlotFile(view, slot) != nullptr; }

const MappedFile* SlotFile(const BankView& view, BankSlot slot) {
  return view.slots_[SlotIndex(slot)];
}

namespace {

// Opens file of kind's family into slot.
void PutFamilyFile(BankView& view, BankSlot slot, FieldKind kind, FieldFile file) {
  PutIntoSlot(view, slot, view.bank().FileOf(kind, file));
}

}  // namespace

void OpenFileSet(BankView& view, int set, FieldKind kind) {
  if (set < 0 || set > 2) return;
  if (kind == kJournalDictionary) {
    PutFamilyFile(view, BankSlot::kJournalIndex, kind, FieldFile::kDictionaryIndex);
    PutFamilyFile(view, BankSlot::kJournalText, kind, FieldFile::kText);
    return;
  }
  if (kind == kJournalDictionaryAsDictionary) {
    if (set == 2) {
      PutFamilyFile(view, BankSlot::kDictionary, kind, FieldFile::kDictionaryIndex);
      PutFamilyFile(view, BankSlot::kText, kind, FieldFile::kText);
    }
    return;
  }
  if (kind == kAbstracts) {
    if (set == 0) PutFamilyFile(view, BankSlot::kValue, kind, FieldFile::kReferenceTable);
    if (set == 1) PutFamilyFile(view, BankSlot::kDictionary, kind, FieldFile::kText);
    return;
  }
  if (!HasReverseFiles(kind)) return;  // no file family
  if (set == 0) {
    PutFamilyFile(view, BankSlot::kValue, kind, FieldFile::kReferenceTable);
  } else if (set == 1) {
    PutFamilyFile(view, BankSlot::kValue, kind,
                  IsMultiValued(kind) ? FieldFile::kValueList : FieldFile::kReferenceTable);
  } else {
    PutFamilyFile(view, BankSlot::kDictionary, kind, FieldFile::kDictionaryIndex);
    PutFamilyFile(view, BankSlot::kText, kind, FieldFile::kText);
  }
}

void OpenScanFiles(BankView& view, FieldKind kind) {
  if (!HasReverseFiles(kind)) return;
  PutFamilyFile(view, BankSlot::kValue, kind, FieldFile::kReferenceTable);
  if (IsMultiValued(kind)) PutFamilyFile(view, BankSlot::kDictionary, kind, FieldFile::kValueList);
}

void OpenReversePair(BankView& view, FieldKind kind) {
  if (!HasReverseFiles(kind)) return;
  PutFamilyFile(view, BankSlot::kReverseIndex, kind, FieldFile::kReverseIndex);
  PutFamilyFile(view, BankSlot::kReverseList, kind, FieldFile::kReverseList);
}

int OpenReverseIndex(BankView& view, FieldKind kind) {
  PutFamilyFile(view, BankSlot::kReverseIndex, kind, FieldFile::kReverseIndex);
  return SlotOpen(view, BankSlot::kReverseIndex) ? 1 : 0;
}

std::int32_t OpenReverseList(BankView& view, FieldKind kind) {
  PutFamilyFile(view, BankSlot::kReverseList, kind, FieldFile::kReverseList);
  return SlotOpen(view, BankSlot::kReverseList) ? EndRecord(view, BankSlot::kReverseList) : 0;
}

}  // namespace velmorandet
