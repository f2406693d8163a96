// Stored-text expansion: the texts of the bank's text files, found by record and decoded by the
// kernel of bank/text_decoder.h (which gives the code's rules, damaged code included) straight
// from the mapped files into the destination string, with the journal names of the kJournalText
// slot. Nothing is ever read outside a file: a length running past the end of the file stops at
// the end of the file.
//
// Callers that expand many texts reuse their string: the expansion then allocates nothing once
// the string has grown to the largest such bound (16 bytes per code byte at most).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "bank/text_decoder.h"
#include "bank/coded_piece.h"

namespace velmorandet {

// What the expansion of a text of one file reads besides the text: the bank (whose rule for
// damaged places applies), the text file with its EndRecord, and the journal dictionary's names.
// A reader that expands many texts of one file takes it once (TextSourceOf) and expands them
// with ExpandTextFrom; it stays good while the view's slots hold the same files.
struct TextSource {
  const Bank* bank = nullptr;
  const MappedFile* file = nullptr;
  std::int32_t end_record = 0;
  JournalNames journals;
  const MappedFile* journal_file = nullptr;  // joudic.ban, the file of journals
};
// The source of the file in the view's slot and of the view's journal dictionary.
TextSource TextSourceOf(const BankView& view, BankSlot slot);
// ExpandText (below) of a text of the source's file.
void ExpandTextFrom(const TextSource& source, FieldKind kind, std::string& dest, TextPointer p);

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
// False when the abstract of reference r (as ExpandAbstract reads it) cannot hold the context of
// piece (bank/coded_piece.h), read from its code bytes without decoding; true when it may, or
// when the piece is unusable.
bool AbstractMayHold(const BankView& view, ReferenceNumber r, const CodedPiece& piece);
// The same for the text at record p of the source's file; true for the journal dictionary's plain
// names.
bool TextMayHold(const TextSource& source, FieldKind kind, TextPointer p, const CodedPiece& piece);
// The abstract of reference r, "" when ExpandAbstract finds none. Opens file sets 0 and 1 of the
// abstracts and gives their kValue and kDictionary slots back as they were.
std::string ReferenceAbstract(BankView& view, ReferenceNumber r);
// Replaces every byte outside 32..126 by a blank.
void MakePrintable(std::string& text);

}  // namespace velmorandet
