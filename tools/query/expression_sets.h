// The sets of an expression: each term's references as a bitmap over the reference numbers,
// combined by the expression's postfix program. AND is the intersection, OR the union, NOT the
// references of the left operand that the right one lacks.
#pragma once

#include <cstdint>
#include <vector>

#include "bank/field_kind.h"
#include "query/query_expression.h"

namespace velmorandet {

// A set of reference numbers below a bound, one bit each.
class ReferenceBitmap {
 public:
  explicit ReferenceBitmap(ReferenceNumber bound);
  // numbers must lie in 0 .. bound - 1.
  ReferenceBitmap(ReferenceNumber bound, const std::vector<ReferenceNumber>& numbers);

  void Apply(ExpressionOp op, const ReferenceBitmap& right);
  // The numbers in the set, increasing.
  std::vector<ReferenceNumber> Numbers() const;

 private:
  std::vector<std::uint64_t> words_;
};

// The expression's references from its terms' references (term_references[i]: terms[i]'s,
// increasing, below bound).
std::vector<ReferenceNumber> CombineTerms(
    const QueryExpression& expression,
    const std::vector<std::vector<ReferenceNumber>>& term_references, ReferenceNumber bound);

}  // namespace velmorandet
