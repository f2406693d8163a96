// The selection by a group of contexts, combined with AND: a title context (typed, "-" standing
// for any one character after the first), an author and a keyword (each a dictionary object).
// A first list of candidates comes from one context (the author, else the keyword, else the
// title); the candidates that lack each further context (in the order author, keyword, title)
// are removed, keeping the first list's order.
//
// During narrowing a kept candidate is marked by storing it negated; CompactMarked then keeps
// the marked entries in order with their sign restored and drops the others.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bank/bank.h"

namespace velmorandet {

inline constexpr int kGroupListSlots = 16000;
inline constexpr int kGroupListCapacity = 15998;

struct GroupQuery {
  std::optional<std::string> title;  // the upper-cased title context
  std::optional<ObjectNumber> author;
  std::optional<ObjectNumber> keyword;
  bool Empty() const { return !title && !author && !keyword; }
};

// The three steps of a group selection. The engine's own steps show nothing; a screen derives
// from it to show each step in its windows.
class GroupSteps {
 public:
  explicit GroupSteps(const Bank& bank) : bank_(bank) {}
  virtual ~GroupSteps() = default;

  // The references of an author or keyword object, written to dest.
  virtual int ReferencesOfObject(ObjectNumber object, FieldKind kind,
                                 std::span<ReferenceNumber> dest, int capacity);
  // The references whose title holds the context, written to dest.
  virtual int TitleContextSelection(std::string_view context, std::span<ReferenceNumber> dest,
                                    int capacity);
  // Marks (negates) the candidates whose title holds the context.
  virtual void TitleContextCheck(std::string_view context, std::span<ReferenceNumber> candidates);

 protected:
  const Bank& bank_;
};

// The references that hold every context of the query (none for an empty query), in the order
// of the first list; at most list_capacity + 1 of them.
std::vector<ReferenceNumber> SelectByGroup(const GroupQuery& query, GroupSteps& steps,
                                           int list_capacity = kGroupListCapacity);

// Keeps the marked (negative) entries in order with their sign restored; returns their count.
int CompactMarked(std::span<ReferenceNumber> list, int count);
// Marks, for each listed reference, the first unmarked candidate equal to it.
void MarkListed(std::span<ReferenceNumber> candidates, int count,
                std::span<const ReferenceNumber> listed);

}  // namespace velmorandet
