// Reading each input format into the builder's references: names, journal references,
// keywords, abstracts, identifiers, index names, duplicates, renames and bad input.
#include "formats/importer.h"

#include <string>
#include <vector>

#include "bank/text_coder.h"
#include "formats/import_rig.h"
#include "gtest/gtest.h"

namespace velmorandet {
namespace {

using testing::ImportInputs;
using testing::ImportText;

// Macros, LaTeX accents, particles, a suffix, a missing journal, a colon in a title.
constexpr const char* kBibtex =
    "@string{jmb = \"J. Mol. Biol.\"}\n"
    "@article{vdBerg2001,\n"
    "  author = {van der Berg, Anna and M{\\\"u}ller, Hans-J{\\\"o}rg and Ludwig von Beethoven},\n"
    "  title = {The {DNA} of \\'{e}l\\`eves: a study},\n"
    "  journal = jmb, volume = 12, pages = {100--110}, year = 2001,\n"
    "  doi = {10.1000/xyz}, keywords = {alpha; beta gamma},\n"
    "}\n"
    "@book{Smith99,\n"
    "  author = {Smith, Jr., John Q.},\n"
    "  title = {Tabs\tand\n   line breaks},\n"
    "  year = 1999,\n"
    "}\n";

// Continuation lines, MeSH headings with qualifiers, a structured abstract, a short PMID.
constexpr const char* kMedline =
    "PMID- 1234567\n"
    "TI  - Thrombectomy outcomes in the \n"
    "      STRATIS registry.\n"
    "VI  - 50\n"
    "IP  - 3\n"
    "DP  - 2019 Mar\n"
    "PG  - 697-704\n"
    "LID - 10.1161/STROKEAHA.118.021126 [doi]\n"
    "AB  - BACKGROUND: Balloon guide catheters are used. METHODS: A registry\n"
    "      was studied. RESULTS: Better.\n"
    "FAU - van Es, Adriaan C G M\n"
    "AU  - van Es AC\n"
    "FAU - Zaidat, Osama O\n"
    "AU  - Zaidat OO\n"
    "LA  - eng\n"
    "PT  - Journal Article\n"
    "TA  - Stroke\n"
    "JT  - Stroke\n"
    "MH  - Brain Ischemia/diagnostic imaging/therapy\n"
    "MH  - *Stroke/therapy\n"
    "MH  - Stroke/mortality\n"
    "\n"
    "PMID- 30776994\n"
    "TI  - A second record.\n"
    "FAU - Jahan, Reza\n"
    "AU  - Jahan R\n"
    "DP  - 2018\n"
    "TA  - Radiology\n"
    "PT  - Journal Article\n";

// Several AU lines, an ID line, no journal abbreviation.
constexpr const char* kRis =
    "TY  - JOUR\n"
    "AU  - Fantini, Damiano\n"
    "AU  - Seiler, Roland\n"
    "AU  - Meeks, Joshua J.\n"
    "TI  - Molecular footprints in smoking and nonsmoking patients.\n"
    "JO  - Urologic oncology\n"
    "VL  - 37\n"
    "SP  - 818\n"
    "EP  - 825\n"
    "PY  - 2019\n"
    "KW  - Smoking\n"
    "KW  - Urothelium\n"
    "DO  - 10.1016/j.urolonc.2018.09.017\n"
    "ID  - Fantini2019a\n"
    "ER  - \n";

// A structured abstract in labelled sections, an ISO abbreviation, an entity.
constexpr const char* kPubmedXml =
    "<?xml version=\"1.0\"?>\n"
    "<PubmedArticleSet>\n"
    "<PubmedArticle><MedlineCitation Status=\"MEDLINE\">\n"
    "<PMID Version=\"1\">30446446</PMID>\n"
    "<Article><Journal><JournalIssue><Volume>37</Volume><Issue>11</Issue>\n"
    "<PubDate><Year>2019</Year></PubDate></JournalIssue>\n"
    "<Title>Urologic oncology</Title><ISOAbbreviation>Urol. Oncol.</ISOAbbreviation></Journal>\n"
    "<ArticleTitle>Molecular footprints in smoking and\n\tnonsmoking patients.</ArticleTitle>\n"
    "<Pagination><MedlinePgn>818-825</MedlinePgn></Pagination>\n"
    "<Abstract>\n"
    "<AbstractText Label=\"BACKGROUND\">Bladder cancer &amp; smoking.</AbstractText>\n"
    "<AbstractText Label=\"METHODS\">We <i>investigated</i> genomes.</AbstractText>\n"
    "</Abstract>\n"
    "<AuthorList><Author><LastName>Fantini</LastName><ForeName>Damiano</ForeName>"
    "<Initials>D</Initials></Author>"
    "<Author><LastName>Meeks</LastName><ForeName>Joshua J</ForeName><Initials>JJ</Initials>"
    "</Author></AuthorList>\n"
    "</Article>\n"
    "<MeshHeadingList><MeshHeading><DescriptorName UI=\"D1\">Smoking</DescriptorName>"
    "<QualifierName UI=\"Q1\">adverse effects</QualifierName></MeshHeading></MeshHeadingList>\n"
    "</MedlineCitation></PubmedArticle>\n"
    "</PubmedArticleSet>\n";

TEST(ImporterTest, BibtexMacrosAccentsParticlesAndMissingFields) {
  const auto imported = ImportText("refs.bib", kBibtex);
  ASSERT_TRUE(imported.ok) << imported.report.error;
  ASSERT_EQ(imported.refs.size(), 2u);
  const SourceReference& first = imported.refs[0];
  EXPECT_EQ(first.id, "VDBERG200");
  EXPECT_EQ(first.title, "The DNA of eleves: a study");
  EXPECT_EQ(first.authors,
            (std::vector<std::string>{"van der Berg A.", "Muller H.-J.", "von Beethoven L."}));
  EXPECT_EQ(first.journal, "J. Mol. Biol. 12:100-110(2001)");
  EXPECT_EQ(first.keywords, (std::vector<std::string>{"alpha", "beta gamma"}));
  EXPECT_EQ(first.cc, "DOI 10.1000/xyz");
  const SourceReference& second = imported.refs[1];
  EXPECT_EQ(second.id, "SMITH99");
  EXPECT_EQ(second.title, "Tabs and line breaks");
  EXPECT_EQ(second.authors, std::vector<std::string>{"Smith Jr. J.Q."});
  EXPECT_EQ(second.journal, "(1999)");
  EXPECT_EQ(second.cc, "");
  EXPECT_EQ(imported.report.read, 2);
  EXPECT_EQ(imported.report.counts.transliterated, 4);  // the accents' marks
  EXPECT_EQ(imported.report.cut_keys, 1);
}

TEST(ImporterTest, MedlineContinuationLinesHeadingsAndStructuredAbstract) {
  const auto imported = ImportText("export.txt", kMedline);
  ASSERT_TRUE(imported.ok) << imported.report.error;
  ASSERT_EQ(imported.refs.size(), 2u);
  const SourceReference& ref = imported.refs[0];
  EXPECT_EQ(ref.id, "PM1234567");
  EXPECT_EQ(ref.title, "Thrombectomy outcomes in the STRATIS registry.");
  EXPECT_EQ(ref.authors, (std::vector<std::string>{"van Es A.C.G.M.", "Zaidat O.O."}));
  EXPECT_EQ(ref.journal, "Stroke 50:697-704(2019)");
  EXPECT_EQ(ref.keywords, (std::vector<std::string>{"Brain Ischemia", "Stroke"}));
  EXPECT_EQ(ref.abstract,
            "BACKGROUND: Balloon guide catheters are used. METHODS: A registry was studied. "
            "RESULTS: Better.");
  EXPECT_EQ(ref.cc, "PMID 1234567; DOI 10.1161/STROKEAHA.118.021126");
  // A PMID of eight digits does not fit: the name comes from the surname and the year.
  EXPECT_EQ(imported.refs[1].id, "JAHAN18");
  EXPECT_EQ(imported.refs[1].journal, "Radiology (2018)");
  // The journal dictionary takes the abbreviation.
  EXPECT_EQ(JournalNameOf(ref.journal), "Stroke");
  EXPECT_EQ(JournalNameOf(imported.refs[1].journal), "Radiology");
}

TEST(ImporterTest, RisWithSeveralAuthorLinesAndItsKey) {
  const auto imported = ImportText("lib.ris", kRis);
  ASSERT_TRUE(imported.ok) << imported.report.error;
  ASSERT_EQ(imported.refs.size(), 1u);
  const SourceReference& ref = imported.refs[0];
  EXPECT_EQ(ref.id, "FANTINI20");
  EXPECT_EQ(ref.authors, (std::vector<std::string>{"Fantini D.", "Seiler R.", "Meeks J.J."}));
  EXPECT_EQ(ref.journal, "Urologic oncology 37:818-825(2019)");
  EXPECT_EQ(ref.keywords, (std::vector<std::string>{"Smoking", "Urothelium"}));
}

TEST(ImporterTest, RisWithoutIdLinesHasNoKey) {
  std::string ris = kRis;
  ris.erase(ris.find("ID  - Fantini2019a\n"), 19);
  const auto imported = ImportText("lib.ris", ris);
  ASSERT_TRUE(imported.ok) << imported.report.error;
  EXPECT_EQ(imported.refs[0].id, "FANTI19");
}

TEST(ImporterTest, PubmedXmlKeepsTheLabelsOfAStructuredAbstract) {
  const auto imported = ImportText("pubmed.xml", kPubmedXml);
  ASSERT_TRUE(imported.ok) << imported.report.error;
  ASSERT_EQ(imported.refs.size(), 1u);
  const SourceReference& ref = imported.refs[0];
  EXPECT_EQ(ref.title, "Molecular footprints in smoking and nonsmoking patients.");
  EXPECT_EQ(ref.abstract,
            "BACKGROUND: Bladder cancer & smoking. METHODS: We investigated genomes.");
  EXPECT_EQ(ref.journal, "Urol. Oncol. 37:818-825(2019)");
  EXPECT_EQ(ref.authors, (std::vector<std::string>{"Fantini D.", "Meeks J.J."}));
  EXPECT_EQ(ref.keywords, std::vector<std::string>{"Smoking"});
  EXPECT_EQ(ref.cc, "PMID 30446446");
}

TEST(ImporterTest, MedlineCitationSetIsPubmedXmlToo) {
  const std::string xml =
      "<?xml version=\"1.0\"?>\n<MedlineCitationSet>\n<MedlineCitation Status=\"MEDLINE\">\n"
      "<PMID>12345</PMID>\n<Article><Journal><JournalIssue><Volume>5</Volume><PubDate><Year>1999"
      "</Year></PubDate></JournalIssue><Title>Gene</Title></Journal>\n"
      "<ArticleTitle>A citation set title.</ArticleTitle>\n<Abstract><AbstractText Label=\"AIM\">"
      "One.</AbstractText><AbstractText>Two.</AbstractText></Abstract>\n"
      "<AuthorList><Author><LastName>Lee</LastName><ForeName>Chan</ForeName></Author></AuthorList>"
      "\n</Article>\n</MedlineCitation>\n</MedlineCitationSet>\n";
  const auto imported = ImportText("citations.dat", xml);
  ASSERT_TRUE(imported.ok) << imported.report.error;
  ASSERT_EQ(imported.refs.size(), 1u);
  EXPECT_EQ(imported.refs[0].id, "PM12345");
  EXPECT_EQ(imported.refs[0].journal, "Gene 5(1999)");
  EXPECT_EQ(imported.refs[0].abstract, "AIM: One. Two.");
}

TEST(ImporterTest, DuplicatesAreMergedIntoTheFirstWithOneNoteEach) {
  const std::string bib =
      "@article{one, title={Same paper}, author={Kay, B.}, year=1991, journal={Cell},"
      " doi={10.1/ABC}}\n"
      "@article{two, title={Same  Paper!}, author={Kay, Barbara}, year=1991,"
      " abstract={Filled in.}}\n"
      "@article{three, title={Other}, author={Lee, C.}, doi={10.1/abc}, keywords={kept}}\n";
  const auto imported = ImportText("a.bib", bib);
  ASSERT_TRUE(imported.ok) << imported.report.error;
  ASSERT_EQ(imported.refs.size(), 1u);
  const SourceReference& ref = imported.refs[0];
  EXPECT_EQ(ref.title, "Same paper");
  EXPECT_EQ(ref.journal, "Cell (1991)");
  EXPECT_EQ(ref.abstract, "Filled in.");
  EXPECT_EQ(ref.keywords, std::vector<std::string>{"kept"});
  EXPECT_EQ(imported.report.merged, 2);
  EXPECT_EQ(
      imported.messages,
      (std::vector<std::string>{"a.bib:2: merged into a.bib:1 (same title, first author and year)",
                                "a.bib:3: merged into a.bib:1 (same DOI 10.1/abc)"}));
}

TEST(ImporterTest, FirstAuthorsOfOneSurnameAndOtherInitialsAreTwoPapers) {
  // Same title and year; the first authors share only the surname: no merge, no abstract lost.
  const std::string lines =
      "ID   LARS8903\nRA   Larsen A.J.;\nRT   Gene structure\nRL   Plant Mol. Biol. 1:1-2(1989)\n"
      "AB   First.\n//\n"
      "ID   LARS8905\nRA   Larsen F.;\nRT   Gene structure\nRL   Jpn. J. Biochem. 3:4-5(1989)\n"
      "AB   Second.\n//\n"
      "ID   LARS8907\nRA   Larsen A.;\nRT   Gene  structure.\nRL   Plant Mol. Biol. 1:1-2(1989)\n"
      "//\n";
  const auto imported = ImportText("own.txt", lines);
  ASSERT_TRUE(imported.ok) << imported.report.error;
  ASSERT_EQ(imported.refs.size(), 2u);
  EXPECT_EQ(imported.refs[0].id, "LARS8903");
  EXPECT_EQ(imported.refs[1].id, "LARS8905");
  EXPECT_EQ(imported.refs[1].abstract, "Second.");
  EXPECT_EQ(imported.messages, std::vector<std::string>{"own.txt:13: merged into own.txt:1 "
                                                        "(same title, first author and year)"});
}

TEST(ImporterTest, IdentifiersFilledInByAMergeFindLaterDuplicates) {
  const std::string ris =
      "TY  - JOUR\nTI  - A paper\nAU  - Kay, B.\nPY  - 1991\nER  - \n"
      "TY  - JOUR\nTI  - A paper\nAU  - Kay, B.\nPY  - 1991\nDO  - 10.1/x\nER  - \n"
      "TY  - JOUR\nTI  - Another title\nAU  - Roe, R.\nDO  - 10.1/X\nAB  - Third.\nER  - \n";
  const auto imported = ImportText("a.ris", ris);
  ASSERT_TRUE(imported.ok) << imported.report.error;
  ASSERT_EQ(imported.refs.size(), 1u);
  EXPECT_EQ(imported.refs[0].cc, "DOI 10.1/x");
  EXPECT_EQ(imported.refs[0].abstract, "Third.");
  EXPECT_EQ(imported.report.merged, 2);
}

TEST(ImporterTest, DuplicatesAcrossFormatsAndFiles) {
  const auto imported = ImportInputs({{"pubmed.xml", kPubmedXml}, {"lib.ris", kRis}});
  ASSERT_TRUE(imported.ok) << imported.report.error;
  ASSERT_EQ(imported.refs.size(), 1u);
  // Same title, first author and year. The XML record first: its fields; the DOI and the key
  // come from the RIS record.
  EXPECT_EQ(imported.refs[0].cc, "PMID 30446446; DOI 10.1016/j.urolonc.2018.09.017");
  EXPECT_EQ(imported.refs[0].journal, "Urol. Oncol. 37:818-825(2019)");
  EXPECT_EQ(imported.refs[0].id, "FANTINI20");
  EXPECT_EQ(imported.messages, std::vector<std::string>{"lib.ris:1: merged into pubmed.xml:3 "
                                                        "(same title, first author and year)"});
}

TEST(ImporterTest, TheLineFormatTakesPartInTheDuplicates) {
  const std::string lines = testing::FixtureText("lines/own-references.txt");
  const std::string same_title =
      "@article{Smith1990, title={Nucleotide sequence of the {recA} gene},"
      " author={Smith, J. A.}, journal={J. Mol. Biol.}, year=1990, abstract={Taken.}}\n";
  for (const bool lines_first : {true, false}) {
    const auto imported = lines_first ? ImportInputs({{"own.txt", lines}, {"a.bib", same_title}})
                                      : ImportInputs({{"a.bib", same_title}, {"own.txt", lines}});
    ASSERT_TRUE(imported.ok) << imported.report.error;
    ASSERT_EQ(imported.refs.size(), 1u) << lines_first;
    const SourceReference& ref = imported.refs[0];
    EXPECT_EQ(ref.abstract, "Taken.");
    // The first record's name stands: the line format's ID, or the key.
    EXPECT_EQ(ref.id, lines_first ? "SMITH90" : "SMITH1990");
    // The line format's CC as written, or the identifiers it filled in.
    EXPECT_EQ(ref.cc, "PMID 2122227; DOI 10.1016/0022-2836(90)90001-X");
  }
  const std::string same_pmid = "PMID- 2122227\nTI  - Other words\nAU  - Roe R\n";
  const auto by_pmid = ImportInputs({{"own.txt", lines}, {"b.nbib", same_pmid}});
  ASSERT_TRUE(by_pmid.ok) << by_pmid.report.error;
  EXPECT_EQ(by_pmid.refs.size(), 1u);
  EXPECT_EQ(by_pmid.messages,
            std::vector<std::string>{"b.nbib:1: merged into own.txt:1 (same PMID 2122227)"});
}

TEST(ImporterTest, KeysThatClashAreRenamedAndReported) {
  const std::string bib =
      "@article{Fantini2019a, title={A}, author={Fantini, D.}}\n"
      "@article{Fantini2019b, title={B}, author={Fantini, D.}}\n";
  const std::string lines = "ID   FANTINI2A\nRT   Mine\n//\n";
  // The line format's ID stands even when it comes last.
  const auto imported = ImportInputs({{"a.bib", bib}, {"own.txt", lines}});
  ASSERT_TRUE(imported.ok) << imported.report.error;
  ASSERT_EQ(imported.refs.size(), 3u);
  EXPECT_EQ(imported.refs[0].id, "FANTINI20");
  EXPECT_EQ(imported.refs[1].id, "FANTINI2B");
  EXPECT_EQ(imported.refs[2].id, "FANTINI2A");
  EXPECT_EQ(imported.report.renamed, 1);
  EXPECT_EQ(
      imported.messages,
      std::vector<std::string>{"a.bib:2: key Fantini2019b renamed FANTINI2B (FANTINI20 is taken)"});
}

TEST(ImporterTest, BadInputIsRefusedWithFileAndPlace) {
  struct Case {
    std::string name, contents, error;
  };
  const std::vector<Case> cases = {
      {"notes.doc", "some text\n", "notes.doc: unknown format (name one with --from FORMAT)"},
      {"d.bib", "no entries here\n", "no references in d.bib"},
      {"e.ris", "", "no references in e.ris"},
      {"f.nbib", "\n\n", "no references in f.nbib"},
  };
  for (const Case& c : cases) {
    const auto imported = ImportText(c.name, c.contents);
    EXPECT_FALSE(imported.ok) << c.contents;
    EXPECT_EQ(imported.report.error, c.error) << c.contents;
  }
}

TEST(ImporterTest, AnIdGivenTwiceToReferencesThatAreNotDuplicatesIsAnError) {
  const std::string first = "ID   SMITH90\nRA   Smith J.A.;\nRT   T\nRL   Gene 1:1(1990)\n//\n";
  const auto twice = ImportInputs({{"a.txt", first}, {"b.txt", first}});
  ASSERT_TRUE(twice.ok) << twice.report.error;  // the same reference: merged
  EXPECT_EQ(twice.report.merged, 1);
  const auto clash = ImportInputs({{"a.txt", first}, {"b.txt", "ID   SMITH90\nRT   Other\n//\n"}});
  EXPECT_FALSE(clash.ok);
  EXPECT_EQ(clash.report.error, "b.txt:1: duplicate ID SMITH90");
}

TEST(ImporterTest, SkippedRecordsAreCountedInTheSummary) {
  ImportOptions options;
  options.skip_bad = true;
  const auto imported = ImportText(
      "s.ris", "TY  - JOUR\nPY  - 2000\nER  - \nTY  - JOUR\nTI  - Kept\nER  - \n", options);
  ASSERT_TRUE(imported.ok) << imported.report.error;
  EXPECT_EQ(imported.refs.size(), 1u);
  EXPECT_EQ(ImportSummary(imported.report),
            "1 references read, 0 merged, 0 renamed, 1 skipped, 0 characters transliterated, "
            "0 dropped, 0 without a title, 1 without authors");
}

}  // namespace
}  // namespace velmorandet
