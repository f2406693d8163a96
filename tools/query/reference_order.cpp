#include "query/reference_order.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "bank/text_expansion.h"
#include "base/ascii_fold.h"
#include "search/publication_year.h"

namespace velmorandet {
namespace {

// The TextPointers of one reference's values that are read, as many as the browser's lists hold.
constexpr std::size_t kValueSlots = 2000;

FieldKind FieldOfKey(SortKey key) {
  switch (key) {
    case SortKey::kAuthor:
      return kAuthors;
    case SortKey::kTitle:
      return kTitles;
    case SortKey::kIndex:
      return kIndexNames;
    case SortKey::kYear:
    case SortKey::kJournal:
    case SortKey::kNumber:
      break;
  }
  return kJournalReferences;
}

// The value each reference is sorted by, folded (a year as its four digits); nullopt when the
// reference has none.
std::vector<std::optional<std::string>> SortValues(const Bank& bank, SortKey key,
                                                   const std::vector<ReferenceNumber>& references) {
  std::vector<std::optional<std::string>> values(references.size());
  const FieldKind kind = FieldOfKey(key);
  if (!bank.FieldPresent(kind)) return values;
  std::vector<TextPointer> pointers(kValueSlots);
  BankView view(bank);
  for (std::size_t i = 0; i < references.size(); ++i) {
    const std::vector<std::string> texts = FieldValueTexts(view, references[i], kind, pointers);
    if (texts.empty()) continue;
    if (key != SortKey::kYear) {
      values[i] = UpperAscii(texts.front());
    } else if (const std::optional<int> year = PublicationYear(texts.front())) {
      values[i] = std::to_string(*year);
    }
  }
  return values;
}

template <typename T>
std::vector<T> Permuted(const std::vector<T>& items, const std::vector<std::size_t>& order) {
  std::vector<T> permuted;
  permuted.reserve(order.size());
  for (const std::size_t i : order) permuted.push_back(items[i]);
  return permuted;
}

}  // namespace

void OrderReferences(const Bank& bank, const ResultOrder& order, std::optional<std::int64_t> limit,
                     QueryResult& result) {
  std::vector<ReferenceNumber>& references = result.references;
  std::vector<std::size_t> positions(references.size());
  std::iota(positions.begin(), positions.end(), std::size_t{0});
  const auto by_number = [&](std::size_t a, std::size_t b) {
    return references[a] < references[b];
  };
  if (order.key == SortKey::kNumber) {
    std::sort(positions.begin(), positions.end(), [&](std::size_t a, std::size_t b) {
      return order.reverse ? by_number(b, a) : by_number(a, b);
    });
  } else {
    const std::vector<std::optional<std::string>> values = SortValues(bank, order.key, references);
    std::sort(positions.begin(), positions.end(), [&](std::size_t a, std::size_t b) {
      const std::optional<std::string>& va = values[a];
      const std::optional<std::string>& vb = values[b];
      if (va.has_value() != vb.has_value()) return va.has_value();
      const int compared = va ? va->compare(*vb) : 0;
      if (compared != 0) return order.reverse ? compared > 0 : compared < 0;
      return by_number(a, b);
    });
  }
  if (limit && positions.size() > static_cast<std::size_t>(*limit)) {
    positions.resize(static_cast<std::size_t>(*limit));
  }
  references = Permuted(references, positions);
  if (!result.matches.empty()) result.matches = Permuted(result.matches, positions);
}

}  // namespace velmorandet
