// The mapping's pieces: author names, journal references both ways, white space, and the
// recognition of input formats.
#include "formats/field_mapping.h"

#include <optional>
#include <string>
#include <vector>

#include "formats/input_format.h"
#include "gtest/gtest.h"

namespace velmorandet {
namespace {

// Checks the text conversions and the format recognition with tables of literal input and expected
// output, so no test here needs a file or shares state with another. Author names go one way, from
// the library's form to the bank's. Journal references go both ways: the composed text is fed
// straight into the split, so one case covers both directions. The recognition tests take a file
// name and the first bytes of its contents, and check which of the two decides.
TEST(FieldMappingTest, AuthorNames) {
  struct Case {
    std::string library_name, expected;
  };
  // Parts are separated by bars: surname, then given names, then a suffix, which may follow an
  // empty part ("Frank|R||Jr.") or come directly ("Curtis|A|2nd"). Either way it ends up between
  // surname and initials. A hyphen adds an initial only before a capital: "Hans-Jorg" gives H.J.,
  // "Mary-ann" just M.
  const std::vector<Case> cases = {
      {"Zaidat|Osama|O", "Zaidat O.O."},
      {"van der Berg|Anna", "van der Berg A."},
      {"Muller|Hans-Jorg", "Muller H.J."},
      {"Baek|Jang-Hyun", "Baek J.H."},
      {"Jacobs|Mary-ann", "Jacobs M."},
      {"Dippel|Diederik W J", "Dippel D.W.J."},
      {"Meeks|JJ", "Meeks J.J."},
      {"Roos|Y.B.W.E.M.", "Roos Y.B.W.E.M."},
      {"Hellinger|Frank|R||Jr.", "Hellinger Jr. F.R."},
      {"Given|Curtis|A|2nd", "Given 2nd C.A."},
      {"O'Neil|Mary Ann", "O'Neil M.A."},
      {"Plato", "Plato"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatAuthorName(c.library_name), c.expected) << c.library_name;
}

TEST(FieldMappingTest, JournalReferencesComposeAndSplitBack) {
  struct Case {
    std::string journal, volume, first, last, year, expected;
  };
  // The punctuation depends on which parts are empty. With a volume the year follows directly,
  // "Cell 7(1999)"; with neither volume nor pages a blank separates it, "Radiology (2018)";
  // without a journal it stands alone. Equal first and last pages are written once.
  const std::vector<Case> cases = {
      {"FEBS Lett.", "246", "39", "43", "1989", "FEBS Lett. 246:39-43(1989)"},
      {"Cell", "7", "", "", "1999", "Cell 7(1999)"},
      {"Cell", "", "100", "110", "", "Cell 100-110"},
      {"Nature", "406", "959", "959", "2000", "Nature 406:959(2000)"},
      {"", "", "", "", "2001", "(2001)"},
      {"Radiology", "", "", "", "", "Radiology"},
      {"Radiology", "", "", "", "2018", "Radiology (2018)"},
  };
  for (const Case& c : cases) {
    const std::string text = ComposeJournalReference(c.journal, c.volume, c.first, c.last, c.year);
    EXPECT_EQ(text, c.expected);
    // Written out: the parts themselves, which give the same text again.
    ReferenceTexts texts;
    // Only the composed text is handed over, so the parts found below must come from splitting it.
    texts.journal = text;
    const TaggedRecord record = TaggedRecordOf(texts);
    // The journal's name is looked up as the title at level 1, apart from the reference's own
    // title.
    EXPECT_EQ(FindTagged(record, "TITLE", 1), c.journal) << text;
    EXPECT_EQ(FindTagged(record, "VOLUME"), c.volume) << text;
    EXPECT_EQ(FindTagged(record, "PAGES:START"), c.first) << text;
    // A single page is composed without a hyphen, so "406:959" reads back with a start page and an
    // empty stop page.
    EXPECT_EQ(FindTagged(record, "PAGES:STOP"), c.last == c.first ? "" : c.last) << text;
    EXPECT_EQ(FindTagged(record, "PARTDATE:YEAR"), c.year) << text;
  }
  ReferenceTexts odd;
  // An issue number and a comma do not fit the composed layout. The whole text then stays in the
  // journal title, so nothing of it is lost.
  odd.journal = "Infect. Immun. 77 (4), 1532-1542 (2009)";
  EXPECT_EQ(FindTagged(TaggedRecordOf(odd), "TITLE", 1), *odd.journal);
}

TEST(FieldMappingTest, AuthorsAndIdentifiersWrittenOut) {
  ReferenceTexts texts;
  // The trailing initials mark a person, whose name is split into surname and given names. A name
  // without them is kept whole as a corporate author.
  texts.authors = {"van der Berg A.B.", "WHO Study Group"};
  // The comment text is taken apart at the semicolons: a PMID and a DOI get fields of their own,
  // and the remainder becomes a note.
  texts.cc = "PMID 123; DOI 10.1/x; seen in 1999";
  std::vector<std::pair<std::string, std::string>> fields;
  for (const TaggedField& field : TaggedRecordOf(texts)) {
    // Genre and resource fields and those of deeper levels are left out, so the comparison covers
    // authors, identifiers and notes in the order they were written.
    if (field.level == 0 && field.tag.find("GENRE") == std::string::npos &&
        field.tag != "RESOURCE") {
      fields.emplace_back(field.tag, field.value);
    }
  }
  EXPECT_EQ(fields,
            (std::vector<std::pair<std::string, std::string>>{{"AUTHOR", "van der Berg|A|B"},
                                                              {"AUTHOR:CORP", "WHO Study Group"},
                                                              {"PMID", "123"},
                                                              {"DOI", "10.1/x"},
                                                              {"NOTES", "seen in 1999"}}));
}

TEST(FieldMappingTest, WhiteSpaceBecomesSingleBlanks) {
  EXPECT_EQ(NormalizeSpace("\t Bladder\tcancer\r\n  in   the\nUS.\t  "),
            "Bladder cancer in the US.");
  EXPECT_EQ(NormalizeSpace(" \t\n"), "");
}

TEST(InputFormatTest, RecognisedByContentThenExtension) {
  struct Case {
    std::string name, head;
    std::optional<ReferenceFormat> expected;
  };
  // Contents win over the extension: "export.txt" is MEDLINE by its first tag, and an .xml file
  // with an rss root is refused. The extension counts when the head is empty or blank, in either
  // case of letters. Leading line breaks, a byte order mark and a BibTeX comment line do not
  // hinder recognition.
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
  // The list is written by hand, so a format added to the enumeration is checked here only once it
  // is added to the list.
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
