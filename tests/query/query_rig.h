// Running velmorandet-query's search on a fixture bank in the test's own process: a Bank located
// in the fixture's directory and probed as the program probes it, the search run without a
// progress line.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "query/progress_line.h"
#include "query/query_search.h"

namespace velmorandet::testing {

inline QueryResult QueryBank(const std::string& bank_dir, const QueryConditions& conditions) {
  Bank bank;
  bank.search.candidates = {bank_dir};
  ProbeBankConfiguration(bank);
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
