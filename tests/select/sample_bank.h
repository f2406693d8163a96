// The sample references of the selection tests and the plain answers that each search must
// give on them: for every field, the set of references whose values hold a context, worked out
// from the references themselves without the bank.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bank/field_kind.h"
#include "mkbank/bank_builder.h"
#include "support/fixture_bank.h"

namespace velmorandet::testing {

using ReferenceSet = std::set<std::int32_t>;

// A reference in the order of the columns of the table below.
inline SourceReference Sample(std::string id, std::string title, std::vector<std::string> authors,
                              std::vector<std::string> keywords, std::string journal,
                              std::string abstract) {
  return MakeReference(std::move(id), std::move(authors), std::move(title), std::move(journal),
                       std::move(keywords), std::move(abstract));
}

// refs[i] is reference i + 2.
inline std::vector<SourceReference> SampleReferences() {
  return {
      Sample("S02", "KINASE ACTIVITY OF T-CELL RECEPTORS", {"SMITH J.", "JONES A."},
             {"KINASE", "T-CELL"}, "J. Mol. Biol. 200:1-10(1988)",
             "THE GATC MOTIF IS CUT BY THE ENZYME."),
      Sample("S03", "kinase in lower case", {"JONES A."}, {"KINASE"}, "Nature 300:5-9(1989)",
             "A SITE GTTC WAS FOUND IN THE GENE."),
      Sample("S04", "PHOSPHATASE AND TXCELL MARKERS", {"MILLER B."}, {"PHOSPHATASE"},
             "Cell 12:100-110(1990)", "ONLY GTAC HERE."),
      Sample("S05", "ABC TRANSPORTERS OF THE CELL", {"SMITH J.", "MILLER B."},
             {"TRANSPORT", "KINASE"}, "J. Mol. Biol. 201:20-30(1988)", "GTTA AND ABC AND AXC."),
      Sample("S06", "AC GENES", {"BROWN C."}, {"T-CELL"}, "Cell 13:1-2(1991)",
             "AC AT THE START AND A-C LATER."),
      Sample("S07", "TWO SMITHS IN ONE PAPER ON KINASE", {"SMITH J.", "SMITHSON K."}, {"KINASE"},
             "Nature 301:7-8(1989)", "-BC IS A LITERAL DASH; GATC AGAIN."),
      Sample("S08", "NO ABSTRACT HERE", {"JONES A.", "BROWN C."}, {"T-CELL", "TRANSPORT"},
             "Cell 14:3-4(1992)", ""),
      Sample("S09", "lower case abstract only", {"BROWN C."}, {}, "Nature 302:9-10(1990)",
             "gatc in lower case only and g-tc too."),
      Sample("S10", "MIXED SEQUENCE GXTC AND ABC", {"WHITE D."}, {"KINASE"},
             "Cell 15:5-6(1993)", "SEQUENCE G-TC WITH A DASH AND GATX."),
      Sample("S11", "THREE LETTERS GAT", {"WHITE D.", "SMITH J."}, {"TRANSPORT"},
             "Cell 16:7-8(1994)", "GAT GCT GAA"),
  };
}

// The sample bank, built once per kind (with or without reverse files).
inline const FixtureBank& SampleBank(bool reverse_files) {
  static std::map<bool, std::unique_ptr<FixtureBank>> banks;
  std::unique_ptr<FixtureBank>& bank = banks[reverse_files];
  if (!bank) {
    BuildOptions options;
    options.reverse_files = reverse_files;
    bank = std::make_unique<FixtureBank>(SampleReferences(), options);
  }
  return *bank;
}

// The values of one field of a reference.
inline std::vector<std::string> ValuesOf(const SourceReference& ref, FieldKind kind) {
  switch (kind) {
    case kAbstracts: return {ref.abstract};
    case kIndexNames: return {ref.id};
    case kTitles: return {ref.title};
    case kJournalReferences: return {ref.journal};
    case kAuthors: return ref.authors;
    case kKeywords: return ref.keywords;
    default: return {};
  }
}

// The references having a value of the field that satisfies holds.
template <typename Predicate>
ReferenceSet ReferencesWhere(const std::vector<SourceReference>& refs, FieldKind kind,
                             Predicate holds) {
  ReferenceSet found;
  for (std::size_t i = 0; i < refs.size(); ++i) {
    for (const std::string& value : ValuesOf(refs[i], kind)) {
      if (!value.empty() && holds(value)) found.insert(static_cast<std::int32_t>(i + 2));
    }
  }
  return found;
}

inline std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// Letters a to z equal their upper-case forms; every other byte compares exactly.
inline bool Same(char a, char b) {
  const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  return fold(a) == fold(b);
}

// Plain substring.
inline bool PlainHolds(std::string_view text, std::string_view context) {
  for (std::size_t p = 0; p + context.size() <= text.size(); ++p) {
    bool all = true;
    for (std::size_t i = 0; all && i < context.size(); ++i) all = Same(context[i], text[p + i]);
    if (all) return true;
  }
  return false;
}

// Context with "-" (after its first character) standing for any one character.
inline bool WildcardHolds(std::string_view text, std::string_view context) {
  if (context.empty()) return false;
  for (std::size_t p = 0; p + context.size() <= text.size(); ++p) {
    bool all = Same(text[p], context[0]);
    for (std::size_t i = 1; all && i < context.size(); ++i) {
      all = context[i] == '-' || Same(context[i], text[p + i]);
    }
    if (all) return true;
  }
  return false;
}

// The approximate match: the first character equal, no two differing characters at consecutive
// non-"-" places of the context after the first, and at least 70 per cent of the places equal
// (rounded down, in tenths); letters equal in either case.
inline bool ApproximatelyHolds(std::string_view text, std::string_view context) {
  const std::size_t length = context.size();
  if (length == 0) return false;
  for (std::size_t p = 0; p + length <= text.size(); ++p) {
    if (!Same(text[p], context[0])) continue;
    bool previous_differed = false, rejected = false;
    std::size_t equal = 1;
    for (std::size_t i = 1; i < length && !rejected; ++i) {
      if (Same(context[i], text[p + i])) ++equal;
      if (context[i] == '-') continue;
      const bool differs = !Same(context[i], text[p + i]);
      rejected = differs && previous_differed;
      previous_differed = differs;
    }
    if (!rejected && equal * 10 / length >= 7) return true;
  }
  return false;
}

}  // namespace velmorandet::testing
