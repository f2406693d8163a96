#include "bank/coded_piece.h"

#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bank/word_tables.h"
#include "base/ascii_fold.h"

namespace velmorandet {
namespace {

constexpr std::size_t kShortestPiece = 2;

bool IsWildcard(std::string_view context, std::size_t i, bool dash_is_wildcard) {
  return dash_is_wildcard && i > 0 && context[i] == '-';
}

// The places of context that some table entry of kind may cover in a text holding it: those of
// every entry placed over the context (sticking out at either end, or inside it) where it agrees
// with it.
std::vector<bool> CoverablePlaces(FieldKind kind, std::string_view context, bool dash_is_wildcard) {
  std::vector<bool> coverable(context.size(), false);
  const auto length = static_cast<std::ptrdiff_t>(context.size());
  for (const std::string_view entry : WordTable(kind)) {
    const auto size = static_cast<std::ptrdiff_t>(entry.size());
    for (std::ptrdiff_t at = 1 - size; at < length; ++at) {
      bool agrees = true;
      for (std::ptrdiff_t t = 0; t < size && agrees; ++t) {
        const std::ptrdiff_t place = at + t;
        if (place < 0 || place >= length) continue;
        const auto p = static_cast<std::size_t>(place);
        agrees = IsWildcard(context, p, dash_is_wildcard) || FoldLetter(entry[static_cast<std::size_t>(t)]) == context[p];
      }
      if (!agrees) continue;
      for (std::ptrdiff_t t = std::max<std::ptrdiff_t>(0, at); t < std::min(length, at + size); ++t) {
        coverable[static_cast<std::size_t>(t)] = true;
      }
    }
  }
  return coverable;
}

bool PlainCharacter(char c) { return static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) - 1) < 126; }

}  // namespace

CodedPiece CodedPiece::ForContext(FieldKind kind, std::string_view typed, bool dash_is_wildcard) {
  const std::string context = UpperAscii(typed);
  const std::vector<bool> coverable = CoverablePlaces(kind, context, dash_is_wildcard);
  std::size_t best_from = 0, best_length = 0;
  std::size_t from = 0;
  for (std::size_t i = 0; i <= context.size(); ++i) {
    const bool kept = i < context.size() && !coverable[i] && PlainCharacter(context[i]) &&
                      !IsWildcard(context, i, dash_is_wildcard);
    if (kept) continue;
    if (i - from > best_length) {
      best_from = from;
      best_length = i - from;
    }
    from = i + 1;
  }
  CodedPiece coded;
  if (best_length >= kShortestPiece) coded.piece_ = context.substr(best_from, best_length);
  return coded;
}

bool CodedPiece::MayHold(std::string_view code) const {
  if (piece_.empty()) return true;
  const std::size_t length = piece_.size();
  const char* const p = code.data();
  const std::size_t size = code.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  // 16 places at a time: an escape or a 0 anywhere, or the piece's first and last characters
  // (folded) where it would begin and end.
  const __m128i first = _mm_set1_epi8(piece_.front());
  const __m128i last = _mm_set1_epi8(piece_.back());
  const __m128i before_a = _mm_set1_epi8('a' - 1), after_z = _mm_set1_epi8('z' + 1);
  const __m128i case_bit = _mm_set1_epi8(32);
  const auto folded = [&](const char* at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(bytes, before_a), _mm_cmplt_epi8(bytes, after_z));
    return _mm_sub_epi8(bytes, _mm_and_si128(letter, case_bit));
  };
  for (; i + 16 + length - 1 <= size; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i odd = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()),
                                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(-1))));
    if (_mm_movemask_epi8(odd) != 0) return true;
    unsigned places = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
        _mm_cmpeq_epi8(folded(p + i), first), _mm_cmpeq_epi8(folded(p + i + length - 1), last))));
    while (places != 0) {
      const auto at = i + static_cast<std::size_t>(__builtin_ctz(places));
      places &= places - 1;
      std::size_t k = 1;
      while (k + 1 < length && FoldLetter(p[at + k]) == piece_[k]) ++k;
      if (k + 1 >= length) return true;
    }
  }
  std::size_t checked = i;  // bytes before it hold no escape and no 0
#else
  std::size_t checked = 0;
#endif
  for (std::size_t j = checked; j < size; ++j) {
    if (p[j] == 0 || static_cast<std::uint8_t>(p[j]) == 255) return true;
  }
  for (; i + length <= size; ++i) {
    std::size_t k = 0;
    while (k < length && FoldLetter(p[i + k]) == piece_[k]) ++k;
    if (k == length) return true;
  }
  return false;
}

}  // namespace velmorandet
