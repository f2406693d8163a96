#include "query/query_expression.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>

#include "base/ascii_fold.h"
#include "formats/transliterate.h"

namespace velmorandet {
namespace {

struct TagEntry {
  std::string_view name;
  TermField field;
};

constexpr std::array<TagEntry, 7> kTags{{
    {"ti", TermField::kTitle},
    {"au", TermField::kAuthor},
    {"jo", TermField::kJournal},
    {"kw", TermField::kKeyword},
    {"ab", TermField::kAbstract},
    {"nm", TermField::kIndexName},
    {"dp", TermField::kYear},
}};

constexpr const char* kTagList = "[ti] [au] [jo] [kw] [ab] [nm] [dp]";

// Groups nest no deeper than this (the parser's recursion stays small).
constexpr int kMostNestedParentheses = 100;

enum class TokenKind { kWord, kPhrase, kTag, kOpen, kClose, kAnd, kOr, kNot, kEnd };

struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::string text;  // a word, a phrase's text, a tag as written (with its brackets)
  TermField field = TermField::kAny;  // kTag
  int line = 1;
  int column = 1;
};

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool EndsWord(char c) {
  return IsBlank(c) || c == '(' || c == ')' || c == '"' || c == '[' || c == ']';
}
bool IsOperator(TokenKind kind) {
  return kind == TokenKind::kAnd || kind == TokenKind::kOr || kind == TokenKind::kNot;
}
bool StartsUnit(TokenKind kind) {
  return kind == TokenKind::kWord || kind == TokenKind::kPhrase || kind == TokenKind::kOpen;
}
// A byte that starts a character of UTF-8 text (or stands alone).
bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// White space made single blanks, none at either end.
std::string SingleBlanks(std::string_view text) {
  std::string out;
  bool blank = false;
  for (const char c : text) {
    if (IsBlank(c)) {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// Cuts an expression into tokens, keeping the line and column of each.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : text_(text) {}

  bool Run(std::vector<Token>* tokens, ExpressionError* error) {
    while (SkipBlanks(), at_ < text_.size()) {
      Token token;
      token.line = line_;
      token.column = column_;
      const char c = text_[at_];
      if (c == '(' || c == ')') {
        token.kind = c == '(' ? TokenKind::kOpen : TokenKind::kClose;
        Advance(1);
      } else if (c == ']') {
        return Fail(token, "']' without '['", error);
      } else if (c == '"') {
        if (!Phrase(token, error)) return false;
      } else if (c == '[') {
        if (!Tag(token, error)) return false;
      } else {
        Word(token);
      }
      tokens->push_back(std::move(token));
    }
    Token end;
    end.line = line_;
    end.column = column_;
    tokens->push_back(end);
    return true;
  }

 private:
  static bool Fail(const Token& at, std::string message, ExpressionError* error) {
    *error = {at.line, at.column, std::move(message)};
    return false;
  }

  void Advance(std::size_t bytes) {
    for (const std::size_t stop = at_ + bytes; at_ < stop; ++at_) {
      if (text_[at_] == '\n') {
        ++line_;
        column_ = 1;
      } else if (StartsCharacter(text_[at_])) {
        ++column_;
      }
    }
  }
  void SkipBlanks() {
    std::size_t end = at_;
    while (end < text_.size() && IsBlank(text_[end])) ++end;
    Advance(end - at_);
  }

  bool Phrase(Token& token, ExpressionError* error) {
    const std::size_t close = text_.find('"', at_ + 1);
    if (close == std::string_view::npos) return Fail(token, "'\"' without its closing '\"'", error);
    token.kind = TokenKind::kPhrase;
    token.text = SingleBlanks(text_.substr(at_ + 1, close - at_ - 1));
    if (token.text.empty()) return Fail(token, "empty phrase", error);
    Advance(close + 1 - at_);
    return true;
  }

  bool Tag(Token& token, ExpressionError* error) {
    const std::size_t close = text_.find_first_of("]\"()[\n", at_ + 1);
    if (close == std::string_view::npos || text_[close] != ']') {
      return Fail(token, "'[' without ']'", error);
    }
    token.kind = TokenKind::kTag;
    token.text = std::string(text_.substr(at_, close + 1 - at_));
    const std::string name = LowerAscii(SingleBlanks(text_.substr(at_ + 1, close - at_ - 1)));
    bool known = false;
    for (const TagEntry& tag : kTags) {
      if (name == tag.name) {
        token.field = tag.field;
        known = true;
      }
    }
    if (!known) {
      return Fail(token, "unknown field tag " + token.text + " (the tags are " + kTagList + ")",
                  error);
    }
    Advance(close + 1 - at_);
    return true;
  }

  void Word(Token& token) {
    std::size_t end = at_;
    while (end < text_.size() && !EndsWord(text_[end])) ++end;
    token.text = std::string(text_.substr(at_, end - at_));
    token.kind = token.text == "AND"   ? TokenKind::kAnd
                 : token.text == "OR"  ? TokenKind::kOr
                 : token.text == "NOT" ? TokenKind::kNot
                                       : TokenKind::kWord;
    Advance(end - at_);
  }

  std::string_view text_;
  std::size_t at_ = 0;
  int line_ = 1;
  int column_ = 1;
};

// Reads the tokens left to right into the postfix program: each operator is emitted after its
// right operand, so that the chain is combined strictly in the order written.
class Parser {
 public:
  Parser(const std::vector<Token>& tokens, QueryExpression* expression, ExpressionError* error)
      : tokens_(tokens), expression_(expression), error_(error) {}

  bool Run() { return Chain(nullptr); }

 private:
  const Token& Peek() const { return tokens_[at_]; }
  const Token& Take() { return tokens_[at_++]; }
  bool Fail(const Token& at, std::string message) {
    *error_ = {at.line, at.column, std::move(message)};
    return false;
  }
  void Emit(ExpressionOp op, int term = -1) { expression_->steps.push_back({op, term}); }

  // Units joined by operators, up to the end or, after the '(' open, up to its ')'.
  bool Chain(const Token* open) {
    if (!FirstUnit(open)) return false;
    for (;;) {
      const Token& token = Peek();
      if (token.kind == TokenKind::kEnd) return open == nullptr || Fail(*open, "'(' without ')'");
      if (token.kind == TokenKind::kClose) {
        if (open == nullptr) return Fail(token, "')' without '('");
        Take();
        return true;
      }
      if (token.kind == TokenKind::kTag) return MisplacedTag(token);
      ExpressionOp op = ExpressionOp::kAnd;
      if (IsOperator(token.kind)) {
        const Token& written = Take();
        op = OpOf(written.kind);
        const Token& next = Peek();
        if (next.kind == TokenKind::kTag)
          return Fail(next, next.text + " without a term before it");
        if (next.kind == TokenKind::kClose && open == nullptr) return Fail(next, "')' without '('");
        if (!StartsUnit(next.kind)) return Fail(written, written.text + " without a term after it");
      }
      if (!Unit()) return false;
      Emit(op);
    }
  }

  bool FirstUnit(const Token* open) {
    const Token& token = Peek();
    switch (token.kind) {
      case TokenKind::kEnd:
        return open != nullptr ? Fail(*open, "'(' without ')'")
                               : Fail(token, "the expression is empty");
      case TokenKind::kClose:
        return open != nullptr ? Fail(*open, "'()' holds no term") : Fail(token, "')' without '('");
      case TokenKind::kTag:
        return Fail(token, token.text + " without a term before it");
      case TokenKind::kAnd:
      case TokenKind::kOr:
      case TokenKind::kNot:
        return Fail(token, token.text + " without a term before it");
      default:
        return Unit();
    }
  }

  // A tag where no term can take it: after ')' or after another tag.
  bool MisplacedTag(const Token& tag) {
    if (tokens_[at_ - 1].kind == TokenKind::kTag) {
      return Fail(tag, tag.text + " after another field tag (one tag to a term)");
    }
    return Fail(tag, tag.text + " after ')': a field tag belongs to a term, not to parentheses");
  }

  bool Unit() {
    const Token& first = Take();
    if (first.kind == TokenKind::kOpen) {
      if (depth_ == kMostNestedParentheses) {
        return Fail(first, "more than " + std::to_string(kMostNestedParentheses) +
                               " parentheses open at once");
      }
      ++depth_;
      const bool parsed = Chain(&first);
      --depth_;
      return parsed;
    }
    if (first.kind == TokenKind::kPhrase) return Term(first, first.text, TakenTag());
    // A run of words: one phrase before a tag other than [dp], else one term a word.
    std::size_t end = at_;
    while (tokens_[end].kind == TokenKind::kWord) ++end;
    const Token& after = tokens_[end];
    if (after.kind == TokenKind::kTag && after.field != TermField::kYear) {
      std::string phrase = first.text;
      for (; at_ < end; ++at_) phrase += " " + tokens_[at_].text;
      return Term(first, phrase, TakenTag());
    }
    const bool tagged = end == at_ && after.kind == TokenKind::kTag;
    return Term(first, first.text, tagged ? TakenTag() : std::nullopt);
  }

  std::optional<TermField> TakenTag() {
    if (Peek().kind != TokenKind::kTag) return std::nullopt;
    return Take().field;
  }

  bool Term(const Token& at, const std::string& text, std::optional<TermField> field) {
    ExpressionTerm term{.field = field.value_or(TermField::kAny), .text = text};
    if (term.field != TermField::kYear) {
      // The bank holds its texts in ASCII, as the builder wrote them: "Müller" is "Muller" there.
      if (std::any_of(term.text.begin(), term.text.end(),
                      [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        TextCounts counts;
        term.text = SingleBlanks(Ascii().ToAscii(term.text, &counts));
      }
      // "transcript*" asks for every word that begins so; a term matches any part of a value
      // already, so what is left of the '*' is the term.
      const std::size_t kept = term.text.find_last_not_of('*');
      if (kept == std::string::npos) return Fail(at, "'*' without a word before it");
      term.text.erase(kept + 1);
      while (!term.text.empty() && IsBlank(term.text.back())) term.text.pop_back();
    }
    if (term.field == TermField::kYear && !ParseYearRange(text, &term.years)) {
      return Fail(at,
                  "[dp] needs a year or a range of years (1990, 1990:1995), not \"" + text + "\"");
    }
    Emit(ExpressionOp::kTerm, IndexOf(std::move(term)));
    return true;
  }

  // The term's place among the distinct terms, added when it is new.
  int IndexOf(ExpressionTerm term) {
    std::vector<ExpressionTerm>& terms = expression_->terms;
    const std::string folded = UpperAscii(term.text);
    for (std::size_t i = 0; i < terms.size(); ++i) {
      const bool same = terms[i].field == term.field &&
                        (term.field == TermField::kYear ? terms[i].years == term.years
                                                        : UpperAscii(terms[i].text) == folded);
      if (same) return static_cast<int>(i);
    }
    terms.push_back(std::move(term));
    return static_cast<int>(terms.size() - 1);
  }

  AsciiTransliterator& Ascii() {
    if (!ascii_) ascii_ = std::make_unique<AsciiTransliterator>();
    return *ascii_;
  }

  static ExpressionOp OpOf(TokenKind kind) {
    return kind == TokenKind::kOr    ? ExpressionOp::kOr
           : kind == TokenKind::kNot ? ExpressionOp::kNot
                                     : ExpressionOp::kAnd;
  }

  const std::vector<Token>& tokens_;
  std::size_t at_ = 0;
  int depth_ = 0;  // parentheses open
  std::unique_ptr<AsciiTransliterator> ascii_;  // made for the first term that needs it
  QueryExpression* expression_;
  ExpressionError* error_;
};

std::optional<int> FourDigits(std::string_view text) {
  if (text.size() != 4) return std::nullopt;
  int year = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    year = year * 10 + (c - '0');
  }
  return year;
}

}  // namespace

bool ParseQueryExpression(std::string_view text, QueryExpression* expression,
                          ExpressionError* error) {
  *expression = QueryExpression{};
  std::vector<Token> tokens;
  if (!Tokenizer(text).Run(&tokens, error)) return false;
  return Parser(tokens, expression, error).Run();
}

std::string DescribeExpressionError(std::string_view text, const ExpressionError& error) {
  std::string out =
      std::to_string(error.line) + ":" + std::to_string(error.column) + ": " + error.message;
  std::size_t start = 0;
  for (int line = 1; line < error.line && start <= text.size(); ++line) {
    const std::size_t newline = text.find('\n', start);
    start = newline == std::string_view::npos ? text.size() + 1 : newline + 1;
  }
  if (start > text.size()) return out;
  std::string_view line = text.substr(start);
  line = line.substr(0, line.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::string caret;
  int column = 1;
  for (std::size_t i = 0; i < line.size() && column < error.column; ++i) {
    if (!StartsCharacter(line[i])) continue;
    caret += line[i] == '\t' ? '\t' : ' ';
    ++column;
  }
  return out + "\n  " + std::string(line) + "\n  " + caret + "^";
}

bool ParseYearRange(std::string_view text, YearRange* range) {
  const std::size_t colon = text.find(':');
  const std::optional<int> first = FourDigits(text.substr(0, colon));
  const std::optional<int> last =
      colon == std::string_view::npos ? first : FourDigits(text.substr(colon + 1));
  if (!first || !last) return false;
  *range = {std::min(*first, *last), std::max(*first, *last)};
  return true;
}

}  // namespace velmorandet
