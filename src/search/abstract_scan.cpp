#include "search/abstract_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bank/field_tables.h"
#include "bank/text_expansion.h"
#include "base/ascii_fold.h"
#include "search/abstract_candidates.h"
#include "search/ordered_scan.h"
#include "search/wildcard.h"

namespace velmorandet {
namespace {

bool AlignmentWalkPasses(std::string_view text, std::string_view context, int allowance) {
  int left = allowance;
  for (std::size_t i = 1; i < context.size(); ++i) {
    if (i >= text.size()) return false;
    if (context[i] == '-') continue;
    if (SameLetter(context[i], text[i])) {
      left = allowance;
    } else if (left == 0) {
      return false;
    } else {
      --left;
    }
  }
  return true;
}

constexpr std::int64_t kAbstractsPerBlock = 256;

// Where an abstract holds the context, as the scan's result for one reference.
struct AbstractMatch {
  int position = 0;
  std::string text, marks;  // with mismatches
};

// Tests one reference's abstract on a worker, with buffers of its own.
class AbstractTester {
 public:
  AbstractTester(const BankView& abstracts, const AbstractQuery& query)
      : abstracts_(&abstracts), query_(&query), folded_context_(UpperAscii(query.context)),
        coded_(query.mismatches ? CodedPiece()
                                : CodedPiece::ForContext(kAbstracts, folded_context_, true)) {}

  std::optional<AbstractMatch> operator()(std::int64_t r, std::string& /*arena*/) {
    if (query_->context.empty()) return std::nullopt;
    // An abstract whose code bytes show that it cannot hold the context is not decoded.
    if (!AbstractMayHold(*abstracts_, static_cast<ReferenceNumber>(r), coded_)) return std::nullopt;
    if (ExpandAbstract(*abstracts_, static_cast<ReferenceNumber>(r), abstract_, kAbstracts) == 0) {
      return std::nullopt;
    }
    FoldInto(abstract_, folded_abstract_);
    const std::string_view folded = folded_abstract_;
    if (!query_->mismatches) {
      const std::size_t place = WildcardFindFolded(folded, folded_context_);
      if (place == std::string_view::npos) return std::nullopt;
      return AbstractMatch{static_cast<int>(place + 1), {}, {}};
    }
    std::optional<AbstractMatch> match;
    ForEachLikelyPlace(folded, [&](std::size_t from) {
      const std::string_view text = std::string_view(abstract_).substr(from);
      if (MatchWithMismatches(text, query_->context, query_->allowance, marks_) == 0) return true;
      match = AbstractMatch{static_cast<int>(from + 1),
                            std::string(text.substr(0, query_->context.size())), marks_};
      return false;
    });
    return match;
  }

 private:
  // Calls visit(place) for the places of folded, in order, where a match with mismatches may
  // begin (the context's first character there), until it returns false. Sixteen places at a
  // time, the places where fewer characters than an accepted match has are equal are passed over.
  template <typename Visit>
  void ForEachLikelyPlace(std::string_view folded, Visit visit) {
    const std::string_view context = folded_context_;
    std::size_t place = 0;
#if defined(__SSE2__)
    const std::size_t length = context.size();
    if (length <= kMostCountedCharacters) {
      // The folded text followed by zeros, which equal no character of a context.
      padded_.assign(folded);
      padded_.resize(folded.size() + length + 64, '\0');
      const int least_equal = static_cast<int>((7 * length + 9) / 10);  // equal * 10 / L >= 7
      const __m128i least = _mm_set1_epi8(static_cast<char>(least_equal - 1));
      if (each_character_.size() != length) {
        each_character_.assign(length, Lanes{});
        for (std::size_t i = 0; i < length; ++i) std::memset(each_character_[i].bytes, context[i], 16);
      }
      const auto lanes = [this](std::size_t i) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(each_character_[i].bytes));
      };
      // 64 places at a time, so that a branch is taken on the rare likely place only.
      for (; place < folded.size(); place += 64) {
        std::uint64_t likely = 0;
        for (std::size_t block = 0; block < 64; block += 16) {
          const char* at = padded_.data() + place + block;
          __m128i equal = _mm_setzero_si128();
          for (std::size_t i = 0; i < length; ++i) {
            const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i));
            equal = _mm_sub_epi8(equal, _mm_cmpeq_epi8(text, lanes(i)));
          }
          const __m128i starts =
              _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), lanes(0));
          likely |= std::uint64_t{static_cast<std::uint16_t>(
                        _mm_movemask_epi8(_mm_and_si128(starts, _mm_cmpgt_epi8(equal, least))))}
                    << block;
        }
        while (likely != 0) {
          const std::size_t p = place + static_cast<std::size_t>(__builtin_ctzll(likely));
          likely &= likely - 1;
          if (p < folded.size() && !visit(p)) return;
        }
      }
      return;
    }
#endif
    for (;; ++place) {
      place = folded.find(context[0], place);
      if (place == std::string_view::npos || !visit(place)) return;
    }
  }

  // The longest context whose counts of equal characters fit the 8-bit lanes (signed, for the
  // comparison).
  static constexpr std::size_t kMostCountedCharacters = 127;

  const BankView* abstracts_;  // file sets 0 and 1 of the abstracts; only read
  const AbstractQuery* query_;
  std::string folded_context_;
  CodedPiece coded_;
  std::string abstract_, folded_abstract_, padded_, marks_;
  struct alignas(16) Lanes {
    char bytes[16];
  };
  std::vector<Lanes> each_character_;  // the context's characters, each in all 16 lanes
};

// The tester of the k-th of the references to read.
class CandidateTester {
 public:
  CandidateTester(AbstractTester tester, const std::vector<ReferenceNumber>& references)
      : tester_(std::move(tester)), references_(&references) {}
  std::optional<AbstractMatch> operator()(std::int64_t k, std::string& arena) {
    return tester_((*references_)[static_cast<std::size_t>(k)], arena);
  }

 private:
  AbstractTester tester_;
  const std::vector<ReferenceNumber>* references_;
};

std::vector<ReferenceNumber> ReferencesIn(const std::vector<ReferenceRange>& ranges) {
  std::vector<ReferenceNumber> references;
  for (const ReferenceRange& range : ranges) {
    for (ReferenceNumber r = range.first; r < range.end; ++r) references.push_back(r);
  }
  return references;
}

}  // namespace

ScanEnd SearchAbstracts(const Bank& bank, const AbstractQuery& query,
                        AbstractSearchProgress& progress) {
  const ReferenceNumber bound = ReferenceTableEnd(bank, kJournalReferences);
  BankView abstracts(bank);
  OpenFileSet(abstracts, 0, kAbstracts);
  OpenFileSet(abstracts, 1, kAbstracts);
  progress.Start(static_cast<std::int64_t>(bound) - 2);
  ScanEnd end = ScanEnd::kCompleted;
  // Reports reference r's outcome, in reference order; false stops the scan.
  const auto take = [&](std::int64_t r, const std::optional<AbstractMatch>& match) {
    if (!progress.Continue(r)) {
      end = ScanEnd::kCancelled;
      return false;
    }
    if (match) {
      const AbstractHit hit{static_cast<ReferenceNumber>(r), match->position, match->text,
                            match->marks};
      if (!progress.Found(hit)) {
        progress.Done(r, true);
        end = ScanEnd::kOverflowed;
        return false;
      }
    }
    progress.Done(r, match.has_value());
    return true;
  };
  AbstractTester tester(abstracts, query);
  const std::optional<std::vector<ReferenceRange>> candidates =
      AbstractCandidates(bank, query, bound);
  if (!candidates) {
    OrderedScan<AbstractMatch>(
        2, bound, ScanThreadCount(), kAbstractsPerBlock, tester,
        [&](std::int64_t r, const std::optional<AbstractMatch>& match, std::string_view) {
          return take(r, match);
        });
    return end;
  }
  // With the motif index: only the candidates are read; the references between them are passed
  // over as read without a hit.
  const std::vector<ReferenceNumber> read = ReferencesIn(*candidates);
  std::int64_t next = 2;  // the first reference not yet reported
  OrderedScan<AbstractMatch>(
      0, static_cast<std::int64_t>(read.size()), ScanThreadCount(), kAbstractsPerBlock,
      CandidateTester(std::move(tester), read),
      [&](std::int64_t k, const std::optional<AbstractMatch>& match, std::string_view) {
        const ReferenceNumber r = read[static_cast<std::size_t>(k)];
        if (!progress.Pass(next, r)) {
          end = ScanEnd::kCancelled;
          return false;
        }
        next = r + 1;
        return take(r, match);
      });
  if (end == ScanEnd::kCompleted && !progress.Pass(next, bound)) end = ScanEnd::kCancelled;
  return end;
}

int MatchWithMismatches(std::string_view text, std::string_view context, int allowance,
                        std::string& marks) {
  const std::size_t length = context.size();
  if (length == 0 || text.empty() || !SameLetter(text[0], context[0])) return 0;
  if (!AlignmentWalkPasses(text, context, allowance)) return 0;
  marks.assign(length, ' ');
  std::size_t equal = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (SameLetter(context[i], text[i])) {
      marks[i] = '*';
      ++equal;
    }
  }
  if (equal * 10 / length < 7) return 0;
  return static_cast<int>(length);
}

}  // namespace velmorandet
