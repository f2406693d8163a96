#include "query/expression_sets.h"

#include <algorithm>
#include <bit>
#include <cassert>

namespace velmorandet {

ReferenceBitmap::ReferenceBitmap(ReferenceNumber bound)
    : words_((static_cast<std::size_t>(std::max(bound, 0)) + 63) / 64) {}

ReferenceBitmap::ReferenceBitmap(ReferenceNumber bound, const std::vector<ReferenceNumber>& numbers)
    : ReferenceBitmap(bound) {
  for (const ReferenceNumber r : numbers) {
    const auto bit = static_cast<std::size_t>(r);
    words_[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }
}

void ReferenceBitmap::Apply(ExpressionOp op, const ReferenceBitmap& right) {
  for (std::size_t i = 0; i < words_.size(); ++i) {
    switch (op) {
      case ExpressionOp::kAnd:
        words_[i] &= right.words_[i];
        break;
      case ExpressionOp::kOr:
        words_[i] |= right.words_[i];
        break;
      case ExpressionOp::kNot:
        words_[i] &= ~right.words_[i];
        break;
      case ExpressionOp::kTerm:
        break;
    }
  }
}

std::vector<ReferenceNumber> ReferenceBitmap::Numbers() const {
  std::vector<ReferenceNumber> numbers;
  for (std::size_t i = 0; i < words_.size(); ++i) {
    for (std::uint64_t word = words_[i]; word != 0; word &= word - 1) {
      numbers.push_back(static_cast<ReferenceNumber>(i * 64 + std::countr_zero(word)));
    }
  }
  return numbers;
}

std::vector<ReferenceNumber> CombineTerms(
    const QueryExpression& expression,
    const std::vector<std::vector<ReferenceNumber>>& term_references, ReferenceNumber bound) {
  std::vector<ReferenceBitmap> stack;
  for (const ExpressionStep& step : expression.steps) {
    if (step.op == ExpressionOp::kTerm) {
      stack.emplace_back(bound, term_references[static_cast<std::size_t>(step.term)]);
      continue;
    }
    assert(stack.size() >= 2);
    ReferenceBitmap right = std::move(stack.back());
    stack.pop_back();
    stack.back().Apply(step.op, right);
  }
  return stack.empty() ? std::vector<ReferenceNumber>{} : stack.back().Numbers();
}

}  // namespace velmorandet
