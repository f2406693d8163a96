// Stored-text expansion: code bytes 1..126 are characters, 127..253 entries of the field's word
// table, 254 itself, 255 an escape followed by a big-endian 16-bit journal pointer into
// joudic.ban. Texts are decoded straight from the mapped files into the destination string,
// which is first grown to the most the code bytes can give and then cut to the text.
//
// Damaged or unusual texts: nothing is ever read outside a file. A code from 127 to 253 without
// an entry in its field's table (past the table's end, or any such code in a kind without a
// table, such as the cc field 12 or the journal dictionary) stands for itself, as 254 does. A
// length running past the end of the file stops at the end of the file; an escape whose two
// pointer bytes are not both there ends the text. Journal names are copied byte for byte (bytes
// from 127 on included), up to their 0 byte, at most 499 characters, and stop at the file's end.
//
// Callers that expand many texts reuse their string: the expansion then allocates nothing once
// the string has grown to the largest such bound (16 bytes per code byte at most).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "bank/bank.h"

namespace velmorandet {

// Decodes the coded text at record p of the kText slot (file set 2 of kind open). Kinds 100 and
// 101: a plain name ended by its first 0 byte. dest is emptied first; stays empty when p is out
// of range (below 2, not below the file's EndRecord, or past the file's end).
void ExpandText(const BankView& view, FieldKind kind, std::string& dest, TextPointer p);
// The abstract of reference r (ab0.ban in kValue, ab.ban in kDictionary), decoded with the word
// table of kind (below 10; callers pass 0). 1 when expanded; 0 when r is not a data record of
// ab0.ban, the reference has no abstract, or its text lies outside ab.ban.
int ExpandAbstract(const BankView& view, ReferenceNumber r, std::string& dest, FieldKind kind = kAbstracts);
// The journal name at record n of joudic.ban (kJournalText), at most 499 characters.
void ExpandJournal(const BankView& view, std::string& dest, std::uint16_t n);
// The texts of the values of field kind of reference r, in the reference's order; empty when it
// has none. The values' TextPointers go through pointers, which bounds their number. Opens file
// set 2 of kind and gives its kDictionary and kText slots back as they were.
std::vector<std::string> FieldValueTexts(BankView& view, ReferenceNumber r, FieldKind kind,
                                         std::span<TextPointer> pointers);
// The abstract of reference r, "" when ExpandAbstract finds none. Opens file sets 0 and 1 of the
// abstracts and gives their kValue and kDictionary slots back as they were.
std::string ReferenceAbstract(BankView& view, ReferenceNumber r);
// Replaces every byte outside 32..126 by a blank.
void MakePrintable(std::string& text);

}  // namespace velmorandet
