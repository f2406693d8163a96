// The search expressions of velmorandet-query, in the syntax researchers type into PubMed:
//
//   kinase[ti] AND (smith j[au] OR "jones a"[au]) NOT 1990:1995[dp]
//
// - A term is a word or a "quoted phrase" (white space inside made single blanks), with an
//   optional field tag after it: [ti] title, [au] author, [jo] journal reference, [kw] keyword,
//   [ab] abstract, [nm] index name, [dp] year (tags in any letter case, blanks allowed before
//   one). Without a tag a term searches every one of title, authors, journal, keywords,
//   abstract and index name. A '*' ending a word or phrase is PubMed's truncation and is
//   dropped: a term matches any part of a value already ("transcript*" is "transcript").
//   Characters beyond ASCII are spelled as the builder spells them in a bank ("müller" is
//   "muller", "α-helix" is "alpha-helix").
// - Words next to each other are separate terms joined by AND, except before a tag: the words
//   from the last operator, parenthesis or phrase up to a tag are one phrase of that field
//   ("smith j[au]" is the author context "smith j"). A [dp] tag takes only the word before it,
//   which must be a year (1990) or an inclusive range of years (1990:1995, either order).
// - AND, OR and NOT (upper case only; "a NOT b" is a and not b) are applied strictly left to
//   right, without precedence, as PubMed applies them; parentheses group. Two terms without an
//   operator between them are joined by AND at that place of the chain.
//
// A parsed expression is a postfix program over its distinct terms, so that each term is searched
// once however often it is written. Errors give the line and column (from 1, in characters) of
// the place that is wrong and what is wrong there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmorandet {

enum class TermField { kAny, kTitle, kAuthor, kJournal, kKeyword, kAbstract, kIndexName, kYear };

struct YearRange {
  int first = 0;
  int last = 0;  // inclusive, first <= last
  bool operator==(const YearRange&) const = default;
};

struct ExpressionTerm {
  TermField field = TermField::kAny;
  // The word or phrase as typed, in the ASCII form the builder gives texts, without a truncating
  // '*' (the searches fold its letters).
  std::string text;
  YearRange years;   // kYear
};

enum class ExpressionOp { kTerm, kAnd, kOr, kNot };

struct ExpressionStep {
  ExpressionOp op = ExpressionOp::kTerm;
  int term = -1;  // kTerm: the index in terms
};

struct QueryExpression {
  std::vector<ExpressionTerm> terms;  // distinct: no two with the same field and folded text
  // Postfix: kTerm pushes the term's references; an operator takes the two on top, the left
  // operand below the right one, and pushes their combination.
  std::vector<ExpressionStep> steps;
};

struct ExpressionError {
  int line = 1;
  int column = 1;
  std::string message;  // "')' without '('"
};

// Parses text. False with *error set when the expression is not well formed (an empty one
// included).
bool ParseQueryExpression(std::string_view text, QueryExpression* expression,
                          ExpressionError* error);

// "1:14: ')' without '('", then the expression's line and a caret under the column.
std::string DescribeExpressionError(std::string_view text, const ExpressionError& error);

// A year or an inclusive range of years "1990" or "1990:1995" (either order); false when text is
// neither.
bool ParseYearRange(std::string_view text, YearRange* range);

}  // namespace velmorandet
