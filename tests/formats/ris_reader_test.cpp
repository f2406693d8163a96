// RIS: "Surname, Given, Suffix" names (a single initial V is no suffix), keywords as written,
// pages from SP and EP, the DOI without its resolver, the PMID of a PubMed record, the key.
#include <string>
#include <vector>

#include "formats/import_rig.h"
#include "gtest/gtest.h"

namespace velmorandet {
namespace {

using testing::ImportFixture;
using testing::ImportText;
using testing::SkippingBad;

TEST(RisReaderTest, NamesKeywordsPagesAndIdentifiers) {
  const auto imported = ImportFixture("ris/authors-pages.ris");
  ASSERT_TRUE(imported.ok) << imported.report.error;
  ASSERT_EQ(imported.refs.size(), 2u);
  const SourceReference& ref = imported.refs[0];
  EXPECT_EQ(ref.id, "HALL2001");
  EXPECT_EQ(ref.authors, (std::vector<std::string>{"Hall V.L.", "Green V.M.", "Smith Jr. J.",
                                                   "Lee K.-J.", "Lee K.-J.", "WHO Study Group"}));
  EXPECT_EQ(ref.keywords, (std::vector<std::string>{"DNA", "dna", "p53/MDM2 interaction"}));
  EXPECT_EQ(ref.journal, "J. Mol. Biol. 215:403-410(2001)");
  EXPECT_EQ(ref.abstract, "An abstract of the paper.");
  EXPECT_EQ(ref.cc, "PMID 12345678; DOI 10.1000/XYZ; Seen in the journal club.");
  // The end of the file ends a record that has no ER line.
  EXPECT_EQ(imported.refs[1].title, "Without end");
}

// A chapter is cited in its book (BT, or T2 as newer files write it), as a paper in its journal.
TEST(RisReaderTest, AChapterIsCitedInItsBook) {
  for (const char* tag : {"BT", "T2"}) {
    const auto imported =
        ImportText("a.ris", "TY  - CHAP\nAU  - Doe, J.\nTI  - A chapter\n" + std::string(tag) +
                                "  - The Book\nSP  - 5\nEP  - 9\nPY  - 1999///\nER  - \n");
    ASSERT_TRUE(imported.ok) << imported.report.error;
    EXPECT_EQ(imported.refs.at(0).journal, "The Book 5-9(1999)") << tag;
  }
}

TEST(RisReaderTest, TextOutsideARecordAndLineFaults) {
  struct Case {
    std::string name, text, error;
  };
  const std::vector<Case> cases = {
      {"a.ris", "TI  - no TY first\nER  - \n",
       "a.ris:1: text outside a record (a RIS record starts with a TY line)"},
      {"ris/nul-byte.ris", testing::FixtureText("ris/nul-byte.ris"),
       "ris/nul-byte.ris:2: NUL byte"},
      {"ris/empty.ris", "", "no references in ris/empty.ris"},
      {"c.ris", "TY  - JOUR\nPY  - 2000\nER  - \n", "c.ris:1: neither a title nor authors"},
  };
  for (const Case& c : cases) {
    const auto imported = ImportText(c.name, c.text);
    EXPECT_FALSE(imported.ok) << c.text;
    EXPECT_EQ(imported.report.error, c.error);
  }
  const auto skipped = ImportFixture("ris/nul-byte.ris", SkippingBad());
  ASSERT_TRUE(skipped.ok) << skipped.report.error;
  ASSERT_EQ(skipped.refs.size(), 1u);
  EXPECT_EQ(skipped.refs[0].title, "Sound");
}

}  // namespace
}  // namespace velmorandet
