#include "bank/text_decoder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bank/word_tables.h"

namespace velmorandet {

namespace {

constexpr std::uint8_t kEscape = 255;
constexpr int kFirstWordCode = 127;
constexpr int kTextRecordBytes = 8;
constexpr std::size_t kJournalNameLimit = 499;  // the 500-byte journal name buffer, less its 0

// Every entry is copied with one move of kEntryBytes (the longest word of the tables has 11
// characters); its length says how far the output advances.
constexpr std::size_t kEntryBytes = 16;

// Code bytes decoded per window, and the bytes one move of a plain run copies.
constexpr std::size_t kWindow = 64;
constexpr std::size_t kRunMove = 32;
// A window reads at most this far from its start (its last run's move), writes at most
// kWindowSlack past the output it gives.
constexpr std::size_t kWindowReach = kWindow + kRunMove;
constexpr std::size_t kWindowSlack = kRunMove + kEntryBytes;

using WindowMask = std::uint64_t;

struct WindowCodes {
  WindowMask others;   // bit i: byte i is not a plain character
  WindowMask escapes;  // bit i: byte i is the escape
};

// The bits set in mask, without a library call on processors that count them only so.
std::size_t BitCount(WindowMask mask) {
  mask -= (mask >> 1) & 0x5555555555555555u;
  mask = (mask & 0x3333333333333333u) + ((mask >> 2) & 0x3333333333333333u);
  mask = (mask + (mask >> 4)) & 0x0f0f0f0f0f0f0f0fu;
  return static_cast<std::size_t>((mask * 0x0101010101010101u) >> 56);
}

WindowMask FirstBits(std::size_t count) {
  return count >= kWindow ? ~WindowMask{0} : (WindowMask{1} << count) - 1;
}

// The codes of the first `count` bytes (1..64) of the window at p (which has kWindow readable
// bytes).
WindowCodes CodesOfWindow(const char* p, std::size_t count) {
  WindowCodes codes{0, 0};
#if defined(__SSE2__)
  for (std::size_t part = 0; part < kWindow; part += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + part));
    // Plain: above 0 as a signed byte (1..127), and not 127.
    const __m128i plain = _mm_andnot_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(127)),
                                           _mm_cmpgt_epi8(bytes, _mm_setzero_si128()));
    const __m128i escapes = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(kEscape)));
    codes.others |= WindowMask{static_cast<std::uint16_t>(~_mm_movemask_epi8(plain))} << part;
    codes.escapes |= WindowMask{static_cast<std::uint16_t>(_mm_movemask_epi8(escapes))} << part;
  }
#else
  for (std::size_t i = 0; i < kWindow; ++i) {
    const auto byte = static_cast<std::uint8_t>(p[i]);
    if (byte == 0 || byte >= 127) codes.others |= WindowMask{1} << i;
    if (static_cast<std::uint8_t>(p[i]) == kEscape) codes.escapes |= WindowMask{1} << i;
  }
#endif
  codes.others &= FirstBits(count);
  codes.escapes &= FirstBits(count);
  return codes;
}

}  // namespace

class CodeTable {
 public:
  explicit CodeTable(FieldKind kind) {
    const std::vector<std::string_view>& words = WordTable(kind);
    for (int c = 1; c < 256; ++c) {
      Entry& entry = entries_[static_cast<std::size_t>(c)];
      const std::size_t word = static_cast<std::size_t>(c - kFirstWordCode);
      if (c >= kFirstWordCode && c < kEscape - 1 && word < words.size()) {
        const std::string_view text = words[word].substr(0, kEntryBytes);
        std::memcpy(entry.bytes, text.data(), text.size());
        entry.length = static_cast<std::uint8_t>(text.size());
        longest_ = std::max(longest_, text.size());
      } else {
        entry.bytes[0] = static_cast<char>(c);
        entry.length = 1;
      }
    }
  }

  // The room ahead of the output that decoding `count` code bytes of which `others` are not
  // plain characters needs: the most they can give, and the slack of the padded moves.
  std::size_t RoomFor(std::size_t count, std::size_t others) const {
    return count + others * (longest_ - 1) + kWindowSlack;
  }

  // Copies the entry of code c to out (kEntryBytes bytes) and returns the end of its output.
  char* Put(std::uint8_t c, char* out) const {
    const Entry& entry = entries_[c];
    std::memcpy(out, entry.bytes, kEntryBytes);
    return out + entry.length;
  }

 private:
  struct alignas(kEntryBytes * 2) Entry {
    char bytes[kEntryBytes];
    std::uint8_t length;  // 0 for code 0, which writes nothing
  };
  std::array<Entry, 256> entries_{};
  std::size_t longest_ = 1;
};

const CodeTable& CodeTableOf(FieldKind kind) {
  static const std::array<CodeTable, 7> tables = {
      CodeTable(kAbstracts),         CodeTable(kIndexNames), CodeTable(kTitles),
      CodeTable(kJournalReferences), CodeTable(kAuthors),    CodeTable(kKeywords),
      CodeTable(FieldKindOf(-1))};
  switch (kind) {
    case kAbstracts:
      return tables[0];
    case kIndexNames:
      return tables[1];
    case kTitles:
      return tables[2];
    case kJournalReferences:
      return tables[3];
    case kAuthors:
      return tables[4];
    case kKeywords:
      return tables[5];
    default:
      return tables[6];
  }
}

std::string_view JournalNames::NameAt(std::uint16_t n) const {
  if (n < 2 || n >= end_record) return {};
  const std::size_t offset = static_cast<std::size_t>(n - 1) * kTextRecordBytes;
  if (offset >= file.size()) return {};
  std::string_view bytes = file.substr(offset, kJournalNameLimit);
  const void* zero = std::memchr(bytes.data(), 0, bytes.size());
  if (zero != nullptr) bytes = bytes.substr(0, static_cast<const char*>(zero) - bytes.data());
  return bytes;
}

namespace {

// Copies a plain run of `length` bytes (at most kWindow) by moves of kRunMove bytes.
char* PutRun(const char* from, std::size_t length, char* out) {
  std::memcpy(out, from, kRunMove);
  for (std::size_t done = kRunMove; done < length; done += kRunMove) {
    std::memcpy(out + done, from + done, kRunMove);
  }
  return out + length;
}

// Decodes the first `count` bytes of the window at p, none of them an escape, whose codes other
// than plain characters are `others`; returns the end of the output.
char* DecodeWindow(const CodeTable& table, const char* p, WindowMask others, std::size_t count,
                   char* out) {
  std::size_t run_start = 0;
  while (others != 0) {
    const auto i = static_cast<std::size_t>(__builtin_ctzll(others));
    others &= others - 1;
    out = PutRun(p + run_start, i - run_start, out);
    out = table.Put(static_cast<std::uint8_t>(p[i]), out);
    run_start = i + 1;
  }
  return PutRun(p + run_start, count - run_start, out);
}

// The output area of one decoding: dest grown ahead of the output and cut to it at the end.
class Output {
 public:
  explicit Output(std::string& dest) : dest_(dest) {}

  // out, in an area with room for `bytes` bytes after it (grown for `more` bytes beyond them
  // when it must grow).
  char* Room(char* out, std::size_t bytes, std::size_t more) {
    if (limit_ - out >= static_cast<std::ptrdiff_t>(bytes)) return out;
    const auto used = static_cast<std::size_t>(out - dest_.data());
    const std::size_t needed = used + bytes + more;
    dest_.resize(std::max(needed, std::min(2 * dest_.size(), needed + kGrowthLimit)));
    limit_ = dest_.data() + dest_.size();
    return dest_.data() + used;
  }
  char* Start(std::size_t code_bytes) {
    char* out = dest_.data() + dest_.size();
    limit_ = out;
    return Room(out, code_bytes + code_bytes / 2 + kWindowSlack, 0);
  }
  void Finish(const char* out) { dest_.resize(static_cast<std::size_t>(out - dest_.data())); }

 private:
  static constexpr std::size_t kGrowthLimit = 1 << 16;
  std::string& dest_;
  const char* limit_ = nullptr;
};

}  // namespace

void AppendDecodedText(const CodeTable& table, std::string_view code, std::size_t readable,
                       const JournalNames& journals, std::string& dest) {
  Output output(dest);
  const char* p = code.data();
  const char* const end = p + code.size();
  const char* const readable_end = p + std::max(readable, code.size());
  char* out = output.Start(code.size());
  char tail[kWindowReach];
  while (p < end) {
    const auto left = static_cast<std::size_t>(end - p);
    const char* window = p;
    if (readable_end - p < static_cast<std::ptrdiff_t>(kWindowReach)) {
      // The last windows read from a copy of the rest, so that no read passes what is readable.
      std::memcpy(tail, p, left);
      std::memset(tail + left, 0, kWindowReach - left);
      window = tail;
    }
    std::size_t count = std::min(left, kWindow);
    WindowCodes codes = CodesOfWindow(window, count);
    if (codes.escapes != 0) {
      count = static_cast<std::size_t>(__builtin_ctzll(codes.escapes));
      codes.others &= FirstBits(count);
    }
    out = output.Room(out, table.RoomFor(count, BitCount(codes.others)), left);
    out = DecodeWindow(table, window, codes.others, count, out);
    p += count;
    if (codes.escapes == 0) continue;
    ++p;  // the escape
    if (end - p < 2) break;
    const auto high = static_cast<std::uint8_t>(p[0]);
    const auto low = static_cast<std::uint8_t>(p[1]);
    p += 2;
    const std::string_view name = journals.NameAt(static_cast<std::uint16_t>(high << 8 | low));
    if (name.empty()) continue;
    out = output.Room(out, name.size(), left);
    std::memcpy(out, name.data(), name.size());
    out += name.size();
  }
  output.Finish(out);
}

}  // namespace velmorandet
