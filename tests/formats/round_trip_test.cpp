// Export and re-import: a bank's references written in every format read back into the same
// fields; the line format written as the print file writes it, with the cc field beside.
#include <cstdio>
#include <string>
#include <vector>

#include "formats/import_rig.h"
#include "gtest/gtest.h"
#include "io/print_file.h"
#include "support/fixture_bank.h"
#include "support/test_session.h"

namespace velmorandet {
namespace {

using testing::BankTexts;
using testing::Describe;
using testing::ImportText;
using testing::WrittenText;

// References as an import makes them: every field, particles, suffixes, initials with hyphens,
// two authors of one name, keywords that differ in case alone, pages as they were written, a
// journal reference without pages and one that does not split, LaTeX's markup characters and
// dashes, braces, quotes, a structured abstract, a note beside the identifiers; names as the
// line format keeps them.
std::vector<SourceReference> ImportedStyleReferences() {
  return {
      testing::MakeReference(
          "HALL2009",
          {"Hall V.L.", "Green V.M.", "Lee K.-J.", "Lee K.-J.", "Given 2nd C.A.", "WHO Study Group",
           "Smith and Wesson Inc."},
          "A--B and C---D: {braces}, CamelCase DNA, \"quotes\", ``backquotes'' and 'one'",
          "Circulation 120:E174; discussion E174(2009)", {"DNA", "dna", "p53/MDM2, binding"},
          "Costs: $5, 10% & 3#; a_b ~ c^2 \\ d -- e {f} @ `g` ''h''",
          "PMID 19858416; DOI 10.1161/CIRC.109_000001; seen in the journal club"),
      testing::MakeReference("PAGES90", {"Kay B."}, "Pages as stored", "J. Biol. 5:403-10(1990)",
                             {}, "", ""),
      testing::MakeReference("VDBERG200", {"van der Berg A.B.", "Mueller-Kronast N.H."},
                             "The DNA of eleves: a study & more", "J. Mol. Biol. 12:100-110(2001)",
                             {"alpha", "Biomarkers, Tumor"},
                             "BACKGROUND: One sentence. METHODS: Two sentences.",
                             "PMID 1234567; DOI 10.1000/xyz"),
      testing::MakeReference("SMITH99", {"Smith Jr. J.Q."}, "A book-like thing", "Cell 7(1999)", {},
                             "", "DOI 10.2/b"),
      testing::MakeReference("KAY91", {"Kay B."}, "Odd journal",
                             "Infect. Immun. 77 (4), 1532-1542 (2009)", {"one"}, "", ""),
      // Authors as the line format holds them, written otherwise than the bank's own form.
      testing::MakeReference("SAIER97",
                             {"Saier M.H. Jr.", "Smith V", "Green V M.", "Yates J.R. III"},
                             "Names as written", "", {}, "", ""),
  };
}

struct RoundTripCase {
  ReferenceFormat format;
  const char* file_name;
};

// The cases are reported under "Formats/RoundTripTest". The plain test of the same name further
// down does not use this fixture.
class RoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTripTest, ExportedAndReadAgainKeepsEveryField) {
  const RoundTripCase c = GetParam();
  const std::vector<SourceReference> refs = ImportedStyleReferences();
  const std::string written = WrittenText(BankTexts(refs), c.format);
  const auto again = ImportText(c.file_name, written);
  ASSERT_TRUE(again.ok) << again.report.error << "\n" << written;
  ASSERT_EQ(again.refs.size(), refs.size()) << written;
  EXPECT_EQ(again.report.merged, 0);
  for (std::size_t i = 0; i < refs.size(); ++i) {
    SourceReference expected = refs[i];
    EXPECT_EQ(Describe(again.refs[i]), Describe(expected)) << written;
  }
  // A second pass changes nothing more.
  const std::string rewritten = WrittenText(BankTexts(again.refs), c.format);
  EXPECT_EQ(rewritten, WrittenText(BankTexts(again.refs), c.format));
  const auto third = ImportText(c.file_name, rewritten);
  ASSERT_TRUE(third.ok) << third.report.error;
  for (std::size_t i = 0; i < refs.size(); ++i) {
    EXPECT_EQ(Describe(third.refs[i]), Describe(again.refs[i]));
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTripTest,
                         ::testing::Values(RoundTripCase{ReferenceFormat::kBibtex, "x.bib"},
                                           RoundTripCase{ReferenceFormat::kRis, "x.ris"},
                                           RoundTripCase{ReferenceFormat::kMedline, "x.nbib"},
                                           RoundTripCase{ReferenceFormat::kLines, "x.txt"}));

// Every format has one line per value: a control byte or DEL a bank may hold never breaks it.
TEST(ReferenceWriterTest, NoControlByteOrDelIsWritten) {
  ReferenceTexts texts;
  texts.has_index_field = texts.has_titles_field = texts.has_authors_field = true;
  texts.has_journals_field = texts.has_keywords_field = texts.has_abstracts_field = true;
  texts.index_name = "K1";
  std::string controls;
  for (int c = 1; c < 32; ++c) controls.push_back(static_cast<char>(c));
  controls.push_back('\x7F');
  texts.title = "A" + controls + "B";
  texts.authors = {"Kay" + controls + " B."};
  texts.abstract = "x\ny\rz";
  texts.cc = "PMID 1\n2";
  for (const ReferenceFormat format : {ReferenceFormat::kBibtex, ReferenceFormat::kRis,
                                       ReferenceFormat::kMedline, ReferenceFormat::kLines}) {
    std::string out;
    AppendReference(format, texts, &out);
    for (const char c : out) {
      const auto byte = static_cast<unsigned char>(c);
      const bool line_end = c == '\n' || (c == '\r' && format == ReferenceFormat::kLines);
      EXPECT_TRUE(line_end || (byte >= 0x20 && byte != 0x7F)) << static_cast<int>(byte) << out;
    }
    // Tab to carriage return are blanks, the others and DEL '?'.
    const std::string title =
        "A" + std::string(8, '?') + std::string(5, ' ') + std::string(19, '?') + "B";
    EXPECT_NE(out.find(title), std::string::npos) << out;
  }
}

TEST(RoundTripTest, ImportedBibtexSurvivesTheBankAndBack) {
  const std::string bib =
      "@article{vdBerg2001,\n"
      "  author = {van der Berg, Anna and M{\\\"u}ller, Hans-J{\\\"o}rg and {WHO Study Group}},\n"
      "  title = {The {DNA} of \\'{e}l\\`eves: a study},\n"
      "  journal = {J. Mol. Biol.}, volume = 12, pages = {100--110}, year = 2001,\n"
      "  doi = {10.1000/xyz}, keywords = {alpha; beta gamma}, abstract = {Short.},\n"
      "}\n";
  const auto first = ImportText("a.bib", bib);
  ASSERT_TRUE(first.ok) << first.report.error;
  EXPECT_EQ(first.refs[0].authors,
            (std::vector<std::string>{"van der Berg A.", "Muller H.-J.", "WHO Study Group"}));
  const auto again =
      ImportText("b.bib", WrittenText(BankTexts(first.refs), ReferenceFormat::kBibtex));
  ASSERT_TRUE(again.ok) << again.report.error;
  ASSERT_EQ(again.refs.size(), 1u);
  EXPECT_EQ(Describe(again.refs[0]), Describe(first.refs[0]));
}

// The print file's line layout with every field marked, written by PrintReference.
std::string PrintFileText(const std::string& bank_dir, int count) {
  testing::TestSession prepared(bank_dir);
  BrowseSession& session = prepared.session;
  std::FILE* file = std::tmpfile();
  session.print.file.reset(file);
  for (int r = 2; r < 2 + count; ++r) EXPECT_EQ(PrintReference(session, r), 1);
  std::rewind(file);
  std::string text;
  for (int ch = std::fgetc(file); ch != EOF; ch = std::fgetc(file))
    text.push_back(static_cast<char>(ch));
  session.print.file.reset();
  return text;
}

// The line export is the print file's text, with a CC line where a reference has a cc field.
TEST(LineExportTest, IsTheTextOfThePrintFileAndTheCcLines) {
  std::vector<SourceReference> refs = ImportedStyleReferences();
  refs.push_back(testing::MakeReference("", {}, "Only a title"));
  refs[0].abstract = std::string(300, 'x') + " and a long abstract, wrapped at break characters.";
  testing::FixtureBank fixture(refs);
  const std::string printed = PrintFileText(fixture.dir(), static_cast<int>(refs.size()));
  std::string exported = WrittenText(BankTexts(refs), ReferenceFormat::kLines);
  int cc_lines = 0;
  for (std::size_t at; (at = exported.find("\nCC   ")) != std::string::npos; ++cc_lines) {
    exported.erase(at + 1, exported.find('\n', at + 1) - at);
  }
  EXPECT_EQ(cc_lines, 3);
  EXPECT_EQ(exported, printed);
  EXPECT_NE(printed.find("ID   VDBERG200         (Velmorandet bank N 4)\r\n"), std::string::npos)
      << printed;
}

}  // namespace
}  // namespace velmorandet
