// The journal reference composed from its parts and split back into the same parts.
#include "formats/journal_reference.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace velmorandet {
namespace {

TEST(JournalReferenceTest, ComposedAndSplitBack) {
  struct Case {
    JournalParts parts;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{"FEBS Lett.", "246", "39-43", "1989"}, "FEBS Lett. 246:39-43(1989)"},
      {{"Cell", "7", "", "1999"}, "Cell 7(1999)"},
      {{"Cell", "", "100-110", ""}, "Cell 100-110"},
      {{"Nature", "406", "959", "2000"}, "Nature 406:959(2000)"},
      {{"", "", "", "2001"}, "(2001)"},
      {{"Radiology", "", "", ""}, "Radiology"},
      {{"Radiology", "", "", "2018"}, "Radiology (2018)"},
      {{"Circulation", "120", "E174; discussion E174", "2009"},
       "Circulation 120:E174; discussion E174(2009)"},
      {{"J. Biol.", "5", "403-10", "1990"}, "J. Biol. 5:403-10(1990)"},
      {{"J. Theor. Biol.", "166(12)", "911-915", "1995"}, "J. Theor. Biol. 166(12):911-915(1995)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ComposeJournalReference(c.parts), c.text);
    const JournalParts split = SplitJournalReference(c.text);
    EXPECT_EQ(split.journal, c.parts.journal) << c.text;
    EXPECT_EQ(split.volume, c.parts.volume) << c.text;
    EXPECT_EQ(split.pages, c.parts.pages) << c.text;
    EXPECT_EQ(split.year, c.parts.year) << c.text;
  }
}

TEST(JournalReferenceTest, TextsThatDoNotSplitAreTheJournalWhole) {
  for (const std::string text :
       {"Infect. Immun. 77 (4), 1532-1542 (2009)", "Acta: Gene (1990)", "J  5:1(1990)", "x :1"}) {
    const JournalParts split = SplitJournalReference(text);
    EXPECT_EQ(split.journal, text);
    EXPECT_EQ(ComposeJournalReference(split), text);
  }
}

TEST(JournalReferenceTest, PageRanges) {
  EXPECT_EQ(PageRange("403", "410"), "403-410");
  EXPECT_EQ(PageRange("959", "959"), "959");
  EXPECT_EQ(PageRange("e12", ""), "e12");
  EXPECT_EQ(PageRange("", "12"), "12");
}

}  // namespace
}  // namespace velmorandet
