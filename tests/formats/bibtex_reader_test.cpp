// BibTeX: the three name forms, accents and commands by one table, case braces, macros with
// their limit, the key, and entries whose braces do not balance.
#include <string>
#include <vector>

#include "formats/import_rig.h"
#include "gtest/gtest.h"

namespace velmorandet {
namespace {

using testing::ImportFixture;
using testing::ImportText;
using testing::SkippingBad;

TEST(BibtexReaderTest, AccentsCommandsNamesAndMacros) {
  const auto imported = ImportFixture("bibtex/accents-and-names.bib");
  ASSERT_TRUE(imported.ok) << imported.report.error;
  ASSERT_EQ(imported.refs.size(), 1u);
  const SourceReference& ref = imported.refs[0];
  EXPECT_EQ(ref.id, "MUELLER20");
  // Two authors of one name are both kept; V is an initial; "others" is left out.
  EXPECT_EQ(ref.authors,
            (std::vector<std::string>{"Muller H.-J.", "Hall V.L.", "Green V.M.", "Smith J.",
                                      "Smith J.", "Lee K.-J.", "de la Fontaine E.",
                                      "Hellinger Jr. F.R.", "WHO Study Group"}));
  EXPECT_EQ(ref.title,
            "The DNA of eleves, ca et sa: ss, o, a, l and 2 mM NaCl -- 100-200 alpha-helices");
  EXPECT_EQ(ref.journal, "J. Mol. Biol. (Suppl.) 12:100-110(2001)");
  EXPECT_EQ(ref.keywords, (std::vector<std::string>{"DNA", "dna", "Biomarkers, Tumor"}));
  EXPECT_EQ(ref.abstract, "We studied 5% of 10 ug, at 37degC.");
  EXPECT_EQ(ref.cc, "PMID 1234567; DOI 10.1000/abc_def; Seen in the journal club");
}

TEST(BibtexReaderTest, NameForms) {
  struct Case {
    std::string author, expected;
  };
  const std::vector<Case> cases = {
      {"John Q. Smith", "Smith J.Q."},
      {"Ludwig van Beethoven", "van Beethoven L."},
      {"van der Berg, Anna", "van der Berg A."},
      {"Smith, Jr., John", "Smith Jr. J."},
      {"John Smith Jr.", "Smith Jr. J."},
      {"Jean-Pierre Dupont", "Dupont J.-P."},
      {"{Food and Drug Administration}", "Food and Drug Administration"},
      {"Smith", "Smith"},
      // Written surname first, with initials after it: a single V is an initial.
      {"Smith V", "Smith V."},
      {"Green V M.", "Green V.M."},
      {"Hall V L.", "Hall V.L."},
      {"Lee K.-J.", "Lee K.-J."},
      {"Ford H. III", "Ford III H."},
      {"van der Berg A.", "van der Berg A."},
  };
  for (const Case& c : cases) {
    const auto imported =
        ImportText("a.bib", "@article{k, title = {T}, author = {" + c.author + "}}\n");
    ASSERT_TRUE(imported.ok) << imported.report.error;
    EXPECT_EQ(imported.refs.at(0).authors, std::vector<std::string>{c.expected}) << c.author;
  }
}

TEST(BibtexReaderTest, BadEntriesAreReportedWithTheirLine) {
  struct Case {
    std::string name, text, error;
  };
  const std::vector<Case> cases = {
      {"a.bib", "@article{k1, title={Open {brace}, author={X, Y}}\n@article{k2, title={B}}\n",
       "a.bib:1: unbalanced brace: the entry is still open at line 2"},
      {"a.bib", "@article{k1, title={A}}}\n",
       "a.bib:1: unbalanced brace: \"}\" with no \"{\" open"},
      {"a.bib", "@article{k1, title={A}\n", "a.bib:1: unbalanced brace: the entry is not closed"},
      {"b.bib", "@article{k1, title={A}, author={B, C}}\n@article{k2, year=2000}\n",
       "b.bib:2: neither a title nor authors"},
      {"c.bib", "@article{k1,\n  title {A}}\n", "c.bib:2: \"=\" after title expected"},
      {"d.bib", "no entries here\n", "no references in d.bib"},
      {"bibtex/nul-byte.bib", testing::FixtureText("bibtex/nul-byte.bib"),
       "bibtex/nul-byte.bib:1: NUL byte"},
      {"bibtex/string-doubling.bib", testing::FixtureText("bibtex/string-doubling.bib"),
       "bibtex/string-doubling.bib:18: a value longer than 1048576 bytes"},
  };
  for (const Case& c : cases) {
    const auto imported = ImportText(c.name, c.text);
    EXPECT_FALSE(imported.ok) << c.text.substr(0, 60);
    EXPECT_EQ(imported.report.error, c.error) << c.text.substr(0, 60);
  }
}

TEST(BibtexReaderTest, MacrosArePastTheLimitOfAllOfThem) {
  ImportOptions options;
  options.limits.string_bytes = 100;
  const auto imported = ImportText("m.bib",
                                   "@string{a = \"" + std::string(60, 'x') +
                                       "\"}\n@string{b = a}\n"
                                       "@article{k, title = a, author = {K, B}}\n",
                                   options);
  EXPECT_FALSE(imported.ok);
  EXPECT_EQ(imported.report.error, "m.bib:2: @string macros expand to more than 100 bytes");
}

TEST(BibtexReaderTest, WarningsAndSkippedEntriesComeInTheirOrder) {
  const auto imported =
      ImportText("w.bib",
                 "@article{k1, title = {One}, title = {Again}, author = {Kay, B.}}\n"
                 "@article{k2, title = {Two} author = {Roe, R.}}\n"
                 "@article{k3, title = undefined, author = {Lee, C.}}\n",
                 SkippingBad());
  ASSERT_TRUE(imported.ok) << imported.report.error;
  ASSERT_EQ(imported.refs.size(), 2u);
  EXPECT_EQ(imported.refs[0].title, "One");
  EXPECT_EQ(
      imported.messages,
      (std::vector<std::string>{"w.bib:1: warning: field title given twice; the first counts",
                                "w.bib:2: \",\" or the end of the entry expected (record skipped)",
                                "w.bib:3: warning: undefined @string undefined (taken as empty)"}));
}

}  // namespace
}  // namespace velmorandet
