#include "search/title_check.h"

#include <string>
#include <vector>

#include "bank/conversion.h"
#include "bank/text_expansion.h"

namespace velmorandet {

void MarkCandidatesHolding(const Bank& bank, FieldKind kind, const ContextMatcher& matcher,
                           std::span<ReferenceNumber> candidates, TitleCheckProgress& progress) {
  BankView view(bank);
  OpenFileSet(view, 2, kind);
  std::vector<TextPointer> values(1);
  std::string text;
  progress.Start(static_cast<std::int64_t>(candidates.size()));
  for (std::size_t k = 1; k <= candidates.size(); ++k) {
    if (!progress.Continue(static_cast<std::int64_t>(k))) break;
    ReferenceNumber& candidate = candidates[k - 1];
    bool hit = false;
    if (FieldValuesOfReference(view, candidate, values, kind) > 0) {
      ExpandText(view, kind, text, values[0]);
      hit = matcher.Holds(text);
    }
    if (hit) {
      progress.Found(static_cast<int>(k), text);
      candidate = -candidate;
    }
    progress.Done(static_cast<std::int64_t>(k), hit);
  }
}

}  // namespace velmorandet
