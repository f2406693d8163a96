#include "bank/text_coder.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bank/word_tables.h"
#include "base/byte_ranges.h"

namespace velmorandet {
namespace {

constexpr int kFirstWordCode = 127;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsVolume(std::string_view word) {
  return (!word.empty() && IsDigit(word[0])) || (word.size() > 1 && word[0] == '(' && IsDigit(word[1]));
}

}  // namespace

bool StorableText(std::string_view text) {
  if (AllBytesWithin(text, 1, 126)) return true;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0 || (byte >= 127 && byte != 254)) return false;
  }
  return true;
}

WordCoder::WordCoder(FieldKind kind) {
  const std::vector<std::string_view>& table = WordTable(kind);
  constexpr std::size_t kPrefixes = std::size_t{1} << 16;
  std::vector<std::vector<Candidate>> by_prefix(kPrefixes);
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::string_view word = table[i];
    if (word.empty() || word.size() > sizeof(Candidate::bytes)) continue;
    Candidate candidate;
    std::copy(word.begin(), word.end(), candidate.bytes.begin());
    candidate.length = static_cast<std::uint8_t>(word.size());
    candidate.code = static_cast<std::uint8_t>(kFirstWordCode + i);
    const std::size_t first = static_cast<std::uint8_t>(word[0]);
    if (word.size() == 1) {
      for (std::size_t second = 0; second < 256; ++second) by_prefix[first << 8 | second].push_back(candidate);
    } else {
      by_prefix[first << 8 | static_cast<std::uint8_t>(word[1])].push_back(candidate);
    }
  }
  starts_.reserve(kPrefixes + 1);
  may_start_.assign(kPrefixes, 0);
  for (std::size_t prefix = 0; prefix < kPrefixes; ++prefix) {
    starts_.push_back(static_cast<std::uint16_t>(candidates_.size()));
    std::vector<Candidate>& list = by_prefix[prefix];
    // Longest first; among entries of one length, the table's order (the first of equal ones).
    std::stable_sort(list.begin(), list.end(), [](const Candidate& a, const Candidate& b) {
      return a.length > b.length;
    });
    candidates_.insert(candidates_.end(), list.begin(), list.end());
    may_start_[prefix] = list.empty() ? 0 : 1;
  }
  starts_.push_back(static_cast<std::uint16_t>(candidates_.size()));
}

std::size_t WordCoder::PrefixAt(std::string_view text, std::size_t at) {
  const auto first = static_cast<std::uint8_t>(text[at]);
  const std::uint8_t second = at + 1 < text.size() ? static_cast<std::uint8_t>(text[at + 1]) : 0;
  return std::size_t{first} << 8 | second;
}

const WordCoder::Candidate* WordCoder::LongestAt(std::string_view text, std::size_t at) const {
  const std::size_t prefix = PrefixAt(text, at);
  const std::size_t left = text.size() - at;
  for (std::size_t c = starts_[prefix]; c < starts_[prefix + 1]; ++c) {
    const Candidate& candidate = candidates_[c];
    if (candidate.length > left) continue;
#if defined(__SSE2__)
    if (left >= sizeof candidate.bytes) {
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
      const __m128i entry = _mm_loadu_si128(reinterpret_cast<const __m128i*>(candidate.bytes.data()));
      const auto equal = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, entry)));
      const unsigned wanted = (1u << candidate.length) - 1;
      if ((equal & wanted) == wanted) return &candidate;
      continue;
    }
#endif
    if (std::memcmp(text.data() + at, candidate.bytes.data(), candidate.length) == 0) return &candidate;
  }
  return nullptr;
}

std::size_t WordCoder::Append(std::string_view text, std::string& code,
                              std::size_t max_code) const {
  // Every code byte stands for one byte of text at least: the code is never longer than the text.
  const std::size_t start = code.size();
  const std::size_t room = std::min(max_code, text.size());
  constexpr std::size_t kMove = 16;  // short runs are copied by one move of this many bytes
  code.resize(start + room + kMove);
  char* const out = code.data() + start;
  std::size_t i = 0;
  std::size_t written = 0;
  while (i < text.size() && written < room) {
    // Bytes where no entry starts stand for themselves: copied as one run.
    std::size_t run_end = i;
    while (run_end < text.size() && run_end - i < room - written && !MayStartEntry(text, run_end)) {
      ++run_end;
    }
    if (run_end - i <= kMove && text.size() - i >= kMove) {
      std::memcpy(out + written, text.data() + i, kMove);
    } else {
      std::memcpy(out + written, text.data() + i, run_end - i);
    }
    written += run_end - i;
    i = run_end;
    if (i == text.size() || written == room) break;
    const Candidate* entry = LongestAt(text, i);
    out[written++] = entry == nullptr ? text[i] : static_cast<char>(entry->code);
    i += entry == nullptr ? 1 : entry->length;
  }
  code.resize(start + written);
  return i;
}

std::string_view JournalNameOf(std::string_view journal_reference) {
  std::size_t i = 0;
  while (i < journal_reference.size()) {
    while (i < journal_reference.size() && journal_reference[i] == ' ') ++i;
    std::size_t end = i;
    while (end < journal_reference.size() && journal_reference[end] != ' ') ++end;
    if (StartsVolume(journal_reference.substr(i, end - i))) {
      std::string_view name = journal_reference.substr(0, i);
      while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
      if (name.size() > kMaxJournalNameLength) return {};
      return name;
    }
    i = end;
  }
  return {};
}

}  // namespace velmorandet
