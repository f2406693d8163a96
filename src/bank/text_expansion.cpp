#include "bank/text_expansion.h"

#include <array>
#include <cstring>
#include <string_view>

#include "bank/conversion.h"
#include "bank/field_kind.h"
#include "bank/record_access.h"
#include "bank/slot_scope.h"
#include "bank/word_tables.h"

namespace velmorandet {
namespace {

constexpr std::uint8_t kEscape = 255;
constexpr int kFirstWordCode = 127;
constexpr int kTextRecordBytes = 8;
constexpr std::size_t kJournalNameLimit = 499;  // the 500-byte journal name buffer, less its 0

// What each code byte of one field's texts appends; the escape (255) is handled by the decoder.
using CodeTable = std::array<std::string_view, 256>;

// Every byte value once, so that a code byte can stand for itself as a one-character view.
constexpr std::array<char, 256> kByteValues = [] {
  std::array<char, 256> values{};
  for (int c = 0; c < 256; ++c) values[c] = static_cast<char>(c);
  return values;
}();

CodeTable MakeCodeTable(FieldKind kind) {
  CodeTable table;
  const std::vector<std::string_view>& words = WordTable(kind);
  table[0] = std::string_view();
  for (int c = 1; c < 256; ++c) {
    const std::size_t entry = static_cast<std::size_t>(c - kFirstWordCode);
    if (c >= kFirstWordCode && c < kEscape - 1 && entry < words.size()) {
      table[c] = words[entry];
    } else {
      table[c] = std::string_view(&kByteValues[c], 1);
    }
  }
  return table;
}

const CodeTable& CodeTableOf(FieldKind kind) {
  static const CodeTable abstracts = MakeCodeTable(kAbstracts);
  static const CodeTable index_names = MakeCodeTable(kIndexNames);
  static const CodeTable titles = MakeCodeTable(kTitles);
  static const CodeTable journal_references = MakeCodeTable(kJournalReferences);
  static const CodeTable authors = MakeCodeTable(kAuthors);
  static const CodeTable keywords = MakeCodeTable(kKeywords);
  static const CodeTable no_words = MakeCodeTable(FieldKindOf(-1));
  switch (kind) {
    case kAbstracts:
      return abstracts;
    case kIndexNames:
      return index_names;
    case kTitles:
      return titles;
    case kJournalReferences:
      return journal_references;
    case kAuthors:
      return authors;
    case kKeywords:
      return keywords;
    default:
      return no_words;
  }
}

// The bytes of the file from record p on, or an empty view when p is not a data record (below 2
// or not below the EndRecord) or lies past the end of the file.
std::string_view TextFrom(const Bank& bank, BankSlot slot, std::int32_t p) {
  const MappedFile* file = SlotFile(bank, slot);
  if (file == nullptr || p < 2 || p >= EndRecord(bank, slot)) return {};
  const std::uint64_t offset = static_cast<std::uint64_t>(p - 1) * kTextRecordBytes;
  if (offset >= file->size()) return {};
  return std::string_view(reinterpret_cast<const char*>(file->data()) + offset,
                          file->size() - offset);
}

// The bytes before the first 0 byte (all of them when there is none).
std::string_view UpToZero(std::string_view bytes) {
  if (bytes.empty()) return bytes;
  const void* end = std::memchr(bytes.data(), 0, bytes.size());
  return end == nullptr ? bytes : bytes.substr(0, static_cast<const char*>(end) - bytes.data());
}

// Appends the journal name at record n of the kJournalText file: its bytes up to the first 0, at
// most kJournalNameLimit of them, never past the end of the file.
void AppendJournal(const Bank& bank, std::string& dest, std::uint16_t n) {
  std::string_view bytes = TextFrom(bank, BankSlot::kJournalText, n);
  if (bytes.size() > kJournalNameLimit) bytes = bytes.substr(0, kJournalNameLimit);
  dest.append(UpToZero(bytes));
}

bool IsPlainCharacter(char c) {
  return static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) - 1) < 126;  // 1..126
}

// Appends the decoding of the code bytes. An escape takes the two bytes after it as a big-endian
// journal pointer; an escape without both pointer bytes ends the text.
void DecodeCodeBytes(const Bank& bank, const CodeTable& table, std::string_view code,
                     std::string& dest) {
  const char* p = code.data();
  const char* const end = p + code.size();
  while (p < end) {
    const char* run = p;
    while (run < end && IsPlainCharacter(*run)) ++run;
    if (run != p) {
      dest.append(p, static_cast<std::size_t>(run - p));
      p = run;
      if (p == end) break;
    }
    const auto c = static_cast<std::uint8_t>(*p++);
    if (c != kEscape) {
      dest.append(table[c]);
      continue;
    }
    if (end - p < 2) break;
    const auto high = static_cast<std::uint8_t>(p[0]);
    const auto low = static_cast<std::uint8_t>(p[1]);
    p += 2;
    AppendJournal(bank, dest, static_cast<std::uint16_t>(high << 8 | low));
  }
}

// The code bytes of the coded text at the start of bytes: a 16-bit little-endian length L and the
// L bytes after it, cut at the end of the file. False when not even the length is there.
bool CodeBytesOf(std::string_view bytes, std::string_view& code) {
  if (bytes.size() < 2) return false;
  const std::size_t length = static_cast<std::uint8_t>(bytes[0]) |
                             static_cast<std::size_t>(static_cast<std::uint8_t>(bytes[1])) << 8;
  code = bytes.substr(2, length);
  return true;
}

// Expands the coded text at record p of the slot's file; false when there is no such text.
bool ExpandCodedText(const Bank& bank, BankSlot slot, FieldKind kind, std::int32_t p, std::string& dest) {
  std::string_view code;
  if (!CodeBytesOf(TextFrom(bank, slot, p), code)) return false;
  dest.reserve(code.size());
  DecodeCodeBytes(bank, CodeTableOf(kind), code, dest);
  return true;
}

}  // namespace

void ExpandText(Bank& bank, FieldKind kind, std::string& dest, std::int32_t p) {
  dest.clear();
  if (kind == kJournalDictionary || kind == kJournalDictionaryAsDictionary) {
    DecodeCodeBytes(bank, CodeTableOf(kind), UpToZero(TextFrom(bank, BankSlot::kText, p)), dest);
    return;
  }
  ExpandCodedText(bank, BankSlot::kText, kind, p, dest);
}

int ExpandAbstract(Bank& bank, std::int32_t r, std::string& dest, FieldKind kind) {
  dest.clear();
  if (kind >= kIndexNames) return 0;
  if (r < 2 || r >= EndRecord(bank, BankSlot::kValue)) return 0;
  const std::int32_t p = ReadInt32(bank, BankSlot::kValue, r);
  if (p < 2) return 0;
  return ExpandCodedText(bank, BankSlot::kDictionary, kind, p, dest) ? 1 : 0;
}

void ExpandJournal(Bank& bank, std::string& dest, std::uint16_t n) {
  dest.clear();
  AppendJournal(bank, dest, n);
}

std::vector<std::string> FieldValueTexts(Bank& bank, std::int32_t r, FieldKind kind,
                                         std::span<std::int32_t> pointers) {
  const int count = FieldValuesOfReference(bank, r, pointers, kind);
  std::vector<std::string> texts;
  if (count <= 0) return texts;
  SlotScope slots(bank);
  slots.FileSet(2, kind);
  for (int i = 0; i < count; ++i) {
    ExpandText(bank, kind, texts.emplace_back(), pointers[static_cast<std::size_t>(i)]);
  }
  return texts;
}

std::string ReferenceAbstract(Bank& bank, std::int32_t r) {
  SlotScope slots(bank);
  slots.FileSet(0, kAbstracts).FileSet(1, kAbstracts);
  std::string abstract;
  if (ExpandAbstract(bank, r, abstract, kAbstracts) != 1) abstract.clear();
  return abstract;
}

void MakePrintable(std::string& text) {
  for (char& c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 32 || byte > 126) c = ' ';
  }
}

}  // namespace velmorandet
