// The abstract context search: every abstract of the bank (references 2 .. the journal reference
// table's end) is expanded once and searched for a context, either exactly ("-" after the first
// character standing for any one character) or with mismatches allowed: single differing
// characters between equal ones, and at least 70 per cent of the context's characters equal.
#pragma once

#include <string>
#include <string_view>

#include "bank/bank.h"
#include "search/scan_progress.h"

namespace velmorandet {

struct AbstractQuery {
  std::string context;  // upper-cased
  bool mismatches = false;
  int allowance = 1;  // differing characters allowed in a row
};

// A reference whose abstract holds the context.
struct AbstractHit {
  ReferenceNumber reference = 0;
  int position = 0;       // the place of the match in the abstract, counted from 1
  std::string_view text;  // with mismatches: the abstract's text aligned with the context
  std::string_view marks; // with mismatches: "*" where context and text agree, else a blank
};

class AbstractSearchProgress : public ScanProgress {
 public:
  // A hit; false stops the search after it.
  virtual bool Found(const AbstractHit& /*hit*/) { return true; }
};

// Start, then per reference: Continue, Found for a hit, Done.
ScanEnd SearchAbstracts(const Bank& bank, const AbstractQuery& query,
                        AbstractSearchProgress& progress);

// The mismatch rule at one place: text starts where the context's first character was found.
// Accepts the place when, from the second character on, "-" takes any text character, an equal
// character restores the allowance and a differing one uses a unit of it (none left: refused),
// and e * 10 / L >= 7 (e the equal characters, L the context's length). Fills marks and returns
// L when accepted, else 0.
int MatchWithMismatches(std::string_view text, std::string_view context, int allowance,
                        std::string& marks);

}  // namespace velmorandet
