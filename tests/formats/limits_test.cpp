// The limits of a record in every format: a paper of 5,000 authors and an abstract of 200 KB
// import, a record of 100,000 authors is refused with its place (and read in linear time, not
// quadratic: the test would not end otherwise), a field or record past its limit is malformed.
#include <string>
#include <vector>

#include "formats/import_rig.h"
#include "gtest/gtest.h"

namespace velmorandet {
namespace {

using testing::ImportText;

struct Record {
  std::string name;  // the file name, whose extension says the format
  std::string text;
};

// One record of the format with authors authors and an abstract of abstract_bytes.
Record RecordWith(const std::string& format, int authors, std::size_t abstract_bytes) {
  std::string abstract;
  while (abstract.size() < abstract_bytes) abstract += "Words of the abstract. ";
  abstract.resize(abstract_bytes);
  abstract.back() = '.';
  std::string text;
  if (format == "bibtex") {
    text = "@article{big, title = {A large collaboration}, abstract = {" + abstract +
           "}, author = {";
    for (int i = 0; i < authors; ++i) text += (i > 0 ? " and " : "") + std::string("{Roe}");
    return {"big.bib", text + "}}\n"};
  }
  if (format == "ris") {
    text = "TY  - JOUR\nTI  - A large collaboration\nAB  - " + abstract + "\n";
    for (int i = 0; i < authors; ++i) text += "AU  - Roe, R.\n";
    return {"big.ris", text + "ER  - \n"};
  }
  if (format == "medline") {
    text = "PMID- 1\nTI  - A large collaboration\nAB  - " + abstract + "\n";
    for (int i = 0; i < authors; ++i) text += "FAU - Roe, Richard\nAU  - Roe R\n";
    return {"big.nbib", text};
  }
  if (format == "pubmed-xml") {
    text = "<PubmedArticleSet><PubmedArticle><MedlineCitation><PMID>1</PMID><Article>"
           "<ArticleTitle>A large collaboration</ArticleTitle><Abstract><AbstractText>" +
           abstract + "</AbstractText></Abstract><AuthorList>";
    for (int i = 0; i < authors; ++i) text += "<Author><LastName>Roe</LastName></Author>";
    return {"big.xml", text + "</AuthorList></Article></MedlineCitation></PubmedArticle>\n"
                              "</PubmedArticleSet>\n"};
  }
  text = "RT   A large collaboration\nAB   " + abstract + "\nRA   ";
  for (int i = 0; i < authors; ++i) text += "Roe R., ";
  return {"big.txt", text + "\n//\n"};
}

class LimitsTest : public ::testing::TestWithParam<std::string> {};

TEST_P(LimitsTest, FiveThousandAuthorsAndALongAbstractImport) {
  const Record record = RecordWith(GetParam(), 5000, 200 * 1024);
  const auto imported = ImportText(record.name, record.text);
  ASSERT_TRUE(imported.ok) << imported.report.error;
  ASSERT_EQ(imported.refs.size(), 1u);
  EXPECT_EQ(imported.refs[0].authors.size(), 5000u);
  EXPECT_EQ(imported.refs[0].abstract.size(), 200u * 1024);
}

TEST_P(LimitsTest, AHundredThousandAuthorsAreRefusedAtTheRecord) {
  const Record record = RecordWith(GetParam(), 100000, 100);
  const auto imported = ImportText(record.name, record.text);
  EXPECT_FALSE(imported.ok);
  EXPECT_TRUE(imported.report.error.starts_with(record.name + ":1: ")) << imported.report.error;
  EXPECT_NE(imported.report.error.find("20000"), std::string::npos) << imported.report.error;
}

TEST_P(LimitsTest, AFieldOrARecordPastItsLimitIsMalformed) {
  ImportOptions options;
  options.limits.field_bytes = 1000;
  const Record record = RecordWith(GetParam(), 1, 5000);
  auto imported = ImportText(record.name, record.text, options);
  EXPECT_FALSE(imported.ok);
  EXPECT_NE(imported.report.error.find("longer than 1000 bytes"), std::string::npos)
      << imported.report.error;
  options = ImportOptions();
  options.limits.record_bytes = 3000;
  imported = ImportText(record.name, record.text, options);
  EXPECT_FALSE(imported.ok);
  EXPECT_NE(imported.report.error.find("longer than 3000 bytes"), std::string::npos)
      << imported.report.error;
}

INSTANTIATE_TEST_SUITE_P(Formats, LimitsTest,
                         ::testing::Values("lines", "bibtex", "ris", "medline", "pubmed-xml"));

}  // namespace
}  // namespace velmorandet
