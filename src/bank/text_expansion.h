// Stored-text expansion: code bytes 1..126 are characters, 127..253 entries of the field's word
// table, 254 itself, 255 an escape followed by a big-endian 16-bit journal pointer into
// joudic.ban. Texts are built in growing strings straight from the mapped files.
#pragma once

#include <cstdint>
#include <string>

#include "bank/bank.h"

namespace velmorandet {

// Decodes the coded text at record p of the kText slot (file set 2 of kind open). Kinds 100 and
// 101: a plain name ended by 0. dest is emptied first; stays empty when p is out of range.
void ExpandText(Bank& bank, int kind, std::string& dest, std::int32_t p);
// The abstract of reference r (ab0.ban in kValue, ab.ban in kDictionary). 1 when expanded.
int ExpandAbstract(Bank& bank, std::int32_t r, std::string& dest, int kind = 0);
// The journal name at record n of joudic.ban (kJournalText), at most 499 characters.
void ExpandJournal(Bank& bank, std::string& dest, std::uint16_t n);
// Replaces every byte outside 32..126 by a blank.
void MakePrintable(std::string& text);

}  // namespace velmorandet
