#include "query/term_search.h"

#include <algorithm>
#include <utility>

#include "bank/field_tables.h"
#include "search/abstract_scan.h"
#include "search/object_references.h"
#include "search/publication_year.h"
#include "base/ascii_fold.h"

namespace velmorandet {
namespace {

// A damaged reverse index could claim any count; no list grows past this many entries per
// reference of the bank.
constexpr std::int64_t kMostValuesPerReference = 64;

// The conversions' overflow (only a damaged bank can make one here): noted, the list cut.
class ConversionOnLine : public ScanOnLine<ReferenceScanProgress> {
 public:
  ConversionOnLine(ProgressLine& line, std::string stage, bool* overflowed)
      : ScanOnLine(line, std::move(stage)), overflowed_(overflowed) {}
  void Overflow() override { *overflowed_ = true; }

 private:
  bool* overflowed_;
};

// Every reference whose abstract holds the context.
class AbstractHits : public ScanOnLine<AbstractSearchProgress> {
 public:
  AbstractHits(ProgressLine& line, std::string stage, References& found)
      : ScanOnLine(line, std::move(stage)), found_(found) {}
  bool Found(const AbstractHit& hit) override {
    found_.push_back(hit.reference);
    return true;
  }

 private:
  References& found_;
};

std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(text);
  quoted += '"';
  return quoted;
}

}  // namespace

const char* FieldLabel(FieldKind kind) {
  switch (kind) {
    case kAbstracts:
      return "abstracts";
    case kIndexNames:
      return "index names";
    case kTitles:
      return "titles";
    case kJournalReferences:
      return "journal references";
    case kAuthors:
      return "authors";
    case kKeywords:
      return "keywords";
    default:
      return "values";
  }
}

std::vector<FieldKind> FieldsOfTerm(const Bank& bank, TermField field) {
  switch (field) {
    case TermField::kTitle:
      return {kTitles};
    case TermField::kAuthor:
      return {kAuthors};
    case TermField::kJournal:
    case TermField::kYear:
      return {kJournalReferences};
    case TermField::kKeyword:
      return {kKeywords};
    case TermField::kAbstract:
      return {kAbstracts};
    case TermField::kIndexName:
      return {kIndexNames};
    case TermField::kAny:
      break;
  }
  std::vector<FieldKind> fields;
  for (const FieldKind kind :
       {kTitles, kAuthors, kJournalReferences, kKeywords, kAbstracts, kIndexNames}) {
    if (bank.FieldPresent(kind)) fields.push_back(kind);
  }
  return fields;
}

TermSearcher::TermSearcher(const Bank& bank, ProgressLine& progress, bool* overflowed)
    : bank_(bank), progress_(progress), overflowed_(overflowed), bound_(ReadReferenceBound(bank)) {}

References TermSearcher::Cleaned(References found) const {
  std::erase_if(found, [this](ReferenceNumber r) { return r < 2 || r >= bound_; });
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

References TermSearcher::ReferencesWhere(FieldKind kind, const ObjectTest& test,
                                         std::string_view what) {
  const std::string label = FieldLabel(kind);
  const int capacity = std::max(DictionaryObjects(bank_, kind).End(), 2);
  ObjectSearchResult found;
  {
    ScanOnLine<ObjectSearchProgress> search(progress_,
                                            "searching the " + label + " for " + std::string(what));
    found = SearchDictionaryObjects(bank_, kind, test, capacity, search);
  }
  if (found.objects.empty()) return {};
  References references(ConversionListSize(kind, found.objects));
  ConversionOnLine conversion(progress_, "finding the references of the " + label, overflowed_);
  const int count = ReferencesOfObjects(bank_, found.objects, kind, references,
                                        static_cast<int>(references.size()) - 1, conversion);
  references.resize(static_cast<std::size_t>(std::max(count, 0)));
  return Cleaned(std::move(references));
}

References TermSearcher::ReferencesHolding(FieldKind kind, const ContextMatcher& matcher) {
  return ReferencesWhere(
      kind, [matcher](std::string_view text) { return matcher.Holds(text); },
      Quoted(matcher.context()));
}

References TermSearcher::ReferencesOfAbstract(std::string_view context) {
  References found;
  const AbstractQuery query{.context = UpperAscii(context), .mismatches = false};
  AbstractHits hits(progress_, "searching the abstracts for " + Quoted(query.context), found);
  SearchAbstracts(bank_, query, hits);
  return Cleaned(std::move(found));
}

References TermSearcher::ReferencesOfYears(YearRange years) {
  const auto in_range = [years](std::string_view journal) {
    const std::optional<int> year = PublicationYear(journal);
    return year && *year >= years.first && *year <= years.last;
  };
  const std::string what = years.first == years.last
                               ? std::to_string(years.first)
                               : std::to_string(years.first) + ":" + std::to_string(years.last);
  return ReferencesWhere(kJournalReferences, in_range, "the year " + what);
}

References TermSearcher::ReferencesOfTerm(const ExpressionTerm& term) {
  if (term.field == TermField::kYear) return ReferencesOfYears(term.years);
  References all;
  for (const FieldKind kind : FieldsOfTerm(bank_, term.field)) {
    const References found = kind == kAbstracts
                                 ? ReferencesOfAbstract(term.text)
                                 : ReferencesHolding(kind, ContextMatcher(UpperAscii(term.text),
                                                                          ContextRule::kSubstring));
    if (all.empty()) {
      all = found;
      continue;
    }
    References both;
    std::set_union(all.begin(), all.end(), found.begin(), found.end(), std::back_inserter(both));
    all = std::move(both);
  }
  return all;
}

// Room for every reference of the objects (through the reverse files one may repeat), and
// one entry more, as the store-then-check rule needs.
std::size_t TermSearcher::ConversionListSize(FieldKind kind,
                                             const std::vector<ObjectNumber>& objects) {
  const std::int64_t most = static_cast<std::int64_t>(bound_) * kMostValuesPerReference + 1;
  std::int64_t size = std::max<std::int64_t>(bound_, ReferenceTableEnd(bank_, kind));
  if (ConvertsThroughReverseFiles(bank_, kind)) {
    const ObjectNumber end = DictionaryObjects(bank_, kind).End();
    const ReverseFiles reverse(bank_, kind);
    size = 0;
    for (const ObjectNumber object : objects) {
      size = std::min(most, size + reverse.ReferenceCount(object, end));
    }
  }
  return static_cast<std::size_t>(std::clamp<std::int64_t>(size + 1, 2, most));
}

}  // namespace velmorandet
