// The recognition of input formats and their names on command lines.
#include "formats/input_format.h"

#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace velmorandet {
namespace {

TEST(InputFormatTest, RecognisedByContentThenExtension) {
  struct Case {
    std::string name, head;
    std::optional<ReferenceFormat> expected;
  };
  const std::vector<Case> cases = {
      {"export.txt", "PMID- 12345\nTI  - x", ReferenceFormat::kMedline},
      {"x.nbib", "\r\nPMID- 1", ReferenceFormat::kMedline},
      {"pubmed_result.txt", "\nPMID- 1", ReferenceFormat::kMedline},
      {"a.medline", "", ReferenceFormat::kMedline},
      {"a.xml", "<?xml?>\n<!DOCTYPE x>\n<PubmedArticleSet>", ReferenceFormat::kPubmedXml},
      {"a.dat", "<MedlineCitationSet>", ReferenceFormat::kPubmedXml},
      {"a.xml", "<?xml?><rss>", std::nullopt},
      {"refs", "\xEF\xBB\xBF@Article{k,", ReferenceFormat::kBibtex},
      {"refs.bib", "% my library\n@article{k,", ReferenceFormat::kBibtex},
      {"lib.txt", "TY  - JOUR\n", ReferenceFormat::kRis},
      {"lib.RIS", "\n", ReferenceFormat::kRis},
      {"own", "ID   SMITH90\n", ReferenceFormat::kLines},
      {"-", "RA   Smith J.;\n", ReferenceFormat::kLines},
      {"own.txt", "\n", ReferenceFormat::kLines},
      {"notes.doc", "hello", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DetectInputFormat(c.name, c.head), c.expected) << c.name << ": " << c.head;
  }
}

TEST(InputFormatTest, NamesOnTheCommandLine) {
  for (const ReferenceFormat format :
       {ReferenceFormat::kLines, ReferenceFormat::kBibtex, ReferenceFormat::kRis,
        ReferenceFormat::kMedline, ReferenceFormat::kPubmedXml}) {
    EXPECT_EQ(ParseReferenceFormat(ReferenceFormatName(format)), format);
  }
  EXPECT_EQ(ParseReferenceFormat("nbib"), ReferenceFormat::kMedline);
  EXPECT_EQ(ParseReferenceFormat("endnote"), std::nullopt);
}

}  // namespace
}  // namespace velmorandet
