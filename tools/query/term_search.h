// The single searches that velmorandet-query's conditions and expression terms are made of, each
// over the whole bank through the engine, each giving the references it found as valid
// ReferenceNumbers (2 .. ReferenceBound - 1), increasing and each once:
// - a field's values: the field's dictionary searched (SearchDictionaryObjects) and the objects
//   found converted to references (ReferencesOfObjects);
// - the abstracts: SearchAbstracts in its exact mode, "-" after the first character standing for
//   any one character;
// - years: the journal references' dictionary searched for the year of each value
//   (search/publication_year.h);
// - an expression term, by its field: an untagged term is the union of its searches in the
//   titles, authors, journal references, keywords, abstracts and index names the bank holds.
// Letter case a..z is folded as in every search of the browser.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/bank.h"
#include "query/progress_line.h"
#include "query/query_expression.h"
#include "search/context_match.h"
#include "search/dictionary_scan.h"

namespace velmorandet {

using References = std::vector<ReferenceNumber>;

// What the searches call a field in messages and on the progress line ("titles").
const char* FieldLabel(FieldKind kind);

// The fields a term of field searches; for kAny those of them the bank holds.
std::vector<FieldKind> FieldsOfTerm(const Bank& bank, TermField field);

class TermSearcher {
 public:
  // overflowed is set when a conversion's list overflowed (only a damaged bank makes one).
  TermSearcher(const Bank& bank, ProgressLine& progress, bool* overflowed);

  ReferenceNumber bound() const { return bound_; }

  // The valid references of found, increasing and each once.
  References Cleaned(References found) const;

  // pieces: those of the contexts test looks for (SearchDictionaryObjects), if any.
  References ReferencesWhere(FieldKind kind, const ObjectTest& test, std::string_view what,
                             const std::vector<CodedPiece>& pieces = {});
  References ReferencesHolding(FieldKind kind, const ContextMatcher& matcher);
  References ReferencesOfAbstract(std::string_view context);
  References ReferencesOfYears(YearRange years);
  // The references of each term, in the order of terms.
  std::vector<References> ReferencesOfTerms(const std::vector<ExpressionTerm>& terms);

 private:
  // The objects of kind's dictionary that pass each test (element k: those of tests[k]), found in
  // one scan; what names the search on the progress line.
  std::vector<std::vector<ObjectNumber>> ObjectsPassing(FieldKind kind,
                                                        const std::vector<ObjectTest>& tests,
                                                        std::string_view what,
                                                        const std::vector<CodedPiece>& pieces = {});
  References ReferencesOfObjectsFound(FieldKind kind, const std::vector<ObjectNumber>& objects);
  // Runs scans[j] into results[j]: on this searcher one after the other, or several at once when
  // the machine has the cores, each on a searcher of its own. An exception of a scan reaches the
  // caller once every scan has ended.
  void RunScans(
      const std::vector<std::function<void(TermSearcher&, std::vector<References>&)>>& scans,
      std::vector<std::vector<References>>& results);
  std::size_t ConversionListSize(FieldKind kind, const std::vector<ObjectNumber>& objects);

  const Bank& bank_;
  ProgressLine& progress_;
  bool* overflowed_;
  ReferenceNumber bound_;
};

}  // namespace velmorandet
