#include "bank/text_expansion.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bank/conversion.h"
#include "bank/field_kind.h"
#include "bank/file_bytes.h"
#include "bank/record_access.h"
#include "bank/slot_scope.h"
#include "bank/word_tables.h"

namespace velmorandet {
namespace {

constexpr std::uint8_t kEscape = 255;
constexpr int kFirstWordCode = 127;
constexpr int kTextRecordBytes = 8;
constexpr std::size_t kJournalNameLimit = 499;  // the 500-byte journal name buffer, less its 0

// What one code byte writes, padded so that every entry is copied with one fixed-size move (the
// longest word of the tables has 11 characters); the entry's length says how far the output
// advances. 0 writes nothing; the escape (255) is handled by the decoder and never looked up.
constexpr std::size_t kEntryBytes = 16;
struct alignas(kEntryBytes * 2) CodeEntry {
  char bytes[kEntryBytes];
  std::uint8_t length;
};

struct CodeTable {
  std::array<CodeEntry, 256> entries{};
  std::size_t longest = 1;  // the longest entry: the most output one code byte can give
};

CodeTable MakeCodeTable(FieldKind kind) {
  CodeTable table;
  const std::vector<std::string_view>& words = WordTable(kind);
  for (int c = 1; c < 256; ++c) {
    CodeEntry& entry = table.entries[static_cast<std::size_t>(c)];
    const std::size_t word = static_cast<std::size_t>(c - kFirstWordCode);
    if (c >= kFirstWordCode && c < kEscape - 1 && word < words.size()) {
      const std::string_view text = words[word].substr(0, kEntryBytes);
      std::memcpy(entry.bytes, text.data(), text.size());
      entry.length = static_cast<std::uint8_t>(text.size());
      table.longest = std::max(table.longest, text.size());
    } else {
      entry.bytes[0] = static_cast<char>(c);
      entry.length = 1;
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
std::string_view TextFrom(const BankView& bank, BankSlot slot, std::int32_t p) {
  const MappedFile* file = SlotFile(bank, slot);
  if (file == nullptr || p < 2 || p >= EndRecord(bank, slot)) return {};
  const std::uint64_t offset = static_cast<std::uint64_t>(p - 1) * kTextRecordBytes;
  if (offset >= file->size()) return {};
  return std::string_view(reinterpret_cast<const char*>(FileBytes::Of(file).data()) + offset,
                          file->size() - offset);
}

// The bytes before the first 0 byte (all of them when there is none).
std::string_view UpToZero(std::string_view bytes) {
  if (bytes.empty()) return bytes;
  const void* end = std::memchr(bytes.data(), 0, bytes.size());
  return end == nullptr ? bytes : bytes.substr(0, static_cast<const char*>(end) - bytes.data());
}

// The journal name at record n of the kJournalText file: its bytes up to the first 0, at most
// kJournalNameLimit of them, never past the end of the file.
std::string_view JournalName(const BankView& bank, std::uint16_t n) {
  std::string_view bytes = TextFrom(bank, BankSlot::kJournalText, n);
  if (bytes.size() > kJournalNameLimit) bytes = bytes.substr(0, kJournalNameLimit);
  return UpToZero(bytes);
}

void AppendJournal(const BankView& bank, std::string& dest, std::uint16_t n) {
  dest.append(JournalName(bank, n));
}

bool IsPlainCharacter(char c) {
  return static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) - 1) < 126;  // 1..126
}

// Code bytes are decoded a block at a time: one comparison finds the block's codes that are not
// plain characters, and the plain runs between them are copied by whole-block moves. Blocks that
// start less than two blocks before the end of the text are decoded from a copy of the rest, so
// that no read goes past the text.
constexpr std::size_t kBlockBytes = 16;

struct BlockCodes {
  unsigned others;   // bit i: byte i is not a plain character
  unsigned escapes;  // bit i: byte i is the escape
};

// The codes of the first `count` bytes (1..16) of the block at p.
BlockCodes CodesOfBlock(const char* p, std::size_t count) {
  const unsigned in_text = (1u << count) - 1;
#if defined(__SSE2__)
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // Plain: above 0 as a signed byte (1..127), and not 127.
  const __m128i plain = _mm_andnot_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(127)),
                                         _mm_cmpgt_epi8(block, _mm_setzero_si128()));
  const __m128i escapes = _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(kEscape)));
  return {~static_cast<unsigned>(_mm_movemask_epi8(plain)) & in_text,
          static_cast<unsigned>(_mm_movemask_epi8(escapes)) & in_text};
#else
  BlockCodes codes{0, 0};
  for (std::size_t i = 0; i < count; ++i) {
    if (!IsPlainCharacter(p[i])) codes.others |= 1u << i;
    if (static_cast<std::uint8_t>(p[i]) == kEscape) codes.escapes |= 1u << i;
  }
  return codes;
#endif
}

// Decodes the first `count` bytes of the block at p, whose codes other than plain characters are
// `others` (no escape among them), to out and returns the end of the output. Reads up to two
// blocks from p; writes up to a block and an entry past the end of the output.
char* DecodeBlock(const CodeTable& table, const char* p, BlockCodes codes, std::size_t count,
                  char* out) {
  unsigned others = codes.others;
  std::size_t run_start = 0;
  while (others != 0) {
    const auto i = static_cast<std::size_t>(__builtin_ctz(others));
    others &= others - 1;
    std::memcpy(out, p + run_start, kBlockBytes);  // the run before code i, and bytes beyond it
    out += i - run_start;
    const CodeEntry& entry = table.entries[static_cast<std::uint8_t>(p[i])];
    std::memcpy(out, entry.bytes, kEntryBytes);
    out += entry.length;
    run_start = i + 1;
  }
  std::memcpy(out, p + run_start, kBlockBytes);
  return out + (count - run_start);
}

// The decoding of code bytes into a raw output area. Before each block the area has room for
// the most a block can give plus the slack of the padded copies, so that no copy checks for
// room; it grows with the text and is cut to it at the end.
class Decoder {
 public:
  Decoder(const BankView& bank, const CodeTable& table, std::string& dest)
      : bank_(bank),
        table_(table),
        dest_(dest),
        block_room_(kBlockBytes * table.longest + 2 * kBlockBytes) {}

  void Decode(std::string_view code) {
    const char* p = code.data();
    const char* const end = p + code.size();
    char* out = Grow(dest_.data() + dest_.size(), 2 * code.size());
    char tail[2 * kBlockBytes] = {};
    while (p < end) {
      if (limit_ - out < static_cast<std::ptrdiff_t>(block_room_)) {
        out = Grow(out, 2 * static_cast<std::size_t>(end - p));
      }
      const auto left = static_cast<std::size_t>(end - p);
      const char* block = p;
      if (left < 2 * kBlockBytes) block = static_cast<const char*>(std::memcpy(tail, p, left));
      const std::size_t count = std::min(left, kBlockBytes);
      const BlockCodes codes = CodesOfBlock(block, count);
      if (codes.escapes == 0) {
        out = DecodeBlock(table_, block, codes, count, out);
        p += count;
        continue;
      }
      // A block with an escape: its plain run (shorter than the block), then one code.
      while (IsPlainCharacter(*p)) *out++ = *p++;
      const auto c = static_cast<std::uint8_t>(*p++);
      if (c != kEscape) {
        const CodeEntry& entry = table_.entries[c];
        std::memcpy(out, entry.bytes, kEntryBytes);
        out += entry.length;
        continue;
      }
      if (end - p < 2) break;
      const auto high = static_cast<std::uint8_t>(p[0]);
      const auto low = static_cast<std::uint8_t>(p[1]);
      p += 2;
      const std::string_view name = JournalName(bank_, static_cast<std::uint16_t>(high << 8 | low));
      if (name.empty()) continue;
      out = Grow(out, name.size());
      std::memcpy(out, name.data(), name.size());
      out += name.size();
    }
    dest_.resize(static_cast<std::size_t>(out - dest_.data()));
  }

 private:
  // Makes room after out for `bytes` bytes and a block; returns out in the grown area.
  char* Grow(char* out, std::size_t bytes) {
    const auto used = static_cast<std::size_t>(out - dest_.data());
    const std::size_t needed = used + bytes + block_room_;
    if (dest_.size() < needed) dest_.resize(std::max(needed, std::min(2 * dest_.size(), needed + kGrowthLimit)));
    limit_ = dest_.data() + dest_.size();
    return dest_.data() + used;
  }

  static constexpr std::size_t kGrowthLimit = 1 << 16;

  const BankView& bank_;
  const CodeTable& table_;
  std::string& dest_;
  const std::size_t block_room_;
  const char* limit_ = nullptr;
};

// Appends the decoding of the code bytes. An escape takes the two bytes after it as a big-endian
// journal pointer; an escape without both pointer bytes ends the text.
void DecodeCodeBytes(const BankView& bank, const CodeTable& table, std::string_view code,
                     std::string& dest) {
  Decoder(bank, table, dest).Decode(code);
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
bool ExpandCodedText(const BankView& bank, BankSlot slot, FieldKind kind, std::int32_t p, std::string& dest) {
  std::string_view code;
  if (!CodeBytesOf(TextFrom(bank, slot, p), code)) return false;
  DecodeCodeBytes(bank, CodeTableOf(kind), code, dest);
  return true;
}

}  // namespace

void ExpandText(const BankView& bank, FieldKind kind, std::string& dest, std::int32_t p) {
  dest.clear();
  if (kind == kJournalDictionary || kind == kJournalDictionaryAsDictionary) {
    DecodeCodeBytes(bank, CodeTableOf(kind), UpToZero(TextFrom(bank, BankSlot::kText, p)), dest);
    return;
  }
  ExpandCodedText(bank, BankSlot::kText, kind, p, dest);
}

int ExpandAbstract(const BankView& bank, std::int32_t r, std::string& dest, FieldKind kind) {
  dest.clear();
  if (kind >= kIndexNames) return 0;
  if (r < 2 || r >= EndRecord(bank, BankSlot::kValue)) return 0;
  const std::int32_t p = ReadInt32(bank, BankSlot::kValue, r);
  if (p < 2) return 0;
  return ExpandCodedText(bank, BankSlot::kDictionary, kind, p, dest) ? 1 : 0;
}

void ExpandJournal(const BankView& bank, std::string& dest, std::uint16_t n) {
  dest.clear();
  AppendJournal(bank, dest, n);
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
