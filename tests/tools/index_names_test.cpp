#include "mkbank/index_names.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace velmorandet {
namespace {

SourceReference Reference(std::vector<std::string> authors, std::string journal) {
  SourceReference ref;
  ref.authors = std::move(authors);
  ref.journal = std::move(journal);
  return ref;
}

TEST(IndexNameBaseTest, FirstAuthorsSurnameAndTheYear) {
  struct Case {
    SourceReference ref;
    std::string base;
  };
  const std::vector<Case> cases = {
      {Reference({"Smith J.A.", "Jones B."}, "Gene 87:11-19(1990)"), "SMITH90"},
      {Reference({"Schwarzenegger A."}, "Cell 5:1(1976)"), "SCHWA76"},     // 5 letters at most
      {Reference({"von Berg H."}, "Cell 5:1(1976)"), "BERG76"},             // particle skipped
      {Reference({"O'Brien K."}, "Infect. Immun. 77 (4), 1532-1542 (2009)"), "OBRIE09"},
      {Reference({"Lee K."}, "Nature 1999 and 2003 (2001)"), "LEE01"},      // the last year
      {Reference({"Lee K."}, "Nature 345:12-15"), "LEE"},                   // no year
      {Reference({"Mizoguchi-Tanaka S."}, "no year"), "MIZOGUC"},           // 7 letters then
      {Reference({}, "Gene 1:2(1985)"), "REF85"},                            // no author
      {Reference({"123"}, ""), "REF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IndexNameBase(c.ref), c.base) << c.ref.journal;
  }
}

TEST(IndexNameAllocatorTest, SuffixesMakeNamesUniqueWithinNineCharacters) {
  IndexNameAllocator allocator;
  allocator.Reserve("SMITH90B");
  EXPECT_EQ(allocator.Allocate("SMITH90"), "SMITH90");
  EXPECT_EQ(allocator.Allocate("SMITH90"), "SMITH90A");
  EXPECT_EQ(allocator.Allocate("SMITH90"), "SMITH90C");  // B is reserved
  for (int i = 0; i < 23; ++i) allocator.Allocate("SMITH90");
  EXPECT_EQ(allocator.Allocate("SMITH90"), "SMITH90AA");
  EXPECT_EQ(allocator.Allocate("SMITH90"), "SMITH90AB");
  // A base of nine characters gives up its last ones to the suffix.
  EXPECT_EQ(allocator.Allocate("ABCDEFGHI"), "ABCDEFGHI");
  EXPECT_EQ(allocator.Allocate("ABCDEFGHI"), "ABCDEFGHA");
  EXPECT_TRUE(allocator.Taken("SMITH90AB"));
  EXPECT_FALSE(allocator.Taken("SMITH90AC"));
}

TEST(IndexNameAllocatorTest, ThousandsOfOneBaseStayUniqueAndShort) {
  IndexNameAllocator allocator;
  std::vector<std::string> names;
  for (int i = 0; i < 20000; ++i) names.push_back(allocator.Allocate("KIM90"));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
  for (const std::string& name : names) EXPECT_LE(name.size(), kIndexNameLength) << name;
}

TEST(IndexNamesOfTest, GivenIdsAreKeptAndNeverHandedOut) {
  std::vector<SourceReference> refs = {Reference({"Kay B."}, "Gene 1:1(1991)"),
                                       Reference({"Kay B."}, "Gene 1:1(1991)")};
  refs.push_back(refs[0]);
  refs[2].id = "KAY91";
  EXPECT_EQ(IndexNamesOf(refs), (std::vector<std::string>{"KAY91A", "KAY91B", "KAY91"}));
}

}  // namespace
}  // namespace velmorandet
