// The title check of the group selection: which of a list of candidate references hold a context
// in one single-valued field (the titles).
#pragma once

#include <span>
#include <string_view>

#include "bank/bank.h"
#include "search/context_match.h"
#include "search/scan_progress.h"

namespace velmorandet {

class TitleCheckProgress : public ScanProgress {
 public:
  // Candidate k (from 1) holds the context; text is its field's text.
  virtual void Found(int /*k*/, std::string_view /*text*/) {}
};

// Marks (negates) each candidate whose kind value holds the context. Start, then per candidate
// k = 1, 2, ...: Continue, Found for a match, Done. Candidates not reached before a cancel stay
// unmarked.
void MarkCandidatesHolding(const Bank& bank, FieldKind kind, const ContextMatcher& matcher,
                           std::span<ReferenceNumber> candidates, TitleCheckProgress& progress);

}  // namespace velmorandet
