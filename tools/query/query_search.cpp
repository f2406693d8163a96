#include "query/query_search.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "bank/field_tables.h"
#include "common/number_file_argument.h"
#include "query/expression_sets.h"
#include "query/term_search.h"
#include "search/abstract_scan.h"
#include "search/context_match.h"
#include "search/group_query.h"
#include "search/number_file_format.h"
#include "search/object_references.h"
#include "search/dictionary_scan.h"
#include "search/title_check.h"
#include "base/ascii_fold.h"

namespace velmorandet {
namespace {

bool SingleValued(FieldKind kind) { return kind == kTitles || kind == kJournalReferences; }

class QueryRun {
 public:
  QueryRun(const Bank& bank, const QueryConditions& conditions, ProgressLine& progress,
           bool* overflowed)
      : bank_(bank), conditions_(conditions), progress_(progress),
        searcher_(bank, progress, overflowed), bound_(searcher_.bound()) {}

  QueryResult Run() {
    if (!FieldsPresent()) return std::move(result_);
    if (conditions_.in_file && !ReadInFile(*conditions_.in_file)) return std::move(result_);
    if (!conditions_.numbers.empty()) Keep(References(conditions_.numbers));
    if (!conditions_.index_names.empty()) KeepIndexNames();
    for (const YearRange& years : conditions_.years) {
      if (!Exhausted()) Keep(searcher_.ReferencesOfYears(years));
    }
    if (conditions_.expression && !Exhausted()) KeepExpression(*conditions_.expression);
    for (const FieldContext* context : ContextsInOrder()) {
      if (Exhausted()) break;
      KeepContext(*context);
    }
    if (conditions_.abstract && !Exhausted()) {
      KeepAbstract();
    } else if (candidates_) {
      result_.references = std::move(*candidates_);
    } else {
      AllReferences();
    }
    if (conditions_.limit && result_.references.size() > static_cast<std::size_t>(*conditions_.limit)) {
      result_.references.resize(static_cast<std::size_t>(*conditions_.limit));
      if (!result_.matches.empty()) result_.matches.resize(result_.references.size());
    }
    result_.ok = true;
    return std::move(result_);
  }

 private:
  bool Fail(std::string error) {
    result_.error = std::move(error);
    return false;
  }

  bool Require(FieldKind kind) {
    if (bank_.FieldPresent(kind)) return true;
    return Fail(std::string("the bank holds no ") + FieldLabel(kind));
  }

  bool FieldsPresent() {
    for (const FieldContext& context : conditions_.contexts) {
      if (!Require(context.kind)) return false;
    }
    if (!conditions_.years.empty() && !Require(kJournalReferences)) return false;
    if (conditions_.expression) {
      for (const ExpressionTerm& term : conditions_.expression->terms) {
        if (term.field == TermField::kAny) continue;
        for (const FieldKind kind : FieldsOfTerm(bank_, term.field)) {
          if (!Require(kind)) return false;
        }
      }
    }
    if (!conditions_.index_names.empty() && !Require(kIndexNames)) return false;
    return !conditions_.abstract || Require(kAbstracts);
  }

  // The authors and keywords first: their reverse files give references at once.
  std::vector<const FieldContext*> ContextsInOrder() const {
    std::vector<const FieldContext*> order;
    for (const FieldContext& context : conditions_.contexts) order.push_back(&context);
    std::stable_partition(order.begin(), order.end(),
                          [](const FieldContext* c) { return !SingleValued(c->kind); });
    return order;
  }

  bool Exhausted() const { return candidates_ && candidates_->empty(); }

  void Keep(References found) {
    found = searcher_.Cleaned(std::move(found));
    if (!candidates_) {
      candidates_ = std::move(found);
      return;
    }
    References both;
    std::set_intersection(candidates_->begin(), candidates_->end(), found.begin(), found.end(),
                          std::back_inserter(both));
    *candidates_ = std::move(both);
  }

  bool ReadInFile(const std::string& path) {
    std::string problem;
    const std::optional<NumberFileContents> read = ReadNumberFileArgument(path, &problem);
    if (!read) return Fail(problem);
    const NumberFileContents& contents = *read;
    if (contents.status == NumberFileStatus::kStructureError) {
      return Fail(path + ": not a reference-number file (Error in NumberFile structure "
                         "(numbers part)!)");
    }
    if (!contents.index_part) {
      Keep(contents.numbers);
      return true;
    }
    ScanOnLine<ScanProgress> scan(progress_, "finding the index names of " + path);
    Keep(ReferencesOfIndexNames(bank_, contents.names, scan).value_or(References{}));
    return true;
  }

  void KeepIndexNames() {
    ScanOnLine<ScanProgress> scan(progress_, "finding index names");
    Keep(ReferencesOfIndexNames(bank_, conditions_.index_names, scan).value_or(References{}));
  }

  void KeepContext(const FieldContext& context) {
    const ContextMatcher matcher(SearchContextOf(context.context),
                                 context.wildcard ? ContextRule::kWildcard : ContextRule::kSubstring);
    if (candidates_ && SingleValued(context.kind)) {
      CheckCandidates(context.kind, matcher);
    } else {
      Keep(searcher_.ReferencesHolding(context.kind, matcher));
    }
  }

  // Each term searched once, the sets combined.
  void KeepExpression(const QueryExpression& expression) {
    Keep(CombineTerms(expression, searcher_.ReferencesOfTerms(expression.terms), bound_));
  }

  void CheckCandidates(FieldKind kind, const ContextMatcher& matcher) {
    References& candidates = *candidates_;
    {
      ScanOnLine<TitleCheckProgress> check(progress_, std::string("checking the ") + FieldLabel(kind), 1);
      MarkCandidatesHolding(bank_, kind, matcher, candidates, check);
    }
    candidates.resize(static_cast<std::size_t>(
        CompactMarked(candidates, static_cast<int>(candidates.size()))));
  }

  void KeepAbstract();

  void AllReferences() {
    std::int64_t end = bound_;
    if (conditions_.limit) end = std::min<std::int64_t>(end, 2 + *conditions_.limit);
    for (std::int64_t r = 2; r < end; ++r) result_.references.push_back(static_cast<ReferenceNumber>(r));
  }

  const Bank& bank_;
  const QueryConditions& conditions_;
  ProgressLine& progress_;
  TermSearcher searcher_;
  const ReferenceNumber bound_;
  std::optional<References> candidates_;  // none yet: every reference
  QueryResult result_;
};

// The abstract search's hits among the candidates (all references when there are none), up to
// the limit; the scan stops after the last candidate.
class AbstractCollector : public ScanOnLine<AbstractSearchProgress> {
 public:
  AbstractCollector(ProgressLine& line, const std::optional<References>& candidates,
                    ReferenceNumber bound, std::optional<std::int64_t> limit, QueryResult& result)
      : ScanOnLine(line, "searching the abstracts"), candidates_(candidates), bound_(bound),
        limit_(limit), result_(result) {
    last_ = candidates_ ? (candidates_->empty() ? 0 : candidates_->back()) : bound_ - 1;
  }

  bool Continue(std::int64_t position) override { return position <= last_; }
  bool Pass(std::int64_t first, std::int64_t end) override {
    if (first > last_) return false;
    ScanOnLine::Pass(first, std::min<std::int64_t>(end, std::int64_t{last_} + 1));
    return end - 1 <= last_;
  }

  bool Found(const AbstractHit& hit) override {
    if (hit.reference >= bound_) return true;
    if (candidates_ && !std::binary_search(candidates_->begin(), candidates_->end(), hit.reference)) {
      return true;
    }
    result_.references.push_back(hit.reference);
    result_.matches.push_back({hit.position, std::string(hit.text), std::string(hit.marks)});
    return !limit_ || static_cast<std::int64_t>(result_.references.size()) < *limit_;
  }

 private:
  const std::optional<References>& candidates_;
  ReferenceNumber bound_;
  std::optional<std::int64_t> limit_;
  QueryResult& result_;
  ReferenceNumber last_ = 0;
};

void QueryRun::KeepAbstract() {
  const AbstractQuery query{.context = SearchContextOf(*conditions_.abstract),
                            .mismatches = conditions_.mismatches};
  AbstractCollector collector(progress_, candidates_, bound_, conditions_.limit, result_);
  SearchAbstracts(bank_, query, collector);
}

}  // namespace

std::string SearchContextOf(const std::string& typed) { return UpperAscii(typed); }

QueryResult RunQuery(const Bank& bank, const QueryConditions& conditions, ProgressLine& progress) {
  bool overflowed = false;
  QueryResult result = QueryRun(bank, conditions, progress, &overflowed).Run();
  if (overflowed && result.ok) {
    result.warnings.push_back("the bank's reverse files list more references than it holds; "
                              "the list was cut (a damaged bank?)");
  }
  return result;
}

}  // namespace velmorandet
