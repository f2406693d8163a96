// The formats on real files: PubMed/MEDLINE text, PubMed XML, RIS and BibTeX exports beside the
// project (../shared/data/). Skipped when that folder is absent.
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "formats/import_rig.h"
#include "formats/line_format_reader.h"
#include "gtest/gtest.h"
#include "support/fixture_bank.h"

namespace velmorandet {
namespace {

using testing::Imported;
using testing::ImportInputs;

class RealDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = testing::SharedDataDir();
    if (data_.empty()) GTEST_SKIP() << "../shared/data/ is absent";
  }
  std::pair<std::string, std::string> Input(const std::string& name) const {
    const std::string text = testing::ReadWholeFile(data_ + name);
    EXPECT_FALSE(text.empty()) << name;
    return {name, text};
  }
  Imported Import(const std::vector<std::string>& names) const {
    std::vector<std::pair<std::string, std::string>> inputs;
    for (const std::string& name : names) inputs.push_back(Input(name));
    return ImportInputs(inputs);
  }
  const SourceReference* FindTitle(const std::vector<SourceReference>& refs,
                                   const std::string& title) const {
    for (const SourceReference& ref : refs) {
      if (ref.title == title) return &ref;
    }
    return nullptr;
  }

  std::string data_;
};

TEST_F(RealDataTest, EachFileReadsItsRecords) {
  const std::map<std::string, int> counts = {
      {"pubmed-stroke-half.nbib", 38},
      {"formats/pubmed-result2.medline", 4},
      {"formats/pubmed-bladder.xml", 6},
      {"formats/pubmed-bladder.bib", 6},
      {"formats/pubmed-bladder.ris", 6},
      {"formats/biopython_pubmed1.xml", 2},
      {"formats/biopython_pubmed2.xml", 2},
      {"formats/jabref_NbibImporterTest.nbib", 1},
      {"formats/jabref_MedlineImporterTestNbib.xml", 2},  // an article and a book article
  };
  for (const auto& [name, count] : counts) {
    const Imported imported = Import({name});
    ASSERT_TRUE(imported.ok) << name << ": " << imported.report.error;
    EXPECT_EQ(imported.report.read, count) << name;
    EXPECT_EQ(static_cast<int>(imported.refs.size()), count) << name;
    EXPECT_EQ(imported.report.without_title + imported.report.without_authors, 0) << name;
    // Every text is storable: a bank is built from it.
    testing::FixtureBank bank(imported.refs);
  }
}

TEST_F(RealDataTest, KnownReferencesOfTheBladderFilesInEachFormat) {
  const std::string title =
      "Molecular footprints of muscle-invasive bladder cancer in smoking and nonsmoking patients.";
  const std::map<std::string, std::string> journals = {
      {"formats/pubmed-bladder.xml", "Urol Oncol 37:818-825(2019)"},
      {"formats/pubmed-bladder.ris", "Urologic oncology 37:818-825(2019)"},  // JO before T2
      {"formats/pubmed-bladder.bib", "Urologic oncology 37:818-825(2019)"},
  };
  for (const auto& [name, journal] : journals) {
    const Imported imported = Import({name});
    ASSERT_TRUE(imported.ok) << imported.report.error;
    const SourceReference* ref = FindTitle(imported.refs, title);
    ASSERT_NE(ref, nullptr) << name;
    EXPECT_EQ(ref->authors, (std::vector<std::string>{"Fantini D.", "Seiler R.", "Meeks J.J."}))
        << name;
    EXPECT_EQ(ref->journal, journal) << name;
    EXPECT_EQ(ref->cc, "PMID 30446446; DOI 10.1016/j.urolonc.2018.09.017") << name;
    EXPECT_EQ(ref->keywords.front(), "APOBEC Deaminases") << name;
    EXPECT_TRUE(ref->abstract.starts_with("Bladder cancer is the fifth most common cancer in the "
                                          "United States") ||
                ref->abstract.starts_with("BACKGROUND: Bladder cancer is the fifth"))
        << name << ": " << ref->abstract.substr(0, 80);
  }
  // The XML's structured abstract keeps its four labelled sections.
  const Imported xml = Import({"formats/pubmed-bladder.xml"});
  const std::string& abstract = FindTitle(xml.refs, title)->abstract;
  for (const char* label : {"BACKGROUND: ", " METHODS: ", " RESULTS: ", " CONCLUSION: "}) {
    EXPECT_NE(abstract.find(label), std::string::npos) << label << abstract;
  }
  // The three files hold the same six papers.
  const Imported all = Import(
      {"formats/pubmed-bladder.xml", "formats/pubmed-bladder.ris", "formats/pubmed-bladder.bib"});
  ASSERT_TRUE(all.ok) << all.report.error;
  EXPECT_EQ(all.refs.size(), 6u);
  EXPECT_EQ(all.report.merged, 12);
}

TEST_F(RealDataTest, StrokeExportAgreesWithItsLineFormatConversion) {
  const Imported imported = Import({"pubmed-stroke-half.nbib"});
  ASSERT_TRUE(imported.ok) << imported.report.error;
  std::istringstream lines(Input("pubmed-stroke-half.txt").second);
  std::vector<SourceReference> converted;
  ParseReport report;
  ASSERT_TRUE(ParseReferences(lines, "pubmed-stroke-half.txt", &converted, &report))
      << report.error;
  ASSERT_EQ(converted.size(), imported.refs.size());
  for (std::size_t i = 0; i < converted.size(); ++i) {
    EXPECT_EQ(imported.refs[i].title, converted[i].title) << i;
    // The surname; the conversion took the initials from the short author lines.
    const std::string& author = converted[i].authors.front();
    EXPECT_TRUE(imported.refs[i].authors.front().starts_with(author.substr(0, author.rfind(' '))))
        << imported.refs[i].authors.front() << " / " << author;
    EXPECT_TRUE(imported.refs[i].cc.starts_with("PMID ")) << i;
  }
  const SourceReference& first = imported.refs.front();
  EXPECT_EQ(first.journal, "Stroke 50:697-704(2019)");
  EXPECT_EQ(first.cc, "PMID 30776994; DOI 10.1161/STROKEAHA.118.021126");
  EXPECT_EQ(first.id, "ZAIDA19");
  EXPECT_EQ(first.authors.size(), 65u);  // 64 persons and the CN collective name
  EXPECT_EQ(first.authors.back(), "STRATIS Investigators");
}

// Real references, their names and journal references as other programs wrote them, come back
// from every export format as the bank held them.
TEST_F(RealDataTest, EveryFileComesBackFromEveryExportFormat) {
  const std::vector<std::pair<ReferenceFormat, std::string>> formats = {
      {ReferenceFormat::kBibtex, "again.bib"},
      {ReferenceFormat::kRis, "again.ris"},
      {ReferenceFormat::kMedline, "again.nbib"},
      {ReferenceFormat::kLines, "again.txt"}};
  for (const char* name : {"seqdb-citations.txt", "pubmed-stroke-half.nbib",
                           "formats/pubmed-bladder.xml", "formats/pubmed-bladder.ris",
                           "formats/pubmed-bladder.bib", "formats/pubmed-result2.medline"}) {
    const Imported imported = Import({name});
    ASSERT_TRUE(imported.ok) << name << ": " << imported.report.error;
    const std::vector<ReferenceTexts> texts = testing::BankTexts(imported.refs);
    for (const auto& [format, file_name] : formats) {
      const Imported again = testing::ImportText(file_name, testing::WrittenText(texts, format));
      ASSERT_TRUE(again.ok) << name << " as " << file_name << ": " << again.report.error;
      ASSERT_EQ(again.refs.size(), imported.refs.size()) << name << " as " << file_name;
      for (std::size_t i = 0; i < again.refs.size(); ++i) {
        EXPECT_EQ(testing::Describe(again.refs[i]), testing::Describe(imported.refs[i]))
            << name << " as " << file_name;
      }
    }
  }
}

TEST_F(RealDataTest, DeliberatelyBrokenFilesAreRefused) {
  const Imported ris = Import({"formats/jabref_RisImporterTest1.ris"});
  EXPECT_FALSE(ris.ok);
  EXPECT_EQ(ris.report.error,
            "formats/jabref_RisImporterTest1.ris:1: text outside a record (a RIS record starts "
            "with a TY line)");
  const Imported medline = Import({"formats/jabref_MedlinePlainImporterTestMultiAbstract.txt"});
  EXPECT_FALSE(medline.ok);
}

}  // namespace
}  // namespace velmorandet
