// The output of velmorandet-query: the references found, in one of the formats of --format.
//
//   numbers  "N<TAB>INDEX" a line (LF), the index name as a reference-number file holds it;
//            with the abstract's alignment (--mismatches) also "<TAB>POSITION<TAB>TEXT<TAB>MARKS"
//   nom      the reference-number file with index names that the browser's I/O_BLOCK writes
//   json     one JSON object a line: number, index, authors, title, journal, keywords, abstract
//            and cc (null or [] when the reference has no value), and abstract_match with the
//            position (and with mismatches the aligned text and marks) for an abstract query
//   csv, tsv a header row "number, index, authors, title, journal, year, keywords", then a row a
//            reference (authors and keywords joined by "; ", "" for no value; bytes from 128 on
//            as code page 437 in UTF-8, control characters blanks). csv: RFC 4180, a cell
//            quoted when it holds a comma, a quote (doubled) or a line end, rows ended by CR LF;
//            tsv: no quoting, tabs and line ends of a value made blanks, rows ended by LF
//
// No byte of a bank acts on a terminal or breaks a line: in numbers, the aligned text has its
// control bytes (0 to 31, and DEL) replaced as the print file's layouts replace them (a blank for
// white space, '?' for the others: base/text_util.h), and an index name that holds one is the
// placeholder "-", as in nom; json escapes them as \u00XX (\n and \t as such); lines and paper
// are those of search/reference_text.h.
//
// References are read and written in blocks, so that the output of a whole bank needs no more
// memory than one block.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bank/bank.h"
#include "query/query_options.h"
#include "query/query_search.h"

namespace velmorandet {

// The most references a reference-number file can count (its count is a 16-bit number).
inline constexpr std::size_t kMostNomReferences = 32767;

struct OutputRequest {
  OutputFormat format = OutputFormat::kNumbers;
  bool alignments = false;  // the abstract was searched with mismatches
};

// Whether result can be written in the format; false with *error set (nothing written yet).
[[nodiscard]] bool OutputPossible(const QueryResult& result, const OutputRequest& request,
                                  std::string* error);

// Writes result to out. False with *error set when writing failed.
[[nodiscard]] bool WriteQueryOutput(const Bank& bank, const QueryResult& result,
                                    const OutputRequest& request, std::FILE* out,
                                    std::vector<std::string>* warnings, std::string* error);

// A JSON string literal of text: quotes, backslashes and control characters escaped, the bytes
// from 128 on as the characters of code page 437 they show on the browser's screen, in UTF-8.
std::string JsonString(std::string_view text);

}  // namespace velmorandet
