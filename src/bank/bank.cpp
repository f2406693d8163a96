#include "bank/bank.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "bank/bank_file_names.h"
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
    *error = dir + ": cannot list the directory: " + std::strerror(errno);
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
    const auto it = names.find(probe);
    if (it != names.end() && Readable(dir + it->second)) return dir;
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
  for (int code = 0; code < kFieldKindCount; ++code) {
    bank->field_presence_[code] = bank->FileExists(ReferenceTableName(FieldKindOf(code))) != 0;
  }
  return bank;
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

bool Bank::FieldPresent(FieldKind kind) const {
  return kind >= 0 && kind < kFieldKindCount && field_presence_[kind];
}

int Bank::ReversePairExists(FieldKind kind) const {
  if (!HasReverseFiles(kind)) return 0;
  if (FileExists(ReverseIndexName(kind)) == 0) return 0;
  return FileExists(ReverseListName(kind));
}

void OpenIntoSlot(BankView& view, BankSlot slot, std::string_view name) {
  if (OpensJournalFirst(slot) && !SlotOpen(view, BankSlot::kJournalText)) {
    view.slots_[SlotIndex(BankSlot::kJournalIndex)] = view.bank().File("JOUDIC2.BAN");
    view.slots_[SlotIndex(BankSlot::kJournalText)] = view.bank().File(kBankProbeFile);
  }
  view.slots_[SlotIndex(slot)] = view.bank().File(name);
}

void CloseSlot(BankView& view, BankSlot slot) { view.slots_[SlotIndex(slot)] = nullptr; }

void CloseAllSlots(BankView& view) {
  for (int i = 0; i < kBankSlotCount; ++i) CloseSlot(view, static_cast<BankSlot>(i));
}

bool SlotOpen(const BankView& view, BankSlot slot) { return SlotFile(view, slot) != nullptr; }

const MappedFile* SlotFile(const BankView& view, BankSlot slot) {
  return view.slots_[SlotIndex(slot)];
}

void OpenFileSet(BankView& view, int set, FieldKind kind) {
  if (set < 0 || set > 2) return;
  if (kind == kJournalDictionary) {
    OpenIntoSlot(view, BankSlot::kJournalIndex, kJournalIndexFile);
    OpenIntoSlot(view, BankSlot::kJournalText, kJournalTextFile);
    return;
  }
  if (kind == kJournalDictionaryAsDictionary) {
    if (set == 2) {
      OpenIntoSlot(view, BankSlot::kDictionary, kJournalIndexFile);
      OpenIntoSlot(view, BankSlot::kText, kJournalTextFile);
    }
    return;
  }
  if (kind == kAbstracts) {
    if (set == 0) OpenIntoSlot(view, BankSlot::kValue, ReferenceTableName(kind));
    if (set == 1) OpenIntoSlot(view, BankSlot::kDictionary, TextFileName(kind));
    return;
  }
  if (!HasReverseFiles(kind)) return;  // no file family
  if (set == 0) {
    OpenIntoSlot(view, BankSlot::kValue, ReferenceTableName(kind));
  } else if (set == 1) {
    OpenIntoSlot(view, BankSlot::kValue,
                 IsMultiValued(kind) ? ValueListFileName(kind) : ReferenceTableName(kind));
  } else {
    OpenIntoSlot(view, BankSlot::kDictionary, DictionaryIndexName(kind));
    OpenIntoSlot(view, BankSlot::kText, TextFileName(kind));
  }
}

void OpenScanFiles(BankView& view, FieldKind kind) {
  if (!HasReverseFiles(kind)) return;
  OpenIntoSlot(view, BankSlot::kValue, ReferenceTableName(kind));
  if (IsMultiValued(kind)) OpenIntoSlot(view, BankSlot::kDictionary, ValueListFileName(kind));
}

void OpenReversePair(BankView& view, FieldKind kind) {
  if (!HasReverseFiles(kind)) return;
  OpenIntoSlot(view, BankSlot::kReverseIndex, ReverseIndexName(kind));
  OpenIntoSlot(view, BankSlot::kReverseList, ReverseListName(kind));
}

int OpenReverseIndex(BankView& view, FieldKind kind) {
  OpenIntoSlot(view, BankSlot::kReverseIndex, ReverseIndexName(kind));
  return SlotOpen(view, BankSlot::kReverseIndex) ? 1 : 0;
}

std::int32_t OpenReverseList(BankView& view, FieldKind kind) {
  OpenIntoSlot(view, BankSlot::kReverseList, ReverseListName(kind));
  return SlotOpen(view, BankSlot::kReverseList) ? EndRecord(view, BankSlot::kReverseList) : 0;
}

}  // namespace velmorandet
