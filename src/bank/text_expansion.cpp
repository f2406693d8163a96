#include "bank/text_expansion.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "bank/conversion.h"
#include "bank/field_kind.h"
#include "bank/file_bytes.h"
#include "bank/record_access.h"
#include "bank/slot_scope.h"
#include "bank/text_decoder.h"

namespace velmorandet {
namespace {

constexpr int kTextRecordBytes = 8;
constexpr char kEscape = '\xff';               // a journal escape, before its 16-bit pointer
constexpr std::size_t kJournalNameLimit = 499;  // characters of a journal name

// The bytes of the source's file from record p on, or an empty view when p is not a data record
// (below 2 or not below the EndRecord) or lies past the end of the file; a damaged place unless p
// is 0 (no value).
std::string_view TextFrom(const TextSource& source, std::int32_t p) {
  const MappedFile* file = source.file;
  if (file == nullptr) return {};
  const std::uint64_t offset = static_cast<std::uint64_t>(std::max(p, 1) - 1) * kTextRecordBytes;
  if (p < 2 || p >= source.end_record || offset >= file->size()) {
    if (p != 0) {
      MetDamage(*source.bank, file, p,
                "no text there (EndRecord " + std::to_string(source.end_record) + ")");
    }
    return {};
  }
  return std::string_view(reinterpret_cast<const char*>(FileBytes::Of(file).data()) + offset,
                          file->size() - offset);
}

// The bytes before the first 0 byte (all of them when there is none).
std::string_view UpToZero(std::string_view bytes) {
  if (bytes.empty()) return bytes;
  const void* end = std::memchr(bytes.data(), 0, bytes.size());
  return end == nullptr ? bytes : bytes.substr(0, static_cast<const char*>(end) - bytes.data());
}

std::string_view BytesOf(const MappedFile* file) {
  const std::span<const std::uint8_t> bytes = FileBytes::Of(file);
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The journal names an escape can name: the kJournalText file's bytes.
JournalNames JournalNamesOf(const BankView& bank) {
  const MappedFile* file = SlotFile(bank, BankSlot::kJournalText);
  if (file == nullptr) return {};
  return {BytesOf(file), EndRecord(bank, BankSlot::kJournalText)};
}

// The end of the journal file's data records (records 2 .. EndRecord - 1, whole ones only).
std::uint64_t JournalDataEnd(const JournalNames& journals) {
  return std::min<std::uint64_t>(
      journals.file.size() / kTextRecordBytes * kTextRecordBytes,
      static_cast<std::uint64_t>(std::max(journals.end_record - 1, 0)) * kTextRecordBytes);
}

std::uint64_t JournalOffset(std::int64_t n) {
  return static_cast<std::uint64_t>(std::max<std::int64_t>(n - 1, 0)) * kTextRecordBytes;
}

// Whether record n is a data record of the journal file.
bool JournalRecordInside(const JournalNames& journals, std::int64_t n) {
  return n >= 2 && JournalOffset(n) < JournalDataEnd(journals);
}

// What is wrong with the journal name at record n (a data record) of the journal file, "" when
// it ends with its 0 before the EndRecord, within the names' limit of 499 characters.
std::string JournalNameDamage(const JournalNames& journals, std::int64_t n) {
  const std::uint64_t offset = JournalOffset(n);
  const std::string_view name = journals.file.substr(offset, JournalDataEnd(journals) - offset);
  const std::size_t zero = name.find('\0');
  if (zero == std::string_view::npos) return "no closing 0 before the EndRecord";
  if (zero > kJournalNameLimit) {
    return "longer than " + std::to_string(kJournalNameLimit) + " characters";
  }
  return "";
}

// In a bank that refuses damage: every journal escape of the code of the text at record p of
// the source's file has its two pointer bytes and names a journal name that is whole.
void CheckJournalEscapes(const TextSource& source, std::int32_t p, std::string_view code) {
  if (!source.bank->refuses_damage()) return;
  for (std::size_t i = code.find(kEscape); i != std::string_view::npos;
       i = code.find(kEscape, i + 3)) {
    if (i + 2 >= code.size()) {
      MetDamage(*source.bank, source.file, p, "a journal escape lacks its two pointer bytes");
      return;
    }
    const int n =
        static_cast<std::uint8_t>(code[i + 1]) << 8 | static_cast<std::uint8_t>(code[i + 2]);
    if (!JournalRecordInside(source.journals, n)) {
      MetDamage(*source.bank, source.file, p,
                "a journal escape names record " + std::to_string(n) +
                    ", outside joudic.ban (EndRecord " +
                    std::to_string(source.journals.end_record) + ")");
      continue;
    }
    if (!source.bank->JournalNameStartsAt(n)) {
      MetDamage(*source.bank, source.file, p,
                "a journal escape names record " + std::to_string(n) +
                    " of joudic.ban, which starts no journal name");
    }
    const std::string damage = JournalNameDamage(source.journals, n);
    if (!damage.empty()) {
      MetDamage(*source.bank, source.journal_file, n, "journal name: " + damage);
    }
  }
}

// The code bytes of the coded text at the start of bytes: a 16-bit little-endian length L and the
// L bytes after it, cut at the end of the file (*cut set). False when not even the length is there.
bool CodeBytesOf(std::string_view bytes, std::string_view& code, bool* cut) {
  if (bytes.size() < 2) return false;
  const std::size_t length = static_cast<std::uint8_t>(bytes[0]) |
                             static_cast<std::size_t>(static_cast<std::uint8_t>(bytes[1])) << 8;
  code = bytes.substr(2, length);
  *cut = code.size() < length;
  return true;
}

// Expands the coded text at record p of the source's file; false when there is no such text.
bool ExpandCodedText(const TextSource& source, FieldKind kind, std::int32_t p, std::string& dest) {
  const std::string_view bytes = TextFrom(source, p);
  std::string_view code;
  bool cut = false;
  if (!CodeBytesOf(bytes, code, &cut)) return false;
  if (cut) MetDamage(*source.bank, source.file, p, "the text runs past the end of the file");
  CheckJournalEscapes(source, p, code);
  AppendDecodedText(CodeTableOf(kind), code, bytes.size() - 2, source.journals, dest);
  return true;
}

}  // namespace

TextSource TextSourceOf(const BankView& view, BankSlot slot) {
  return {&view.bank(), SlotFile(view, slot), EndRecord(view, slot), JournalNamesOf(view),
          SlotFile(view, BankSlot::kJournalText)};
}

void ExpandTextFrom(const TextSource& source, FieldKind kind, std::string& dest, TextPointer p) {
  dest.clear();
  if (kind == kJournalDictionary || kind == kJournalDictionaryAsDictionary) {
    const std::string_view bytes = TextFrom(source, p);
    const JournalNames names = {BytesOf(source.file), source.end_record};
    if (source.bank != nullptr && source.bank->refuses_damage() &&
        JournalRecordInside(names, p)) {
      const std::string damage = JournalNameDamage(names, p);
      if (!damage.empty()) MetDamage(*source.bank, source.file, p, "journal name: " + damage);
    }
    AppendDecodedText(CodeTableOf(kind), UpToZero(bytes), bytes.size(), source.journals, dest);
    return;
  }
  ExpandCodedText(source, kind, p, dest);
}

void ExpandText(const BankView& bank, FieldKind kind, std::string& dest, std::int32_t p) {
  ExpandTextFrom(TextSourceOf(bank, BankSlot::kText), kind, dest, p);
}

namespace {

// The TextPointer of reference r's abstract (ab0.ban in kValue), or 0 when it has none.
std::int32_t AbstractPointer(const BankView& bank, std::int32_t r) {
  if (r < 2 || r >= EndRecord(bank, BankSlot::kValue)) return 0;
  const std::int32_t p = ReadInt32(bank, BankSlot::kValue, r);
  return p < 2 ? 0 : p;
}

}  // namespace

int ExpandAbstract(const BankView& bank, std::int32_t r, std::string& dest, FieldKind kind) {
  dest.clear();
  if (kind >= kIndexNames) return 0;
  if (r < 2 || r >= EndRecord(bank, BankSlot::kValue)) return 0;
  const std::int32_t p = ReadInt32(bank, BankSlot::kValue, r);
  const TextSource abstracts = TextSourceOf(bank, BankSlot::kDictionary);
  if (p < 2 || p >= abstracts.end_record) {
    if (p != 0) {
      MetDamage(bank.bank(), SlotFile(bank, BankSlot::kValue), r,
                "TextPointer " + OutsideOf(abstracts.file, p, abstracts.end_record));
    }
    return 0;
  }
  return ExpandCodedText(abstracts, kind, p, dest) ? 1 : 0;
}

namespace {

// Whether the coded text at record p of slot may hold piece's context; true for a text the
// expansion must report damaged (outside the file, or cut by its end).
bool CodedTextMayHold(const TextSource& source, std::int32_t p, const CodedPiece& piece) {
  if (p < 2 || p >= source.end_record) return true;
  std::string_view code;
  bool cut = false;
  if (!CodeBytesOf(TextFrom(source, p), code, &cut) || cut) return true;
  return piece.MayHold(code);
}

}  // namespace

bool AbstractMayHold(const BankView& bank, std::int32_t r, const CodedPiece& piece) {
  if (!piece.usable()) return true;
  const std::int32_t p = AbstractPointer(bank, r);
  return p == 0 || CodedTextMayHold(TextSourceOf(bank, BankSlot::kDictionary), p, piece);
}

bool TextMayHold(const TextSource& source, FieldKind kind, std::int32_t p,
                 const CodedPiece& piece) {
  if (!piece.usable() || kind == kJournalDictionary || kind == kJournalDictionaryAsDictionary) {
    return true;
  }
  return CodedTextMayHold(source, p, piece);
}

void ExpandJournal(const BankView& bank, std::string& dest, std::uint16_t n) {
  dest.assign(JournalNamesOf(bank).NameAt(n));
}

std::vector<std::string> FieldValueTexts(BankView& bank, std::int32_t r, FieldKind kind,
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

std::string ReferenceAbstract(BankView& bank, std::int32_t r) {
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
