// I/O_BLOCK and reference-number files (*.nom): the buffer's numbers, optionally followed by the
// references' index names, so that a file can be read into a rebuilt bank.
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

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "buffer/session.h"

namespace velmorandet {

inline constexpr const char* kMissingIndexName = "-";

void IoBlock(Session& session);  // I/O_BLOCK
void WriteNumberFile(Session& session);
void ReadNumberFile(Session& session);

// The count and the numbers part, as written.
std::string FormatNumberPart(std::span<const std::int32_t> numbers);
// The index count and the index part, as written.
std::string FormatIndexPart(const std::vector<std::string>& names);

enum class NumberFileStatus { kRead, kStructureError, kReadError };

struct NumberFileContents {
  NumberFileStatus status = NumberFileStatus::kStructureError;
  std::vector<std::int32_t> numbers;
  bool index_part = false;         // a second count equal to the first and as many names
  std::vector<std::string> names;  // the names, when index_part
};

// Reads a number file from its current position to its end.
NumberFileContents ReadNumberFileContents(std::FILE* file);

}  // namespace velmorandet
