// The names of a bank's own files: every file of every field's family, the journal dictionary,
// the bank map and the motif index, in lower case as the builder writes them. What a program that writes beside
// a bank must never replace.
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

}  // namespace velmorandet
