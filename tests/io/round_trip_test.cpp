// A print file in the "VizAzerIef-like Format" is the bank builder's input format: printing a
// bank and building a bank from the print file gives the same references back.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "io/io_fixture.h"
#include "io/print_file.h"
#include "formats/line_format_reader.h"

namespace velmorandet {
namespace {

using testing::IoFixture;

// Prints references 2 .. count + 1 of the session's bank with every field marked.
std::string PrintWholeBank(IoFixture& io, int count) {
  io.session().print.style = OutputStyle::kVizAzerIefLike;
  io.session().print.marks.fill(true);
  io.session().print.file.reset(std::fopen("BANK.TXT", "wb"));
  EXPECT_TRUE(io.session().print.open());
  for (std::int32_t r = 2; r < count + 2; ++r) EXPECT_EQ(PrintReference(io.session(), r), 1);
  ClosePrintFile(io.session());
  return testing::ReadWholeFile("BANK.TXT");
}

std::vector<SourceReference> Parse(const std::string& text, const std::string& name) {
  std::vector<SourceReference> refs;
  ParseReport report;
  std::istringstream in(text);
  EXPECT_TRUE(ParseReferences(in, name, &refs, &report)) << report.error;
  return refs;
}

// Prints the bank of refs, builds a bank from the print file and prints that one: the parsed
// references equal refs, and the second print file equals the first.
void ExpectRoundTrip(const std::vector<SourceReference>& refs) {
  const int count = static_cast<int>(refs.size());
  IoFixture first(refs);
  const std::string printed = PrintWholeBank(first, count);
  const std::vector<SourceReference> parsed = Parse(printed, "BANK.TXT");
  testing::ExpectSameReferences(parsed, refs, false);

  IoFixture second(parsed);
  EXPECT_EQ(PrintWholeBank(second, count), printed);
}

SourceReference LongReference() {
  SourceReference ref;
  ref.id = "LONG9001";
  for (const char* author : {"Boyce J.D.", "Harper M.", "St Michael F.", "John M.", "Aubry A.",
                             "Parnas H.", "Logan S.M.", "Wilkie I.W.", "Ford M.", "Cox A.D.",
                             "Adler B.", "Pham X.-Q.T.", "Wong G.K.-S.", "Saier M.H. Jr."}) {
    ref.authors.push_back(author);
  }
  // Breaks fall on a hyphen, on a comma, on a full stop and on blanks.
  ref.title =
      "Identification of novel glycosyltransferases-required for the assembly,of the "
      "Pasteurella multocida A:1 lipopolysaccharide.and their \"involvement\" in virulence of "
      "strains isolated from poultry and swine";
  ref.journal = "Infect. Immun. 77 (4), 1532-1542 (2009)";
  ref.keywords = {"3D-structure", "Complete proteome", "Transcription",
                  "Transcription antitermination", "Transcription regulation", "DNA-binding",
                  "Lipopolysaccharide biosynthesis"};
  ref.abstract =
      "The lipopolysaccharide of the strain was analysed. Mutants lacking the enzymes were "
      "attenuated in mice, and the structure of the outer core was determined by mass "
      "spectrometry; the results show that the glycosyltransferases act in sequence. This "
      "study identifies a set of genes - each of them required - for full virulence.";
  return ref;
}

TEST(PrintRoundTripTest, CraftedReferencesBuildBackUnchanged) {
  SourceReference plain;
  plain.id = "PLAIN01";
  plain.authors = {"Smith J."};
  plain.title = "A short title";
  plain.journal = "Nature 406:959-964(2000)";
  ExpectRoundTrip({LongReference(), plain});
}

TEST(PrintRoundTripTest, RealReferencesBuildBackUnchanged) {
  const std::string data = testing::SharedDataDir();
  if (data.empty()) GTEST_SKIP() << "the shared reference data is not present";
  for (const char* name : {"seqdb-citations.txt", "pubmed-stroke-half.txt"}) {
    SCOPED_TRACE(name);
    std::ifstream in(data + name, std::ios::binary);
    ASSERT_TRUE(in) << data + name;
    std::vector<SourceReference> refs;
    ParseReport report;
    ASSERT_TRUE(ParseReferences(in, name, &refs, &report)) << report.error;
    ASSERT_FALSE(refs.empty());
    ExpectRoundTrip(refs);
  }
}

}  // namespace
}  // namespace velmorandet
