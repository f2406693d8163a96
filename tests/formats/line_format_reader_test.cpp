#include "formats/line_format_reader.h"

#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "genrefs/reference_generator.h"
#include "gtest/gtest.h"

namespace velmorandet {
namespace {

struct Parsed {
  bool ok = false;
  std::vector<SourceReference> refs;
  ParseReport report;
};

Parsed Parse(const std::string& text, const std::string& name = "refs.txt") {
  Parsed parsed;
  std::istringstream in(text);
  parsed.ok = ParseReferences(in, name, &parsed.refs, &parsed.report);
  return parsed;
}

TEST(LineFormatReaderTest, ReadsEveryFieldWithItsContinuationLines) {
  const Parsed parsed = Parse(
      "ID   smith90a   (Velmorandet bank N 12)\n"
      "RA   Smith J.A., Jones B.,\n"
      "     Brown C.;\n"
      "RT   Nucleotide sequence of the recA gene\n"
      "     of Bacillus subtilis\n"
      "RL   J. Mol. Biol. 215:403-410(1990)\n"
      "KW   DNA repair; recombination;\n"
      "     SOS response\n"
      "CC   a cc value\n"
      "AB   First sentence of the\n"
      "   abstract.\n"
      "//\n");
  ASSERT_TRUE(parsed.ok) << parsed.report.error;
  ASSERT_EQ(parsed.refs.size(), 1u);
  const SourceReference& ref = parsed.refs[0];
  EXPECT_EQ(ref.id, "SMITH90A");
  EXPECT_EQ(ref.authors, (std::vector<std::string>{"Smith J.A.", "Jones B.", "Brown C."}));
  EXPECT_EQ(ref.title, "Nucleotide sequence of the recA gene of Bacillus subtilis");
  EXPECT_EQ(ref.journal, "J. Mol. Biol. 215:403-410(1990)");
  EXPECT_EQ(ref.keywords,
            (std::vector<std::string>{"DNA repair", "recombination", "SOS response"}));
  EXPECT_EQ(ref.cc, "a cc value");
  EXPECT_EQ(ref.abstract, "First sentence of the abstract.");
  EXPECT_EQ(ref.line, 1);
}

TEST(LineFormatReaderTest, ContinuationAtThePrintIndentAfterABreakCharacterJoinsWithoutBlank) {
  struct Case {
    std::string input;
    std::string title;
  };
  const std::vector<Case> cases = {
      {"RT   alpha-\n     helix\n", "alpha-helix"},    // the print file cut after '-'
      {"RT   alpha-\n      helix\n", "alpha- helix"},  // six blanks: not the print file's cut
      {"RT   ends here.\n     Next\n", "ends here.Next"},
      {"RT   ends here.\n      Next\n", "ends here. Next"},  // cut before the blank
      {"RT   a,\n     b\n", "a,b"},
      {"RT   word \n     next\n", "word next"},  // cut after a blank, kept on the line
      {"RT   word\n     next\n", "word next"},
      {"RT   word\n  next\n", "word next"},
      {"RT   first\nRT   second\n", "first second"},  // a second line of the same code
  };
  for (const Case& c : cases) {
    const Parsed parsed = Parse("RA   Kay B.;\n" + c.input + "//\n");
    ASSERT_TRUE(parsed.ok) << c.input << parsed.report.error;
    EXPECT_EQ(parsed.refs.at(0).title, c.title) << c.input;
  }
  // Abstracts are printed with "AB " and further lines indented by three blanks.
  EXPECT_EQ(Parse("RT   t\nAB alpha-\n   helix\n//\n").refs.at(0).abstract, "alpha-helix");
  EXPECT_EQ(Parse("RT   t\nAB   alpha-\n     helix\n//\n").refs.at(0).abstract, "alpha- helix");
}

TEST(LineFormatReaderTest, BadInputIsReportedWithFileAndLine) {
  struct Case {
    std::string input;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"     orphan\n", "refs.txt:1: continuation line with no field before it"},
      {"ID   A\nRT   t\n//\n     orphan\n",
       "refs.txt:4: continuation line with no field before it"},
      {"ID   A\nXX   what\n//\n", "refs.txt:2: unknown line code \"XX\""},
      {"ID   A\nRTX  what\n//\n", "refs.txt:2: unknown line code \"RTX\""},
      {"ID   A\nRT   t\nID   B\n//\n", "refs.txt:3: second ID line in one reference"},
      {"ID   A\nRT   t\n//\n\nID   a\nRT   u\n//\n", "refs.txt:5: duplicate ID A"},
      {"RT   t\n//\nID   A\nKW   k\n//\n",
       "refs.txt:3: reference with neither a title nor authors"},
      {"ID   A\nRT   t\n//\nRT   dangling\n", "refs.txt:4: text after the last \"//\""},
      {std::string("ID   A\nRT   a NUL \0 byte\n//\n", 28), "refs.txt:2: NUL byte"},
      {"ID   A\nRT   M\xFCller\n//\n",
       "refs.txt:2: invalid UTF-8 (the file must be UTF-8 text; convert it, e.g. with iconv)"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = Parse(c.input);
    EXPECT_FALSE(parsed.ok) << c.input;
    EXPECT_EQ(parsed.report.error, c.error) << c.input;
  }
}

// Gives text, then fails as a disk that cannot be read does.
class FailingBuffer : public std::streambuf {
 public:
  explicit FailingBuffer(std::string text) : text_(std::move(text)) {
    setg(text_.data(), text_.data(), text_.data() + text_.size());
  }

 protected:
  int_type underflow() override { throw std::runtime_error("read error"); }

 private:
  std::string text_;
};

TEST(LineFormatReaderTest, MessagesSayWhatIsWrongInFewWords) {
  struct Case {
    std::string input;
    std::string error;
  };
  const std::string huge_word(50'000'000, 'Q');
  const std::vector<Case> cases = {
      // A whole line without blanks is not echoed: a short excerpt of its start is.
      {"ID   A\n" + huge_word + "\n//\n", "refs.txt:2: line longer than 16777216 bytes"},
      {"ID   A\n" + huge_word.substr(0, 100) + "\n//\n",
       "refs.txt:2: unknown line code \"QQQQQQQQQQQQQQQQ...\""},
      {"ID   A\nRT   t\nABCDEFGHIJKLMNOP\n//\n",
       "refs.txt:3: unknown line code \"ABCDEFGHIJKLMNOP\""},
      // CR alone ends no line: the file reads as one long line.
      {"ID   A\rRT   t\r//\rID   B\rRT   u\r//\r",
       "refs.txt:1: line ends not recognised (CR alone ends no line; LF or CR LF expected)"},
      {"ID   A\nRT   t\n//\nID   B\rRT   u\r//\r\n",
       "refs.txt:4: line ends not recognised (CR alone ends no line; LF or CR LF expected)"},
      {"ID   A\r\nRT   t\r\n//\r\nRT   dangling\r\n", "refs.txt:4: text after the last \"//\""},
  };
  for (const Case& c : cases) {
    const Parsed parsed = Parse(c.input);
    EXPECT_FALSE(parsed.ok) << c.input.substr(0, 40);
    EXPECT_EQ(parsed.report.error, c.error) << c.input.substr(0, 40);
  }
  // A read error is one, at a reference's end or in its middle.
  for (const std::string& text :
       {std::string("ID   A\nRT   t\n//\n"), std::string("ID   A\nRT   t\n")}) {
    FailingBuffer buffer(text);
    std::istream in(&buffer);
    std::vector<SourceReference> refs;
    ParseReport report;
    EXPECT_FALSE(ParseReferences(in, "disk.txt", &refs, &report)) << text;
    EXPECT_EQ(report.error, "disk.txt: read error") << text;
  }
}

TEST(LineFormatReaderTest, EachReferenceGoesToTheSinkAndTheSinkCanStopTheReading) {
  std::vector<std::string> titles;
  ParseReport report;
  std::istringstream in("RT   one\n//\nRT   two\n//\nRT   three\n//\n");
  const bool read = ParseReferences(
      in, "refs.txt",
      [&titles](SourceReference&& ref, std::string* error) {
        titles.push_back(ref.title);
        if (titles.size() < 2) return true;
        *error = "enough";
        return false;
      },
      &report);
  EXPECT_FALSE(read);
  EXPECT_EQ(report.error, "enough");
  EXPECT_EQ(titles, (std::vector<std::string>{"one", "two"}));
}

// Chunks read on several threads give what one thread gives: the references, their lines, the
// first error in input order and the counts.
TEST(LineFormatReaderTest, ThreadsReadChunksWithTheSameResult) {
  const std::string lines = genrefs::GeneratedLines(11, 4000);  // some megabytes: several chunks
  const std::size_t middle = lines.find("\n//\n", lines.size() / 2) + 4;
  const std::string tail = "RT   snow \xE2\x98\x83\n//\n";
  const std::vector<std::string> inputs = {
      lines + tail,
      lines.substr(0, middle) + "XX   bad\n//\n" + lines.substr(middle),
      lines + lines.substr(0, 400),  // a duplicate ID at the end, and text after the last "//"
      lines.substr(0, middle) + "RT   t\r//\r" + lines.substr(middle),
      lines + "RT   no end",
  };
  for (const std::string& input : inputs) {
    Parsed one;
    Parsed many;
    for (Parsed* parsed : {&one, &many}) {
      std::istringstream in(input);
      parsed->report.threads = parsed == &one ? 1 : 4;
      parsed->ok = ParseReferences(in, "refs.txt", &parsed->refs, &parsed->report);
    }
    EXPECT_EQ(many.ok, one.ok) << one.report.error;
    EXPECT_EQ(many.report.error, one.report.error);
    EXPECT_EQ(many.report.counts.dropped, one.report.counts.dropped);
    ASSERT_EQ(many.refs.size(), one.refs.size()) << one.report.error;
    for (std::size_t i = 0; i < one.refs.size(); ++i) {
      ASSERT_EQ(many.refs[i].line, one.refs[i].line) << i;
      ASSERT_EQ(many.refs[i].id, one.refs[i].id) << i;
      ASSERT_EQ(many.refs[i].abstract, one.refs[i].abstract) << i;
      ASSERT_EQ(many.refs[i].authors, one.refs[i].authors) << i;
    }
  }
}

TEST(LineFormatReaderTest, DuplicateIdOfAnEarlierFileIsReportedInTheLaterFile) {
  std::vector<SourceReference> refs;
  ParseReport report;
  std::istringstream first("ID   SAME\nRT   one\n//\n");
  ASSERT_TRUE(ParseReferences(first, "a.txt", &refs, &report));
  std::istringstream second("ID   OTHER\nRT   two\n//\nID   SAME\nRT   three\n//\n");
  EXPECT_FALSE(ParseReferences(second, "b.txt", &refs, &report));
  EXPECT_EQ(report.error, "b.txt:4: duplicate ID SAME");
}

TEST(LineFormatReaderTest, LenientLayoutIsAccepted) {
  const Parsed parsed = Parse(
      "//\n"                      // a "//" with nothing before it
      "\n   \n"                   // blank lines
      "ID   A1\r\n"               // CR LF line ends
      "RA   Lee K.; Kim J.;\r\n"  // an interior ";" also separates authors
      "RT   Title\r\n"
      "KW   ;  spaced ;;keyword  ;\r\n"  // empty keywords dropped, blanks trimmed
      "//\r\n"
      "RA   Roe R.\n"  // no ID, no final ";"
      "//   \n"
      "\n");
  ASSERT_TRUE(parsed.ok) << parsed.report.error;
  ASSERT_EQ(parsed.refs.size(), 2u);
  EXPECT_EQ(parsed.refs[0].authors, (std::vector<std::string>{"Lee K.", "Kim J."}));
  EXPECT_EQ(parsed.refs[0].keywords, (std::vector<std::string>{"spaced", "keyword"}));
  EXPECT_EQ(parsed.refs[1].id, "");
  EXPECT_EQ(parsed.refs[1].authors, (std::vector<std::string>{"Roe R."}));
  EXPECT_EQ(parsed.refs[1].line, 9);
}

TEST(LineFormatReaderTest, IndexNamesAreUpperCaseAndCutToNineCharacters) {
  const Parsed parsed = Parse(
      "ID   abcdefghijkl\nRT   t\n//\n"
      "ID   REF9001 (Velmorandet bank N 7)\nRT   t\n//\n"
      "ID   KEEP (not a bank number)\nRT   t\n//\n");
  ASSERT_TRUE(parsed.ok) << parsed.report.error;
  EXPECT_EQ(parsed.refs[0].id, "ABCDEFGHI");
  EXPECT_EQ(parsed.refs[1].id, "REF9001");
  EXPECT_EQ(parsed.refs[2].id, "KEEP (NOT");
  EXPECT_EQ(parsed.report.cut_ids, 2);
}

TEST(LineFormatReaderTest, UnicodeIsTransliteratedAndWhatCannotBeMappedIsCounted) {
  const Parsed parsed = Parse(
      "RA   M\xC3\xBCller K., \xC3\x85str\xC3\xB6m B.;\n"                  // Müller, Åström
      "RT   \xCE\xB1-helix and \xCE\xB2-sheet in the snow \xE2\x98\x83\n"  // α, β, U+2603
      "//\n");
  ASSERT_TRUE(parsed.ok) << parsed.report.error;
  EXPECT_EQ(parsed.refs[0].authors, (std::vector<std::string>{"Muller K.", "Astrom B."}));
  EXPECT_EQ(parsed.refs[0].title, "alpha-helix and beta-sheet in the snow ?");
  EXPECT_EQ(parsed.report.counts.dropped, 1);
}

TEST(AssignIndexNamesTest, ReferencesWithoutAnIdGetAUniqueOneFromAuthorAndYear) {
  const Parsed parsed = Parse(
      "RA   Smith J.A.;\nRL   Gene 87:11-19(1990)\nRT   one\n//\n"
      "ID   SMITH90\nRT   taken\n//\n"
      "RA   Smithers K.;\nRL   Cell 1:1(1990)\nRT   two\n//\n"
      "RT   no author\n//\n");
  ASSERT_TRUE(parsed.ok) << parsed.report.error;
  std::vector<SourceReference> refs = parsed.refs;
  std::string error;
  ASSERT_TRUE(AssignIndexNames(&refs, "refs.txt", &error)) << error;
  EXPECT_EQ(refs[0].id, "SMITH90A");  // SMITH90 is the next reference's own ID
  EXPECT_EQ(refs[1].id, "SMITH90");
  EXPECT_EQ(refs[2].id, "SMITH90B");
  EXPECT_EQ(refs[3].id, "REF");
}

TEST(AssignIndexNamesTest, DuplicateIdIsAnError) {
  std::vector<SourceReference> refs(2);
  refs[0].id = "DUP";
  refs[1].id = "DUP";
  refs[1].line = 17;
  std::string error;
  EXPECT_FALSE(AssignIndexNames(&refs, "refs.txt", &error));
  EXPECT_EQ(error, "refs.txt:17: duplicate ID DUP");
}

}  // namespace
}  // namespace velmorandet
