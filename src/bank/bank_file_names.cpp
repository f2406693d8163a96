#include "bank/bank_file_names.h"

#include <dirent.h>
#include <strings.h>

#include <algorithm>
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

}  // namespace velmorandet
