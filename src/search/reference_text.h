// The texts of one reference as the bank gives them back, and the two text layouts made from
// them: the line layout ("ID", "RA", "RT", "RL", "KW", "AB" lines and "//") and the paper
// reference list (authors, the last two joined by " and ", the title without double quotes and
// the journal reference). Both are pure functions of the texts; lines end with CR LF and are
// wrapped by AppendWrappedField.
//
// The line layout writes, for each marked field present in the bank: the ID line always (an
// empty name when the reference has none, followed by "(Velmorandet bank N r)"), the other
// lines only when the reference has a value. The paper list writes what the reference has.
//
// No byte of a bank acts on a terminal or breaks a line of either layout: in the texts, a tab,
// line feed, vertical tab, form feed or carriage return is written as a blank and every other
// control byte (0 to 31, and DEL) as '?' (WithoutControlBytes, base/text_util.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bank/bank.h"

namespace velmorandet {

// The marks of the line layout: ID, RA, RT, RL, KW, AB.
using LineFieldMarks = std::array<bool, 6>;
inline constexpr LineFieldMarks kAllLineFields{true, true, true, true, true, true};

struct ReferenceTexts {
  std::int32_t number = 0;  // the ReferenceNumber
  // Which fields the bank holds (FieldPresent): a field the bank lacks is never written.
  bool has_index_field = false;
  bool has_authors_field = false;
  bool has_titles_field = false;
  bool has_journals_field = false;
  bool has_keywords_field = false;
  bool has_abstracts_field = false;
  std::optional<std::string> index_name;  // nullopt: the reference has none
  std::vector<std::string> authors;
  std::optional<std::string> title;
  std::optional<std::string> journal;
  std::vector<std::string> keywords;
  std::string abstract;  // "" when none
  std::optional<std::string> cc;
};

// Reads reference r's texts through the storage layer: the fields marked in fields, and the cc
// field with with_cc; the others stay empty and no bank file of theirs is opened. The values'
// TextPointers go through pointers (see FieldValueTexts).
ReferenceTexts ReadReferenceTexts(const Bank& bank, std::int32_t r, std::span<std::int32_t> pointers,
                                  const LineFieldMarks& fields = kAllLineFields,
                                  bool with_cc = true);
// The marks of the fields that the paper reference list shows (authors, title, journal).
inline constexpr LineFieldMarks kPaperFields{false, true, true, true, false, false};

// The line layout of the marked fields.
std::string FormatLineReference(const ReferenceTexts& texts,
                                const LineFieldMarks& marks = kAllLineFields);
// The paper reference list layout, ended by an empty line.
std::string FormatPaperReference(const ReferenceTexts& texts);

// Appends the lines of prefix and text to out, p being the prefix's length: a rest of at most
// 78 - p characters makes the last line; a longer rest is cut after the last blank, comma, full
// stop or hyphen at offsets 1 .. 78 - p, or, when there is none, written whole. The first line
// starts with the prefix, every further line with p blanks.
void AppendWrappedField(std::string& out, std::string_view prefix, std::string_view text);

}  // namespace velmorandet
