// A bank as one byte string, so that a fuzzer can mutate a whole bank: entries of a name byte
// (an index into BankImageFileNames(), taken modulo its size), a 32-bit little-endian size and
// that many bytes of the file (cut to what is left of the image). A later entry for a name
// replaces an earlier one; names without an entry are absent from the bank.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmorandet::fuzz {

// Every file name a bank may hold: the journal dictionary, the bank map, the abstracts and the
// files of every field of references.
const std::vector<std::string>& BankImageFileNames();

// The image of the bank files in dir (files of other names are left out).
std::string PackBankImage(const std::string& dir);

// Empties dir (an existing directory) and writes the files of image into it.
void UnpackBankImage(std::string_view image, const std::string& dir);

// A directory for the files of one run, made once per process under /dev/shm when it can be
// (else the temporary directory) and removed at exit; ends in '/'.
const std::string& ScratchDirectory();

}  // namespace velmorandet::fuzz
