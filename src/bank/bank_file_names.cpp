#include "bank/bank_file_names.h"

#include <dirent.h>
#include <limits.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "bank/field_kind.h"
#include "bank/motif_index.h"

namespace velmorandet {
namespace {

std::vector<std::string> MakeBankFileNames() {
  std::vector<std::string> names;
  const auto add = [&names](std::string name) {
    if (!name.empty()) names.push_back(std::move(name));
  };
  for (const FieldKind kind : {kAbstracts, kIndexNames, kTitles, kCcField, kJournalReferences,
                               kAuthors, kKeywords, kJournalDictionary}) {
    add(TextFileName(kind));
    if (kind != kJournalDictionary) add(ReferenceTableName(kind));
    add(ValueListFileName(kind));
    add(DictionaryIndexName(kind));
    add(ReverseIndexName(kind));
    add(ReverseListName(kind));
  }
  add(kBankMapFile);
  add(kMotifIndexFile);
  return names;
}

struct DirectoryCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// Where a file written under path is made when nothing is there yet: path itself, or the end of
// the chain of symbolic links it starts (a link that leads nowhere is written through).
std::filesystem::path PathMadeByWriting(std::filesystem::path path) {
  constexpr int kMaxLinks = 40;  // as the system follows them
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) break;
    path = path.parent_path() / std::string(target, static_cast<std::size_t>(length));
  }
  return path;
}

}  // namespace

const std::vector<std::string>& BankFileNames() {
  static const std::vector<std::string> names = MakeBankFileNames();
  return names;
}

bool IsBankFileName(const std::string& name) {
  const std::vector<std::string>& names = BankFileNames();
  return std::any_of(names.begin(), names.end(), [&name](const std::string& known) {
    return strcasecmp(known.c_str(), name.c_str()) == 0;
  });
}

bool IsFileOfBank(const std::string& bank_dir, const FileIdentity& file) {
  const std::unique_ptr<DIR, DirectoryCloser> dir(opendir(bank_dir.c_str()));
  if (!dir) return false;
  const std::string prefix = bank_dir.empty() || bank_dir.back() == '/' ? bank_dir : bank_dir + "/";
  while (const dirent* entry = readdir(dir.get())) {
    if (IsBankFileName(entry->d_name) && IdentityOf(prefix + entry->d_name) == file) return true;
  }
  return false;
}

bool WritesIntoBank(const std::string& bank_dir, const std::string& path) {
  if (const std::optional<FileIdentity> file = IdentityOf(path)) {
    return IsFileOfBank(bank_dir, *file);
  }
  const std::filesystem::path made = PathMadeByWriting(path);
  const std::optional<FileIdentity> dir =
      IdentityOf(made.has_parent_path() ? made.parent_path().string() : ".");
  return dir && dir == IdentityOf(bank_dir) && IsBankFileName(made.filename().string());
}

}  // namespace velmorandet
