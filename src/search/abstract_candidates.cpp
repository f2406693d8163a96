#include "search/abstract_candidates.h"

#include <algorithm>
#include <string_view>

#include "base/ascii_fold.h"

namespace velmorandet {
namespace {

// The most characters of a context of `length` that may differ in an accepted match with
// mismatches: equal * 10 / length >= 7 leaves at least ceil(7 * length / 10) equal.
std::size_t MostDiffering(std::size_t length) { return length - (7 * length + 9) / 10; }

// Appends the grams of the stretch's runs between wildcards ("-" after the first character of
// the context, at_start telling whether the stretch begins the context).
void AppendGramsOfRuns(std::string_view stretch, bool at_start, std::vector<MotifGram>& grams) {
  std::size_t run = 0;
  for (std::size_t i = 0; i <= stretch.size(); ++i) {
    const bool wildcard = i < stretch.size() && stretch[i] == '-' && !(at_start && i == 0);
    if (i < stretch.size() && !wildcard) continue;
    const std::vector<MotifGram> found = MotifGramsOf(stretch.substr(run, i - run));
    grams.insert(grams.end(), found.begin(), found.end());
    run = i + 1;
  }
}

}  // namespace

std::optional<MotifAlternatives> MotifAlternativesOf(const AbstractQuery& query) {
  const std::string context = UpperAscii(query.context);
  if (context.empty()) return std::nullopt;
  const std::size_t parts = query.mismatches ? MostDiffering(context.size()) + 1 : 1;
  MotifAlternatives alternatives;
  for (std::size_t p = 0; p < parts; ++p) {
    const std::size_t from = context.size() * p / parts;
    const std::size_t to = context.size() * (p + 1) / parts;
    std::vector<MotifGram> grams;
    AppendGramsOfRuns(std::string_view(context).substr(from, to - from), from == 0, grams);
    if (grams.empty()) return std::nullopt;  // a match may hold this part only: no gram to need
    std::sort(grams.begin(), grams.end());
    grams.erase(std::unique(grams.begin(), grams.end()), grams.end());
    alternatives.push_back(std::move(grams));
  }
  return alternatives;
}

std::optional<std::vector<ReferenceRange>> AbstractCandidates(const Bank& bank, const AbstractQuery& query,
                                                              ReferenceNumber bound) {
  const std::optional<MotifAlternatives> alternatives = MotifAlternativesOf(query);
  if (!alternatives) return std::nullopt;
  const std::unique_ptr<MotifIndex> index = OpenMotifIndex(bank);
  if (index == nullptr) return std::nullopt;
  std::vector<ReferenceRange> ranges = index->Candidates(*alternatives);
  // References past the index's end (a bank whose tables disagree) are read as without one.
  const ReferenceNumber indexed_end = index->reference_end();
  std::erase_if(ranges, [bound](const ReferenceRange& r) { return r.first >= bound; });
  for (ReferenceRange& r : ranges) r.end = std::min(r.end, bound);
  if (indexed_end < bound) ranges.push_back({std::max<ReferenceNumber>(indexed_end, 2), bound});
  return ranges;
}

}  // namespace velmorandet
