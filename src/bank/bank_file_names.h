// The names of a bank's own files: every file of every field's family, the journal dictionary,
// the bank map and the motif index, in lower case as the builder writes them. What a program that
// writes beside a bank must never replace.
#pragma once

#include <string>
#include <vector>

#include "base/file_identity.h"

namespace velmorandet {

const std::vector<std::string>& BankFileNames();

// Whether name is one of BankFileNames in any letter case.
bool IsBankFileName(const std::string& name);

// Whether file is one of the files of the bank in bank_dir, under whatever name it is reached.
bool IsFileOfBank(const std::string& bank_dir, const FileIdentity& file);

// Whether writing a file under path (symbolic links followed, as a writer follows them) would
// change the bank in bank_dir: path leads to one of its files, or names none yet but would make
// one (a bank file's name, in any letter case, in that directory).
bool WritesIntoBank(const std::string& bank_dir, const std::string& path);

}  // namespace velmorandet
