// The values a reference holds in each field of references, as a bank stores them, worked out
// from the reference itself: for the raw bank writer and for the tests that check what the bank
// builder wrote.
#pragma once

#include <string>
#include <vector>

#include "bank/field_kind.h"

namespace velmorandet::testing {

// The values of field kind of ref (a RawReference or a SourceReference), in order: the index name
// (given as index), title, cc field or journal reference when not empty, the authors and the
// keywords as listed; none for any other kind.
template <typename Reference>
std::vector<std::string> StoredValuesOf(const Reference& ref, const std::string& index, FieldKind kind) {
  const auto single = [](const std::string& text) {
    return text.empty() ? std::vector<std::string>() : std::vector<std::string>{text};
  };
  switch (kind) {
    case kIndexNames: return single(index);
    case kTitles: return single(ref.title);
    case kCcField: return single(ref.cc);
    case kJournalReferences: return single(ref.journal);
    case kAuthors: return ref.authors;
    case kKeywords: return ref.keywords;
    default: return {};
  }
}

}  // namespace velmorandet::testing
