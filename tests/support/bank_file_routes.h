// The ways a name the user types can lead into a bank's own files, for the tests of the writers
// that must never write there (the number files, the print file, -o FILE): the files by their
// paths, through a symbolic link, a hard link and a link to a bank file's name that is not there
// yet, and a bank file's name that the bank does not hold yet, in another letter case. With the
// bank's files and their bytes, to show them unchanged afterwards.
#pragma once

#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "bank/bank_file_names.h"
#include "support/directory_names.h"
#include "support/fixture_bank.h"

namespace velmorandet::testing {

// Every file of dir with its bytes.
inline std::map<std::string, std::string> FilesWithBytes(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : DirectoryNames(dir)) files[name] = ReadWholeFile(dir + name);
  return files;
}

// A bank file's name that bank_dir (ending in '/') does not hold, in upper case.
inline std::string AbsentBankFileName(const std::string& bank_dir) {
  const std::set<std::string> present = DirectoryNameSet(bank_dir);
  for (const std::string& name : BankFileNames()) {
    if (present.count(name) == 0) {
      std::string upper = name;
      for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
      return upper;
    }
  }
  return "";
}

// Names, relative to work_dir (where they are made), that lead into the bank in bank_dir (ending
// in '/'): through "bank", a link to the bank's directory, its files and a bank file's name it
// does not hold; a link to one of its files, a link to that name, and a hard link to one of its
// files (left out where the two directories lie on different file systems). Short enough for
// the browser's prompts.
inline std::vector<std::string> NamesLeadingIntoBank(const std::string& bank_dir,
                                                     const std::string& work_dir) {
  const std::string absent = AbsentBankFileName(bank_dir);
  symlink(bank_dir.c_str(), (work_dir + "bank").c_str());
  symlink((bank_dir + "ind0.ban").c_str(), (work_dir + "link.ban").c_str());
  symlink((bank_dir + absent).c_str(), (work_dir + "link-to-nothing.ban").c_str());
  std::vector<std::string> names = {"bank/ti_rt0.ban", "bank/./joudic.ban", "bank/" + absent,
                                    "link.ban", "link-to-nothing.ban"};
  if (link((bank_dir + "ti_rt.ban").c_str(), (work_dir + "hard-link.ban").c_str()) == 0) {
    names.push_back("hard-link.ban");
  }
  return names;
}

}  // namespace velmorandet::testing
