// Which references an abstract search must read, from the bank's motif index
// (bank/motif_index.h): the blocks that may hold what every match of the context holds unchanged.
// An exact match holds each piece of the context (its runs between wildcards) unchanged, so the
// candidates are the blocks that hold every gram of every piece. A match with mismatches differs
// in at most k of the context's characters (k the most that still leaves 70 per cent of them
// equal), so one of k + 1 consecutive parts of the context is held unchanged (the pigeonhole
// rule): the candidates are the blocks that hold every gram of one part at least. Without an
// index, or when the context gives no gram to look up (pieces shorter than five characters,
// parts too short for the mismatches allowed), every reference is a candidate.
#pragma once

#include <optional>
#include <vector>

#include "bank/motif_index.h"
#include "search/abstract_scan.h"

namespace velmorandet {

// What the index must find for the query: alternatives of grams (MotifIndex::Candidates); none
// when some match of the query could hold no gram of them.
std::optional<MotifAlternatives> MotifAlternativesOf(const AbstractQuery& query);

// The references of [2, bound) that the search must read, ascending runs; none (read them all)
// without a usable index or alternatives.
std::optional<std::vector<ReferenceRange>> AbstractCandidates(const Bank& bank, const AbstractQuery& query,
                                                              ReferenceNumber bound);

}  // namespace velmorandet
