// Running velmorandet-query's search on a fixture bank in the test's own process: the bank of the
// fixture's directory opened as the program opens it, the search run without a progress line.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "support/fixture_bank.h"
#include "query/progress_line.h"
#include "query/query_search.h"

namespace velmorandet::testing {

inline QueryResult QueryBank(const std::string& bank_dir, const QueryConditions& conditions) {
  const TestBank bank(bank_dir);
  ProgressLine silent(nullptr, false);
  return RunQuery(bank, conditions, silent);
}

inline std::set<std::int32_t> AsSet(const std::vector<std::int32_t>& references) {
  return {references.begin(), references.end()};
}

inline FieldContext Context(FieldKind kind, std::string context, bool wildcard = false) {
  return FieldContext{kind, std::move(context), wildcard};
}

}  // namespace velmorandet::testing
