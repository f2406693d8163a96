// The contents of reference-number files (*.nom): the buffer's numbers, optionally followed by
// the references' index names, so that a file can be read into a rebuilt bank.
//
// Layout (lines end with CR LF): " n", the n numbers left-aligned in fields of 12, six to a line,
// a line break; then, with the index part, " n" again and the n index names, each padded with
// blanks to 12 characters, six to a line, and a line break. A reference whose index name cannot
// be read (no index field, an empty name, or one holding blanks or control characters) is
// written as kMissingIndexName. Index names are upper-case letters and digits of at most 9
// characters, so the token never names a reference; a file that holds it counts as having no
// index part and is read by numbers.
//
// The reader takes the file as tokens separated by any white space. It never allocates by a
// count read from the file: a count that is negative, beyond 16 bits or larger than the numbers
// that follow is a structure error.
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "search/scan_progress.h"

namespace velmorandet {

inline constexpr const char* kMissingIndexName = "-";

// The count and the numbers part, as written.
std::string FormatNumberPart(std::span<const ReferenceNumber> numbers);
// The index count and the index part, as written.
std::string FormatIndexPart(const std::vector<std::string>& names);

enum class NumberFileStatus { kRead, kStructureError, kReadError };

struct NumberFileContents {
  NumberFileStatus status = NumberFileStatus::kStructureError;
  std::vector<ReferenceNumber> numbers;
  bool index_part = false;         // a second count equal to the first and as many names
  std::vector<std::string> names;  // the names, when index_part
};

// Reads a number file from its current position to its end.
NumberFileContents ReadNumberFileContents(std::FILE* file);

// The index names of the references, in their order, each as the file holds it (a name that
// cannot stand as a token is kMissingIndexName).
std::vector<std::string> IndexNamesOf(const Bank& bank, std::span<const ReferenceNumber> references);

// The reference of each index name (0 where there is none), as FindReferenceByIndex gives it,
// in the names' order. Without the index names' reverse files the index reference table is read
// once for all the names (Start, then Continue and Done per reference); nullopt when that pass
// was cancelled.
std::optional<std::vector<ReferenceNumber>> ReferencesOfIndexNames(const Bank& bank,
                                                    const std::vector<std::string>& names,
                                                    ScanProgress& progress);

}  // namespace velmorandet
