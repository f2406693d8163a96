#include "query/query_expression.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace velmorandet {
namespace {

const char* TagOf(TermField field) {
  switch (field) {
    case TermField::kAny:
      return "";
    case TermField::kTitle:
      return "[ti]";
    case TermField::kAuthor:
      return "[au]";
    case TermField::kJournal:
      return "[jo]";
    case TermField::kKeyword:
      return "[kw]";
    case TermField::kAbstract:
      return "[ab]";
    case TermField::kIndexName:
      return "[nm]";
    case TermField::kYear:
      return "[dp]";
  }
  return "?";
}

// The postfix program written back in full parentheses: "((a OR b) AND c)".
std::string Rendered(const QueryExpression& expression) {
  std::vector<std::string> stack;
  for (const ExpressionStep& step : expression.steps) {
    if (step.op == ExpressionOp::kTerm) {
      const ExpressionTerm& term = expression.terms.at(static_cast<std::size_t>(step.term));
      stack.push_back(term.field == TermField::kYear ? std::to_string(term.years.first) + ":" +
                                                           std::to_string(term.years.last) + "[dp]"
                                                     : "<" + term.text + ">" + TagOf(term.field));
      continue;
    }
    if (stack.size() < 2) return "bad program";
    const std::string right = stack.back();
    stack.pop_back();
    const char* name = step.op == ExpressionOp::kAnd  ? " AND "
                       : step.op == ExpressionOp::kOr ? " OR "
                                                      : " NOT ";
    stack.back() = "(" + stack.back() + name + right + ")";
  }
  return stack.size() == 1 ? stack.front() : "bad program";
}

struct ParseCase {
  const char* text;
  const char* rendered;
};

TEST(QueryExpressionTest, ReadsTermsTagsAndOperatorsLeftToRight) {
  const ParseCase cases[] = {
      {"kinase", "<kinase>"},
      {"kinase[ti]", "<kinase>[ti]"},
      {"kinase [TI]", "<kinase>[ti]"},
      {"kinase[ Ti ]", "<kinase>[ti]"},
      {"\"z  dna\"[ti]", "<z dna>[ti]"},
      {"smith j[au]", "<smith j>[au]"},
      {"a b", "(<a> AND <b>)"},
      {"a b c[kw]", "<a b c>[kw]"},
      {"\"a b\" c[kw]", "(<a b> AND <c>[kw])"},
      {"a OR b AND c", "((<a> OR <b>) AND <c>)"},
      {"a AND b OR c", "((<a> AND <b>) OR <c>)"},
      {"a NOT b OR c", "((<a> NOT <b>) OR <c>)"},
      {"a OR (b AND c)", "(<a> OR (<b> AND <c>))"},
      {"a OR b c", "((<a> OR <b>) AND <c>)"},
      {"(a)(b)", "(<a> AND <b>)"},
      {"((a))", "<a>"},
      {"a and b", "((<a> AND <and>) AND <b>)"},
      {"1990[dp]", "1990:1990[dp]"},
      {"1995:1990[dp]", "1990:1995[dp]"},
      {"kinase 1990[dp]", "(<kinase> AND 1990:1990[dp])"},
      {"kinase[ti] AND (smith j[au] OR \"jones a\"[au]) NOT 1990:1995[dp]",
       "((<kinase>[ti] AND (<smith j>[au] OR <jones a>[au])) NOT 1990:1995[dp])"},
      {"x[ab]\n OR\ty[nm]", "(<x>[ab] OR <y>[nm])"},
      {"t-cell[jo] OR beta(1)", "((<t-cell>[jo] OR <beta>) AND <1>)"},
      {"transcript* OR \"dna rep*\"[kw] OR smith j*[au]",
       "((<transcript> OR <dna rep>[kw]) OR <smith j>[au])"},
      {"m\xC3\xBCller[au] OR \xCE\xB1-helix OR \"\xC3\x85ngstr\xC3\xB6m size*\"",
       "((<muller>[au] OR <alpha-helix>) OR <Angstrom size>)"},
  };
  for (const ParseCase& c : cases) {
    QueryExpression expression;
    ExpressionError error;
    ASSERT_TRUE(ParseQueryExpression(c.text, &expression, &error))
        << c.text << ": " << DescribeExpressionError(c.text, error);
    EXPECT_EQ(Rendered(expression), c.rendered) << c.text;
  }
}

TEST(QueryExpressionTest, ATermWrittenTwiceIsSearchedOnce) {
  QueryExpression expression;
  ExpressionError error;
  ASSERT_TRUE(ParseQueryExpression(
      "Kinase[ti] OR KINASE[ti] OR kinase OR 1990[dp] OR 1990:1990[dp] OR kinase*", &expression,
      &error));
  EXPECT_EQ(expression.terms.size(), 3u) << "kinase[ti], kinase, 1990[dp]";
  EXPECT_EQ(expression.steps.size(), 11u);
}

struct ErrorCase {
  const char* text;
  const char* described;  // the first line of DescribeExpressionError
};

TEST(QueryExpressionTest, ErrorsGiveTheLineTheColumnAndWhatIsWrong) {
  const ErrorCase cases[] = {
      {"kinase[ti] OR) x", "1:14: ')' without '('"},
      {"(kinase OR x", "1:1: '(' without ')'"},
      {"a OR ()", "1:6: '()' holds no term"},
      {"", "1:1: the expression is empty"},
      {"   ", "1:4: the expression is empty"},
      {"AND a", "1:1: AND without a term before it"},
      {"(OR a)", "1:2: OR without a term before it"},
      {"a NOT", "1:3: NOT without a term after it"},
      {"a AND OR b", "1:3: AND without a term after it"},
      {"a AND )", "1:7: ')' without '('"},
      {"(a AND )", "1:4: AND without a term after it"},
      {"a OR [ti]", "1:6: [ti] without a term before it"},
      {"[au] smith", "1:1: [au] without a term before it"},
      {"a[ti][au]", "1:6: [au] after another field tag (one tag to a term)"},
      {"(a OR b)[ti]", "1:9: [ti] after ')': a field tag belongs to a term, not to parentheses"},
      {"kinase[xy]",
       "1:7: unknown field tag [xy] (the tags are [ti] [au] [jo] [kw] [ab] [nm] [dp])"},
      {"kinase[ti", "1:7: '[' without ']'"},
      {"kinase]", "1:7: ']' without '['"},
      {"a OR \"\"[ti]", "1:6: empty phrase"},
      {"a OR \"  \"", "1:6: empty phrase"},
      {"\"z-dna", "1:1: '\"' without its closing '\"'"},
      {"abc[dp]", "1:1: [dp] needs a year or a range of years (1990, 1990:1995), not \"abc\""},
      {"90[dp]", "1:1: [dp] needs a year or a range of years (1990, 1990:1995), not \"90\""},
      {"1990:[dp]", "1:1: [dp] needs a year or a range of years (1990, 1990:1995), not \"1990:\""},
      {"a OR\n  b )", "2:5: ')' without '('"},
      {"\xC3\xA9t\xC3\xA9 )", "1:5: ')' without '('"},
      {"(a OR)", "1:4: OR without a term after it"},
      {"a OR *[ti]", "1:6: '*' without a word before it"},
      {"a \"**\"", "1:3: '*' without a word before it"},
      {"199*[dp]", "1:1: [dp] needs a year or a range of years (1990, 1990:1995), not \"199*\""},
  };
  for (const ErrorCase& c : cases) {
    QueryExpression expression;
    ExpressionError error;
    EXPECT_FALSE(ParseQueryExpression(c.text, &expression, &error)) << c.text;
    const std::string described = DescribeExpressionError(c.text, error);
    EXPECT_EQ(described.substr(0, described.find('\n')), c.described) << c.text;
  }
}

TEST(QueryExpressionTest, GroupsNestAHundredDeepAndNoDeeper) {
  QueryExpression expression;
  ExpressionError error;
  const auto nested = [](int depth) {
    return std::string(static_cast<std::size_t>(depth), '(') + "a" +
           std::string(static_cast<std::size_t>(depth), ')');
  };
  EXPECT_TRUE(ParseQueryExpression(nested(100), &expression, &error)) << error.message;
  ASSERT_FALSE(ParseQueryExpression(nested(100000), &expression, &error));
  EXPECT_EQ(error.column, 101);
  EXPECT_EQ(error.message, "more than 100 parentheses open at once");
}

TEST(QueryExpressionTest, TheErrorShowsItsLineWithACaretUnderTheColumn) {
  ExpressionError error;
  QueryExpression expression;
  const std::string text = "kinase[ti]\n\tOR smith)";
  ASSERT_FALSE(ParseQueryExpression(text, &expression, &error));
  EXPECT_EQ(DescribeExpressionError(text, error),
            "2:10: ')' without '('\n  \tOR smith)\n  \t        ^");
}

TEST(QueryExpressionTest, YearRanges) {
  YearRange range;
  ASSERT_TRUE(ParseYearRange("1990", &range));
  EXPECT_EQ(range, (YearRange{1990, 1990}));
  ASSERT_TRUE(ParseYearRange("2001:1999", &range));
  EXPECT_EQ(range, (YearRange{1999, 2001}));
  for (const char* bad :
       {"", "199", "19900", "1990-1995", "1990:", ":1990", "1990:1995:2000", "x990"}) {
    EXPECT_FALSE(ParseYearRange(bad, &range)) << bad;
  }
}

}  // namespace
}  // namespace velmorandet
