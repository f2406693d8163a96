// PubMed XML: text inside markup kept, keywords and collective names, labelled abstracts, and
// what is not well formed refused at its line, however the file is cut into pieces for the
// threads.
#include <string>
#include <vector>

#include "formats/import_rig.h"
#include "gtest/gtest.h"

namespace velmorandet {
namespace {

using testing::ImportFixture;
using testing::ImportText;

TEST(PubmedXmlReaderTest, MarkupKeywordsCollectiveNamesAndLabels) {
  const auto imported = ImportFixture("pubmed-xml/markup-and-keywords.xml");
  ASSERT_TRUE(imported.ok) << imported.report.error;
  ASSERT_EQ(imported.refs.size(), 1u);
  const SourceReference& ref = imported.refs[0];
  EXPECT_EQ(ref.title, "TERT promoter mutations, H2O2 and Ca2+ in x-rays.");
  EXPECT_EQ(ref.authors, (std::vector<std::string>{"Fantini D.", "Meeks Jr. J.J.", "Hall V.L.",
                                                   "Bladder Cancer Study Group"}));
  EXPECT_EQ(ref.abstract,
            "BACKGROUND: Bladder cancer & smoking. METHODS: We investigated genomes here.");
  EXPECT_EQ(ref.keywords, (std::vector<std::string>{"Smoking", "Bladder cancer"}));
  EXPECT_EQ(ref.journal, "Urol. Oncol. 37:818-825(2019)");
  // The cited works' identifiers are not the article's.
  EXPECT_EQ(ref.cc, "PMID 30446446; DOI 10.1016/j.urolonc.2018.09.017");
}

// A chapter is cited in its book, as a paper in its journal; a whole book is its own title.
TEST(PubmedXmlReaderTest, AChapterIsCitedInItsBook) {
  const auto imported = ImportFixture("pubmed-xml/book-chapter.xml");
  ASSERT_TRUE(imported.ok) << imported.report.error;
  ASSERT_EQ(imported.refs.size(), 2u);
  EXPECT_EQ(imported.refs[0].title, "Alpha-Thalassemia");
  EXPECT_EQ(imported.refs[0].journal, "GeneReviews (1993)");
  EXPECT_EQ(imported.refs[1].title, "Methods of the Whole Book");
  EXPECT_EQ(imported.refs[1].journal, "(2010)");
  EXPECT_EQ(imported.refs[1].authors, std::vector<std::string>{"Writer W."});
}

// n records, the one numbered broken (from 1) with a tag that does not match; one line each.
std::string Records(int n, int broken = 0) {
  std::string xml = "<?xml version=\"1.0\"?>\n<PubmedArticleSet>\n";
  for (int i = 1; i <= n; ++i) {
    xml += "<PubmedArticle><MedlineCitation><PMID>" + std::to_string(i) +
           "</PMID><Article><ArticleTitle>Title " + std::to_string(i) +
           "<!-- </PubmedArticle> --><![CDATA[ </PubmedArticleSet> ]]>" +
           (i == broken ? "</Title>" : "</ArticleTitle>") +
           "<AuthorList><Author><LastName>Kay</LastName><Initials>B</Initials></Author>"
           "</AuthorList></Article></MedlineCitation></PubmedArticle>\n";
  }
  return xml + "</PubmedArticleSet>\n";
}

TEST(PubmedXmlReaderTest, ManyRecordsReadInPiecesComeInTheirOrder) {
  for (const int threads : {1, 4}) {
    ImportOptions options;
    options.threads = threads;
    const auto imported = ImportText("many.xml", Records(1500), options);
    ASSERT_TRUE(imported.ok) << imported.report.error;
    ASSERT_EQ(imported.refs.size(), 1500u);
    for (int i = 0; i < 1500; ++i) {
      ASSERT_EQ(imported.refs[i].title, "Title " + std::to_string(i + 1) + " </PubmedArticleSet>");
    }
  }
}

TEST(PubmedXmlReaderTest, WhatIsNotWellFormedIsRefusedAtItsLine) {
  struct Case {
    std::string text, error;
  };
  std::string deep = "<PubmedArticleSet><PubmedArticle>";
  for (int i = 0; i < 100000; ++i) deep += "<i>";
  const std::vector<Case> cases = {
      {Records(900, 700),
       "x.xml:702: Opening and ending tag mismatch: ArticleTitle line 702 and Title"},
      {Records(3) + "<extra/>\n", "x.xml:7: Extra content at the end of the document"},
      {Records(3).substr(0, 300), "x.xml:3: expected '>'"},  // as xmllint says
      {"<?xml version=\"1.0\"?>\n<PubmedArticleSet><PubmedArticle></PubmedArticle>\n</B>\n",
       "x.xml:3: Opening and ending tag mismatch: PubmedArticleSet line 2 and B"},
      {deep, "x.xml:1: XML elements nested deeper than 64"},
      {testing::FixtureText("pubmed-xml/bad-byte.xml"),
       "x.xml:4: Input is not proper UTF-8, indicate encoding ! Bytes: 0xFF 0x20 0x62 0x79"},
      {testing::FixtureText("pubmed-xml/nul-byte.xml"),
       "x.xml:3: xmlParseCharRef: invalid xmlChar value 0"},
      {testing::FixtureText("pubmed-xml/entity-expansion.xml"),
       "x.xml:1: Detected an entity reference loop"},
      {"<?xml version=\"1.0\"?>\n<PubmedArticleSet/>\n", "no references in x.xml"},
  };
  for (const Case& c : cases) {
    const auto imported = ImportText("x.xml", c.text);
    EXPECT_FALSE(imported.ok) << c.text.substr(0, 80);
    EXPECT_EQ(imported.report.error, c.error) << c.text.substr(0, 80);
  }
}

TEST(PubmedXmlReaderTest, RecordsPastTheirLimitsAreMalformed) {
  ImportOptions options;
  options.limits.record_bytes = 2000;
  options.limits.authors = 3;
  options.skip_bad = true;
  std::string xml = Records(3);
  std::string authors;
  for (int i = 0; i < 4; ++i) authors += "<Author><LastName>Roe</LastName></Author>";
  const std::size_t second = xml.find("<PubmedArticle>", 50);
  xml.insert(xml.find("<AuthorList>", second) + 12, authors);
  const std::size_t third = xml.find("<PubmedArticle>", second + 10);
  xml.insert(xml.find("<ArticleTitle>", third) + 14, std::string(5000, 'x'));
  const auto imported = ImportText("x.xml", xml, options);
  ASSERT_TRUE(imported.ok) << imported.report.error;
  ASSERT_EQ(imported.refs.size(), 1u);
  EXPECT_EQ(imported.messages,
            (std::vector<std::string>{"x.xml:4: more than 3 authors (record skipped)",
                                      "x.xml:5: record longer than 2000 bytes (record skipped)"}));
}

}  // namespace
}  // namespace velmorandet
