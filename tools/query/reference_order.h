// The order in which velmorandet-query writes the references it found (--sort, --reverse,
// --limit): by reference number, or by one value of each reference: its year
// (search/publication_year.h), its first author, title, journal reference or index name, texts
// compared byte by byte with a..z taken as A..Z. --reverse reverses the order of the values.
// References with equal values keep the reference-number order, and references without the
// value (or in a bank without the field) come last, in either direction.
#pragma once

#include "bank/bank.h"
#include "query/query_options.h"
#include "query/query_search.h"

namespace velmorandet {

// Puts result's references, and their matches with them, in order's order; then keeps only the
// first limit of them when a limit is set.
void OrderReferences(const Bank& bank, const ResultOrder& order, std::optional<std::int64_t> limit,
                     QueryResult& result);

}  // namespace velmorandet
