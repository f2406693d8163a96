#include "query/term_search.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <system_error>
#include <thread>
#include <utility>

#include "bank/field_tables.h"
#include "base/ascii_fold.h"
#include "search/abstract_scan.h"
#include "search/object_references.h"
#include "search/ordered_scan.h"
#include "search/publication_year.h"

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

// Sorts the objects a scan for several tests finds by the tests each passes, on the thread that
// started the scan (each test is a copy of its own: a matcher keeps a buffer).
class ObjectsSorted : public ScanOnLine<ObjectSearchProgress> {
 public:
  ObjectsSorted(ProgressLine& line, std::string stage, std::vector<ObjectTest> tests)
      : ScanOnLine(line, std::move(stage)), tests_(std::move(tests)), objects_(tests_.size()) {}
  void Found(int /*count*/, ObjectNumber object, std::string_view text) override {
    for (std::size_t k = 0; k < tests_.size(); ++k) {
      if (tests_.size() == 1 || tests_[k](text)) objects_[k].push_back(object);
    }
  }
  std::vector<std::vector<ObjectNumber>> TakeObjects() { return std::move(objects_); }

 private:
  std::vector<ObjectTest> tests_;
  std::vector<std::vector<ObjectNumber>> objects_;
};

// The fields with a dictionary that expression terms search, in the order they are searched.
constexpr FieldKind kDictionaryFieldsOfTerms[] = {kTitles, kAuthors, kJournalReferences, kKeywords,
                                                  kIndexNames};

ObjectTest YearTest(YearRange years) {
  return [years](std::string_view journal) {
    const std::optional<int> year = PublicationYear(journal);
    return year && *year >= years.first && *year <= years.last;
  };
}

std::string YearText(YearRange years) {
  return years.first == years.last ? std::to_string(years.first)
                                   : std::to_string(years.first) + ":" + std::to_string(years.last);
}

ContextMatcher MatcherOf(const ExpressionTerm& term) {
  return ContextMatcher(UpperAscii(term.text), ContextRule::kSubstring);
}

// A term's test of a dictionary value: its year range, or its text as a plain substring.
ObjectTest TestOf(const ExpressionTerm& term) {
  if (term.field == TermField::kYear) return YearTest(term.years);
  return [matcher = MatcherOf(term)](std::string_view text) { return matcher.Holds(text); };
}

// The piece of a term's text that the code bytes of kind's values show (none for a year, which
// every value has to be decoded for), as the single searches use it.
CodedPiece PieceOf(FieldKind kind, const ExpressionTerm& term) {
  return term.field == TermField::kYear ? CodedPiece() : CodedPieceOf(kind, MatcherOf(term));
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(text);
  quoted += '"';
  return quoted;
}

// What a term searches for, on the progress line.
std::string WhatOf(const ExpressionTerm& term) {
  return term.field == TermField::kYear ? "the year " + YearText(term.years)
                                        : Quoted(UpperAscii(term.text));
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

std::vector<std::vector<ObjectNumber>> TermSearcher::ObjectsPassing(
    FieldKind kind, const std::vector<ObjectTest>& tests, std::string_view what,
    const std::vector<CodedPiece>& pieces) {
  const int capacity = std::max(DictionaryObjects(bank_, kind).End(), 2);
  const auto any = [tests](std::string_view text) {
    return std::any_of(tests.begin(), tests.end(), [text](const ObjectTest& t) { return t(text); });
  };
  ObjectsSorted search(
      progress_, "searching the " + std::string(FieldLabel(kind)) + " for " + std::string(what),
      tests);
  // Gathering a whole dictionary costs more than the one search that would use it.
  SearchDictionaryObjects(bank_, kind, tests.size() == 1 ? tests.front() : ObjectTest(any),
                          capacity, search, pieces, CacheUse::kThisSearchOnly);
  return search.TakeObjects();
}

References TermSearcher::ReferencesOfObjectsFound(FieldKind kind,
                                                  const std::vector<ObjectNumber>& objects) {
  if (objects.empty()) return {};
  References references(ConversionListSize(kind, objects));
  ConversionOnLine conversion(
      progress_, "finding the references of the " + std::string(FieldLabel(kind)), overflowed_);
  const int count = ReferencesOfObjects(bank_, objects, kind, references,
                                        static_cast<int>(references.size()) - 1, conversion);
  references.resize(static_cast<std::size_t>(std::max(count, 0)));
  return Cleaned(std::move(references));
}

References TermSearcher::ReferencesWhere(FieldKind kind, const ObjectTest& test,
                                         std::string_view what,
                                         const std::vector<CodedPiece>& pieces) {
  return ReferencesOfObjectsFound(kind, ObjectsPassing(kind, {test}, what, pieces).front());
}

References TermSearcher::ReferencesHolding(FieldKind kind, const ContextMatcher& matcher) {
  return ReferencesWhere(
      kind, [matcher](std::string_view text) { return matcher.Holds(text); },
      Quoted(matcher.context()), {CodedPieceOf(kind, matcher)});
}

References TermSearcher::ReferencesOfAbstract(std::string_view context) {
  References found;
  const AbstractQuery query{.context = UpperAscii(context), .mismatches = false};
  AbstractHits hits(progress_, "searching the abstracts for " + Quoted(query.context), found);
  SearchAbstracts(bank_, query, hits);
  return Cleaned(std::move(found));
}

References TermSearcher::ReferencesOfYears(YearRange years) {
  return ReferencesWhere(kJournalReferences, YearTest(years), "the year " + YearText(years));
}

std::vector<References> TermSearcher::ReferencesOfTerms(const std::vector<ExpressionTerm>& terms) {
  // The scans: one per dictionary field for all the terms that search it, one per abstract term.
  // Each writes the references it finds for its terms into a list of its own (by term).
  std::vector<std::function<void(TermSearcher&, std::vector<References>&)>> scans;
  const auto searches = [this, &terms](std::size_t i, FieldKind kind) {
    const std::vector<FieldKind> fields = FieldsOfTerm(bank_, terms[i].field);
    return std::find(fields.begin(), fields.end(), kind) != fields.end();
  };
  for (const FieldKind kind : kDictionaryFieldsOfTerms) {
    std::vector<std::size_t> on_field;
    std::vector<ObjectTest> tests;
    std::vector<CodedPiece> pieces;
    for (std::size_t i = 0; i < terms.size(); ++i) {
      if (!searches(i, kind)) continue;
      on_field.push_back(i);
      tests.push_back(TestOf(terms[i]));
      pieces.push_back(PieceOf(kind, terms[i]));
    }
    if (on_field.empty()) continue;
    const std::string what = on_field.size() == 1 ? WhatOf(terms[on_field.front()])
                                                  : std::to_string(on_field.size()) + " terms";
    scans.push_back([kind, on_field, tests, pieces, what](TermSearcher& searcher,
                                                          std::vector<References>& found) {
      const std::vector<std::vector<ObjectNumber>> objects =
          searcher.ObjectsPassing(kind, tests, what, pieces);
      for (std::size_t k = 0; k < on_field.size(); ++k) {
        found[on_field[k]] = searcher.ReferencesOfObjectsFound(kind, objects[k]);
      }
    });
  }
  for (std::size_t i = 0; i < terms.size(); ++i) {
    if (!searches(i, kAbstracts)) continue;
    scans.push_back(
        [i, context = terms[i].text](TermSearcher& searcher, std::vector<References>& found) {
          found[i] = searcher.ReferencesOfAbstract(context);
        });
  }
  std::vector<std::vector<References>> results(scans.size(), std::vector<References>(terms.size()));
  RunScans(scans, results);
  std::vector<References> found(terms.size());
  for (const std::vector<References>& result : results) {
    for (std::size_t i = 0; i < terms.size(); ++i) {
      References both;
      std::set_union(found[i].begin(), found[i].end(), result[i].begin(), result[i].end(),
                     std::back_inserter(both));
      found[i] = std::move(both);
    }
  }
  return found;
}

void TermSearcher::RunScans(
    const std::vector<std::function<void(TermSearcher&, std::vector<References>&)>>& scans,
    std::vector<std::vector<References>>& results) {
  const std::size_t runners = std::min<std::size_t>(
      scans.size(), static_cast<std::size_t>(std::max(1, ScanThreadCount() / 2)));
  if (runners <= 1) {
    for (std::size_t j = 0; j < scans.size(); ++j) scans[j](*this, results[j]);
    return;
  }
  // Several at once, each scan on its own searcher (a silent line, an overflow flag of its own);
  // the line here counts the scans done.
  std::atomic<std::size_t> next{0}, done{0};
  std::vector<std::exception_ptr> failures(scans.size());
  std::vector<char> overflows(scans.size(), 0);
  const auto run = [&]() {
    for (std::size_t j; (j = next++) < scans.size();) {
      bool overflowed = false;
      ProgressLine silent(nullptr, false);
      TermSearcher searcher(bank_, silent, &overflowed);
      try {
        scans[j](searcher, results[j]);
      } catch (...) {
        failures[j] = std::current_exception();
      }
      overflows[j] = overflowed ? 1 : 0;
      ++done;
    }
  };
  progress_.Start(
      "searching the bank for the expression's terms (" + std::to_string(scans.size()) + " scans)",
      static_cast<std::int64_t>(scans.size()));
  std::vector<std::thread> threads;
  for (std::size_t t = 1; t < runners; ++t) {
    try {
      threads.emplace_back(run);
    } catch (const std::system_error&) {
      break;  // runs on the threads it has
    }
  }
  run();
  for (std::thread& thread : threads) thread.join();
  progress_.Step(static_cast<std::int64_t>(done));
  progress_.Finish();
  for (std::size_t j = 0; j < scans.size(); ++j) {
    if (failures[j]) std::rethrow_exception(failures[j]);
    if (overflows[j] != 0) *overflowed_ = true;
  }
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
