// Reading a field's tables by typed numbers, for the screens and the search engine: the
// references' values, a dictionary's objects, the reverse files' runs and counts, and the bounds
// of the reference tables. Every read is bounds-checked against the file's real size and done in
// 64-bit arithmetic, so a damaged header or pointer gives an absent value, never a read outside
// a file or an overflow. Each reader opens its files in a view of its own for its lifetime, so
// readers never disturb one another or the caller's slots; a reader changes nothing after it is
// made, and one reader may be read from several threads at once.
//
// A value-list run (authors, keywords) starts at the record the reference table names when that
// is a data record (2 .. EndRecord - 1) and ends at its 0 or at the end of the file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "bank/coded_piece.h"
#include "bank/dictionary.h"
#include "bank/text_expansion.h"

namespace velmorandet {

// One past the last record of kind's reference table that lies wholly inside the file and below
// its EndRecord (at least 0; 0 when the table is absent).
ReferenceNumber ReferenceTableEnd(const Bank& bank, FieldKind kind);
// The EndRecord of kind's reference table limited to 1 .. (records in the file) + 1; nullopt when
// the table cannot be opened.
std::optional<ReferenceNumber> ReferenceTableBound(const Bank& bank, FieldKind kind);
// ReferenceBound: the bound of so_rl0.ban, else of ind0.ban, else 2 (no references).
ReferenceNumber ReadReferenceBound(const Bank& bank);

// A set of TextPointers of one text file, as a bitmap: membership costs one memory read. The
// bitmap covers the pointers below kBitmapPointers (text files of up to 512 MB); the rare larger
// ones, which only a damaged index holds, are kept in a sorted list, so that one wild pointer
// cannot make the set take gigabytes.
class TextPointerSet {
 public:
  static constexpr TextPointer kBitmapPointers = 1 << 26;

  void Insert(TextPointer pointer);  // pointers below 1 are ignored
  bool Holds(TextPointer pointer) const {
    if (pointer >= kBitmapPointers) return HoldsFar(pointer);
    const auto bit = static_cast<std::uint64_t>(static_cast<std::uint32_t>(pointer));
    return pointer > 0 && bit / 64 < words_.size() && (words_[bit / 64] >> (bit % 64) & 1) != 0;
  }
  bool Empty() const { return count_ == 0; }

 private:
  bool HoldsFar(TextPointer pointer) const;

  std::vector<std::uint64_t> words_;
  std::vector<TextPointer> far_;  // sorted, each once
  std::size_t count_ = 0;
};

// The values of references in one field: its reference table and, for authors and keywords,
// its value lists (the field's scan files).
class ReferenceValues {
 public:
  ReferenceValues(const Bank& bank, FieldKind kind);

  // One past the last reference record readable in the table.
  ReferenceNumber End() const { return end_; }
  // Appends reference r's TextPointers (none, one, or the run) to out in the reference's order.
  void AppendValues(ReferenceNumber r, std::vector<TextPointer>& out) const;
  // Whether one of reference r's values is in pointers.
  bool HoldsAny(ReferenceNumber r, const TextPointerSet& pointers) const;

 private:
  std::int32_t TableRecord(ReferenceNumber r) const;
  // The start of reference r's value-list run, or 0 when it has none.
  std::int64_t RunStart(ReferenceNumber r) const;
  // Record s of the run that starts at start is about to be read: a damaged place past the lists'
  // EndRecord.
  void MetRunEnd(std::int64_t start, std::int64_t s) const;
  // For a bank that refuses damage: value, read at record `record` of file, names a text.
  void CheckValue(const MappedFile* file, std::int64_t record, TextPointer value) const;

  const Bank* bank_;
  bool multi_valued_;
  const MappedFile* table_;
  const MappedFile* lists_;
  ReferenceNumber end_;
  std::int32_t lists_end_;
  const MappedFile* texts_ = nullptr;  // the field's text file, when damage is refused
  std::int32_t text_end_ = 0;
};

// A field's dictionary (file set 2): its objects' TextPointers and texts.
class DictionaryObjects {
 public:
  DictionaryObjects(const Bank& bank, FieldKind kind);

  // One past the last object whose index record is readable (at least 0).
  ObjectNumber End() const { return end_; }
  // The EndRecord the text file's header holds (unchecked; 0 when there is none): values below it
  // (and from 2 on) can have a text.
  TextPointer TextEnd() const { return text_end_; }
  // Object e's TextPointer; 0 for an object outside the index.
  TextPointer PointerOf(ObjectNumber e) const;
  // Object e's expanded text (empty for an object outside the index), as ReadObjectText gives it.
  void TextOf(ObjectNumber e, std::string& dest) const;
  // False when object e's text cannot hold piece's context (bank/coded_piece.h), seen in its
  // code bytes; true when it may (or when TextOf would report it damaged).
  bool MayHold(ObjectNumber e, const CodedPiece& piece) const;
  // The expanded text at TextPointer p of the field's text file, as ExpandText gives it.
  void TextAt(TextPointer p, std::string& dest) const;
  // FindInDictionary of key in this dictionary.
  DictionarySearch Find(std::string_view key) const;
  // The distinct TextPointers of the objects (objects outside the index and pointers of 0 left out).
  TextPointerSet PointersOf(std::span<const ObjectNumber> objects) const;

 private:
  BankView view_;  // file set 2 of the kind
  TextSource texts_;
  FieldKind kind_;
  const MappedFile* index_;
  ObjectNumber end_;
  TextPointer text_end_;
};

// A field's reverse files, opened for the reader's lifetime when both are in the bank.
class ReverseFiles {
 public:
  ReverseFiles(const Bank& bank, FieldKind kind);

  // Both files are there and the list's EndRecord is not 0.
  bool Present() const { return present_; }
  // How many references hold object e: the next object's run start (the list's EndRecord after
  // the last object, dictionary_end being the dictionary index's EndRecord), less e's run start,
  // less 1; never below 0.
  std::int64_t ReferenceCount(ObjectNumber e, ObjectNumber dictionary_end) const;

 private:
  const MappedFile* index_ = nullptr;
  std::int32_t list_end_ = 0;
  bool present_ = false;
};

}  // namespace velmorandet
