// The search of velmorandet-query: the references of a bank that meet every condition of a
// query, in reference-number order, found by the engine of the browser's selections
// (search/*.h) with capacities as large as the bank, so that no screen limit applies.
//
// The conditions are met in this order, each narrowing what the ones before left:
//   --in (the file read as the browser reads it: by its index names when it has them, numbers
//   outside the bank and repeats passed over), --number, --index (FindReferenceByIndex, or one
//   pass over the index table without reverse files), each --year, the expression (each of its
//   distinct terms searched once over the whole bank, query/term_search.h, and the sets combined,
//   query/expression_sets.h), then each dictionary context: while no
//   list of candidates exists, the field's dictionary is searched (SearchDictionaryObjects) and
//   the objects found are converted to references (ReferencesOfObjects); a title or journal
//   context checks the candidates' own values instead once there are candidates
//   (MarkCandidatesHolding), as the group selection narrows by its title. The abstract search
//   (SearchAbstracts) comes last; it stops after the last candidate and, when only a limited
//   number of references is wanted, once that many were found.
//
// Every list holds valid ReferenceNumbers only (2 .. ReferenceBound - 1), each once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "query/progress_line.h"
#include "query/query_options.h"

namespace velmorandet {

// Where an abstract holds the motif (the browser's alignment display).
struct AbstractMatch {
  int position = 0;   // from 1
  std::string text;   // with mismatches: the abstract's characters aligned with the motif
  std::string marks;  // with mismatches: "*" where motif and text agree, else a blank
};

struct QueryResult {
  bool ok = false;
  std::string error;  // when !ok: one line saying what went wrong
  std::vector<std::string> warnings;
  std::vector<ReferenceNumber> references;  // increasing
  std::vector<AbstractMatch> matches;       // parallel to references, with --abstract
};

// The contexts as the searches take them: a..z upper-cased, as the browser's prompts give them.
std::string SearchContextOf(const std::string& typed);

// Runs the query on a located bank whose configuration was probed. Fails for a condition on a
// field the bank lacks and for an --in file that cannot be read. A query is one shot: it keeps no
// expanded dictionary for searches to come (the bank's dictionary cache is off while it runs and
// holds nothing afterwards; its bound is given back).
[[nodiscard]] QueryResult RunQuery(const Bank& bank, const QueryConditions& conditions,
                                   ProgressLine& progress);

}  // namespace velmorandet
