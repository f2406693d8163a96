// MEDLINE (PubMed) text: names from FAU or AU, collective authors, pages as written, whole other
// terms, MeSH descriptors, the index name's own tag, and the faults of a line.
#include <string>
#include <vector>

#include "formats/import_rig.h"
#include "gtest/gtest.h"

namespace velmorandet {
namespace {

using testing::ImportFixture;
using testing::ImportText;
using testing::SkippingBad;

TEST(MedlineReaderTest, AuthorsWithoutFullNamesCollectiveAuthorsPagesAndTerms) {
  const auto imported = ImportFixture("medline/authors-pages-keywords.nbib");
  ASSERT_TRUE(imported.ok) << imported.report.error;
  ASSERT_EQ(imported.refs.size(), 2u);
  const SourceReference& ref = imported.refs[0];
  // AU lines alone keep their authors; CN is an author; a single V is an initial.
  EXPECT_EQ(ref.authors, (std::vector<std::string>{"CLOTS Trial Collaboration", "Smith J.A.",
                                                   "Green V.M.", "Smith V.", "Hall Jr. V.L."}));
  EXPECT_EQ(ref.title, "Mechanical thrombectomy in acute stroke: a report of the CLOTS trial.");
  EXPECT_EQ(ref.journal, "Circulation 120:E174; discussion E174(2009)");
  // OT whole, MeSH descriptors without qualifiers, each descriptor once.
  EXPECT_EQ(ref.keywords,
            (std::vector<std::string>{"p53/MDM2 interaction", "Thrombectomy", "Stroke"}));
  EXPECT_EQ(ref.abstract, "BACKGROUND: Clots were removed. METHODS: A registry was kept.");
  EXPECT_EQ(ref.cc, "PMID 19858416; DOI 10.1161/CIRCULATIONAHA.109.000001");
  EXPECT_EQ(ref.id, "CLOTS09");
}

TEST(MedlineReaderTest, FullNamesHyphenatedInitialsSuffixesSameNamesAndTheOwnTags) {
  const auto imported = ImportFixture("medline/authors-pages-keywords.nbib");
  ASSERT_TRUE(imported.ok) << imported.report.error;
  const SourceReference& ref = imported.refs.at(1);
  EXPECT_EQ(ref.authors, (std::vector<std::string>{"van Es A.C.G.M.", "Lee K.-J.",
                                                   "Hellinger Jr. F.R.", "Smith J.", "Smith J."}));
  EXPECT_EQ(ref.id, "VANES19");  // OID "VELMORANDET: ..."
  EXPECT_EQ(ref.cc, "PMID 30776994; Seen in the journal club.");
  EXPECT_EQ(ref.journal, "Stroke 50:697-704(2019)");
}

TEST(MedlineReaderTest, ContinuationLinesAndCrLfLineEnds) {
  const auto imported =
      ImportText("x.nbib",
                 "PMID- 1\r\nTI  - A title that runs\r\n      on.\r\nAB  - One\r\n      two.\r\n"
                 "AU  - Kay B\r\n");
  ASSERT_TRUE(imported.ok) << imported.report.error;
  EXPECT_EQ(imported.refs.at(0).title, "A title that runs on.");
  EXPECT_EQ(imported.refs.at(0).abstract, "One two.");
}

TEST(MedlineReaderTest, FaultsOfALineAreReportedWithItsNumber) {
  struct Case {
    std::string fixture, error;
  };
  const std::vector<Case> cases = {
      {"medline/nul-byte.nbib", "medline/nul-byte.nbib:2: NUL byte"},
      {"medline/invalid-utf8.nbib",
       "medline/invalid-utf8.nbib:2: invalid UTF-8 (the file must be UTF-8 text; convert it, "
       "e.g. with iconv)"},
      {"medline/empty.nbib", "no references in medline/empty.nbib"},
  };
  for (const Case& c : cases) {
    const auto imported = ImportFixture(c.fixture);
    EXPECT_FALSE(imported.ok) << c.fixture;
    EXPECT_EQ(imported.report.error, c.error);
  }
  const auto lines =
      ImportText("x.nbib", "PMID- 1\nTI  - t\nnot a tag line\n\nPMID- 2\nTI  - u\nAU  - K B\n");
  EXPECT_EQ(lines.report.error,
            "x.nbib:3: not a MEDLINE line (\"TAG - value\" or a continuation expected)");
}

TEST(MedlineReaderTest, SkippingBadRecordsKeepsTheOthers) {
  const auto imported = ImportFixture("medline/nul-byte.nbib", SkippingBad());
  ASSERT_TRUE(imported.ok) << imported.report.error;
  ASSERT_EQ(imported.refs.size(), 1u);
  EXPECT_EQ(imported.refs[0].title, "A sound one.");
  EXPECT_EQ(imported.report.skipped, 1);
  EXPECT_EQ(imported.messages,
            std::vector<std::string>{"medline/nul-byte.nbib:2: NUL byte (record skipped)"});
}

}  // namespace
}  // namespace velmorandet
