// The typed readers' TextPointer set: membership of every pointer it was given and of no other,
// for pointers of a real text file and for the wild ones of a damaged index.
#include "bank/field_tables.h"

#include <climits>

#include "gtest/gtest.h"

namespace velmorandet {
namespace {

TEST(TextPointerSetTest, HoldsExactlyThePointersInserted) {
  constexpr TextPointer kFar = TextPointerSet::kBitmapPointers;
  TextPointerSet set;
  EXPECT_TRUE(set.Empty());
  for (const TextPointer p : {0, -5, INT_MIN}) set.Insert(p);  // no pointers
  EXPECT_TRUE(set.Empty());
  for (const TextPointer p : {2, 64, kFar - 1, kFar, INT_MAX, kFar + 7, INT_MAX, 2}) set.Insert(p);
  EXPECT_FALSE(set.Empty());
  for (const TextPointer p : {2, 64, kFar - 1, kFar, kFar + 7, INT_MAX}) {
    EXPECT_TRUE(set.Holds(p)) << p;
  }
  for (const TextPointer p : {0, 1, 3, 63, 65, kFar - 2, kFar + 1, kFar + 8, INT_MAX - 1, -2, INT_MIN}) {
    EXPECT_FALSE(set.Holds(p)) << p;
  }
}

}  // namespace
}  // namespace velmorandet
