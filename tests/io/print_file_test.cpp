#include "io/print_file.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "io/io_fixture.h"
#include "io/io_block.h"
#include "io/number_file.h"
#include "support/bank_file_routes.h"
#include "support/fifo_guard.h"
#include "ui/prompts.h"

namespace velmorandet {
namespace {

using testing::IoFixture;
using testing::kFifoLimit;
using testing::MakeReference;
using testing::ReadWholeFile;
using testing::ScopedFifo;
using testing::WriteFileBytes;

constexpr const char* kPrintName = "OUT.TXT";

// References 2, 3 and 4.
std::vector<SourceReference> SmallBank() {
  return {
      MakeReference("AB12", {"Smith J."}, "Short \"quoted\" title", "J. Mol. Biol. 12:34-56(1990)",
                    {"DNA", "Repair"}, "One sentence."),
      MakeReference("CD34", {"Smith J.", "Jones K."}, "Second title", "Nature 406:959-964(2000)"),
      MakeReference("EF56", {"Alpha A.", "Beta B.", "Gamma G."}, "Third title", "Cell 1:1-2(1991)"),
  };
}

void OpenPrintFile(IoFixture& io, const std::string& name = kPrintName) {
  io.TypeLine(name);
  TogglePrintFile(io.session());
}

// Opens the print file, prints the references in the session's style, closes it and returns
// what the file holds.
std::string PrintAll(IoFixture& io, const std::vector<std::int32_t>& refs) {
  OpenPrintFile(io);
  EXPECT_TRUE(io.session().print.open());
  for (std::int32_t r : refs) EXPECT_EQ(PrintReference(io.session(), r), 1);
  TogglePrintFile(io.session());
  EXPECT_FALSE(io.session().print.open());
  return ReadWholeFile(kPrintName);
}

std::string PrintAll(IoFixture& io, const std::vector<std::int32_t>& refs, OutputStyle style) {
  io.session().print.style = style;
  return PrintAll(io, refs);
}

TEST(AppendWrappedFieldTest, BreaksAtTheLastBreakCharacterWithinTheLine) {
  const std::string a68(68, 'a'), a73(73, 'a'), a60(60, 'a'), b20(20, 'b');
  struct Case {
    std::string prefix, text, expected;
  };
  const std::vector<Case> cases = {
      {"RT   ", "", "RT   \r\n"},
      {"RT   ", a73, "RT   " + a73 + "\r\n"},                         // fits exactly
      {"RT   ", a68 + " bbbbbbbbbb", "RT   " + a68 + " \r\n     bbbbbbbbbb\r\n"},
      {"RT   ", a73 + " tail", "RT   " + a73 + " \r\n     tail\r\n"},  // break at the 74th
      {"RT   ", a60 + "-" + b20, "RT   " + a60 + "-\r\n     " + b20 + "\r\n"},
      {"RT   ", a60 + "," + b20, "RT   " + a60 + ",\r\n     " + b20 + "\r\n"},
      {"RT   ", a60 + "." + b20, "RT   " + a60 + ".\r\n     " + b20 + "\r\n"},
      {"RT   ", a73 + "a tail", "RT   " + a73 + "a tail\r\n"},  // no break at or before 74th
      {"RT   ", " " + a73 + "a", "RT    " + a73 + "a\r\n"},      // the first character never
      {"RT   ", std::string(100, 'x'), "RT   " + std::string(100, 'x') + "\r\n"},
      {"AB ", a73 + "aa " + b20, "AB " + a73 + "aa \r\n   " + b20 + "\r\n"},
      {"", std::string(78, 'c') + " d", std::string(78, 'c') + " \r\nd\r\n"},
      {"KW   ", a68 + " " + a68 + " " + b20,
       "KW   " + a68 + " \r\n     " + a68 + " \r\n     " + b20 + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix + "|" + c.text);
    std::string out;
    AppendWrappedField(out, c.prefix, c.text);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(PrintReferenceTest, VizAzerIefLikeFormatWritesEveryMarkedField) {
  IoFixture io(SmallBank());
  EXPECT_EQ(PrintAll(io, {2, 3}, OutputStyle::kVizAzerIefLike),
            "ID   AB12              (Velmorandet bank N 2)\r\n"
            "RA   Smith J.;\r\n"
            "RT   Short \"quoted\" title\r\n"
            "RL   J. Mol. Biol. 12:34-56(1990)\r\n"
            "KW   DNA; Repair\r\n"
            "AB One sentence.\r\n"
            "//\r\n"
            "ID   CD34              (Velmorandet bank N 3)\r\n"
            "RA   Smith J., Jones K.;\r\n"
            "RT   Second title\r\n"
            "RL   Nature 406:959-964(2000)\r\n"
            "//\r\n");
}

TEST(PrintReferenceTest, PaperReferencesListJoinsAuthorsAndDropsQuotes) {
  IoFixture io(SmallBank());
  EXPECT_EQ(PrintAll(io, {2, 3, 4}, OutputStyle::kPaperReferencesList),
            "Smith J.\r\n"
            "   Short quoted title\r\n"
            "   J. Mol. Biol. 12:34-56(1990)\r\n"
            "\r\n"
            "Smith J. and Jones K.\r\n"
            "   Second title\r\n"
            "   Nature 406:959-964(2000)\r\n"
            "\r\n"
            "Alpha A., Beta B. and Gamma G.\r\n"
            "   Third title\r\n"
            "   Cell 1:1-2(1991)\r\n"
            "\r\n");
}

TEST(PrintReferenceTest, ClearedMarksLeaveOnlyTheEndLine) {
  IoFixture io(SmallBank());
  io.session().print.marks = {false, false, false, false, false, false};
  EXPECT_EQ(PrintAll(io, {2, 3}, OutputStyle::kVizAzerIefLike), "//\r\n//\r\n");
}

TEST(PrintReferenceTest, EachMarkControlsItsLine) {
  IoFixture io(SmallBank());
  io.session().print.marks = {false, true, false, true, false, true};
  EXPECT_EQ(PrintAll(io, {2}, OutputStyle::kVizAzerIefLike),
            "RA   Smith J.;\r\n"
            "RL   J. Mol. Biol. 12:34-56(1990)\r\n"
            "AB One sentence.\r\n"
            "//\r\n");
}

TEST(PrintReferenceTest, FieldsAbsentFromTheBankAreLeftOut) {
  BuildOptions options;
  options.omit_fields = {kAuthors, kAbstracts, kKeywords};
  IoFixture io(SmallBank(), options);
  EXPECT_EQ(PrintAll(io, {3}, OutputStyle::kVizAzerIefLike),
            "ID   CD34              (Velmorandet bank N 3)\r\n"
            "RT   Second title\r\n"
            "RL   Nature 406:959-964(2000)\r\n"
            "//\r\n");
  io.session().print.style = OutputStyle::kPaperReferencesList;
  EXPECT_EQ(PrintAll(io, {3}),
            "ID   CD34              (Velmorandet bank N 3)\r\n"
            "RT   Second title\r\n"
            "RL   Nature 406:959-964(2000)\r\n"
            "//\r\n"
            "   Second title\r\n"
            "   Nature 406:959-964(2000)\r\n"
            "\r\n");
}

TEST(PrintReferenceTest, LongTextsWrap) {
  const std::string long_title = std::string(68, 'T') + " continues here";
  const std::string word(100, 'W');
  const std::string abstract =
      std::string(70, 'a') + " " + std::string(70, 'b') + " " + std::string(70, 'c');
  IoFixture io({MakeReference("LONG1", {"Smith J."}, long_title, "", {}, abstract),
                MakeReference("LONG2", {"Smith J."}, word)});
  io.session().print.marks = {false, false, true, false, false, true};
  EXPECT_EQ(PrintAll(io, {2, 3}, OutputStyle::kVizAzerIefLike),
            "RT   " + std::string(68, 'T') + " \r\n"
            "     continues here\r\n"
            "AB " + std::string(70, 'a') + " \r\n"
            "   " + std::string(70, 'b') + " \r\n"
            "   " + std::string(70, 'c') + "\r\n"
            "//\r\n"
            "RT   " + word + "\r\n"
            "//\r\n");
}

TEST(PrintReferenceTest, IdLineCutsTheIndexNameToFifteen) {
  IoFixture io({MakeReference("ABCDEFGHIJKLMNOPQRST", {"Smith J."}, "A title")});
  io.session().print.marks = {true, false, false, false, false, false};
  EXPECT_EQ(PrintAll(io, {2}, OutputStyle::kVizAzerIefLike),
            "ID   ABCDEFGHIJKLMNO   (Velmorandet bank N 2)\r\n//\r\n");
}

TEST(PrintReferenceTest, ReopenedPrintFileKeepsEarlierOutput) {
  IoFixture io(SmallBank());
  io.session().print.marks = {true, false, false, false, false, false};
  const std::string once = "ID   CD34              (Velmorandet bank N 3)\r\n//\r\n";
  EXPECT_EQ(PrintAll(io, {3}, OutputStyle::kVizAzerIefLike), once);
  EXPECT_TRUE(io.Shown(" Current output file closed! Continue.."));
  EXPECT_EQ(PrintAll(io, {3}), once + once);
}

TEST(PrintReferenceTest, WithoutPrintFileAsksForOne) {
  IoFixture io(SmallBank());
  EXPECT_EQ(PrintReference(io.session(), 2), 0);
  EXPECT_TRUE(io.Shown(" Set i/o file please ! "));
}

TEST(PrintReferenceTest, UnopenableFileLeavesThePrintFileClosed) {
  IoFixture io(SmallBank());
  OpenPrintFile(io, "NO/SUCH/DIR/OUT.TXT");
  EXPECT_FALSE(io.session().print.open());
  io.TypeLine("");
  TogglePrintFile(io.session());
  EXPECT_FALSE(io.session().print.open());
}

// The bank is read-only: a name that leads to one of its files, or that would make one, is not
// opened, as a file that cannot be opened, and the bank stays as it was.
TEST(PrintReferenceTest, TheBanksOwnFilesAreNeverThePrintFile) {
  IoFixture io(SmallBank());
  ASSERT_TRUE(io.in_work_dir());
  const std::string bank_dir = io.session().bank.bank().path();
  const std::vector<std::string> names = testing::NamesLeadingIntoBank(bank_dir, io.work_dir());
  const auto files = testing::FilesWithBytes(bank_dir);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    OpenPrintFile(io, name);
    EXPECT_FALSE(io.session().print.open());
    EXPECT_EQ(PrintReference(io.session(), 2), 0);
    if (io.session().print.open()) TogglePrintFile(io.session());
  }
  EXPECT_EQ(testing::FilesWithBytes(bank_dir), files);
}

TEST(PrintReferenceTest, FifoIsNotTakenAsThePrintFileNorWaitedOn) {
  IoFixture io(SmallBank());
  ScopedFifo fifo(io.work_dir() + "PRINTER.TXT");
  ASSERT_TRUE(fifo.made());
  EXPECT_TRUE(fifo.ReturnsWithin(kFifoLimit, [&] { OpenPrintFile(io, "PRINTER.TXT"); }))
      << "held in open()";
  EXPECT_FALSE(io.session().print.open());
}

TEST(PrintReferenceTest, FullDiskGivesTheOutputError) {
  IoFixture io(SmallBank());
  OpenPrintFile(io, "/dev/full");
  ASSERT_TRUE(io.session().print.open());
  EXPECT_EQ(PrintReference(io.session(), 2), 0);
  EXPECT_TRUE(io.Shown(" Output error! "));
  ClosePrintFile(io.session());
  EXPECT_FALSE(io.session().print.open());
}

TEST(PrintReferenceTest, FailedWriteLeavesNoPartialReference) {
  IoFixture io(SmallBank());
  WriteFileBytes(kPrintName, "OLD\r\n");
  OpenPrintFile(io);
  ASSERT_TRUE(io.session().print.open());
  {
    testing::ScopedFileSizeLimit limit(5 + 10);
    ASSERT_TRUE(limit.active());
    EXPECT_EQ(PrintReference(io.session(), 2), 0);
  }
  EXPECT_TRUE(io.Shown(" Output error! "));
  EXPECT_EQ(ReadWholeFile(kPrintName), "OLD\r\n");
  io.session().print.marks = {false, false, false, false, false, false};
  EXPECT_EQ(PrintReference(io.session(), 2), 1);  // the file stays usable
  ClosePrintFile(io.session());
  EXPECT_EQ(ReadWholeFile(kPrintName), "OLD\r\n//\r\n");
}

TEST(PrintReferenceTest, MenuPrintsTheBufferInOrder) {
  IoFixture io(SmallBank());
  io.session().print.marks = {true, false, false, false, false, false};
  io.Fill({4, 2});
  // Line 3 opens the print file, line 5 prints the buffer, line 3 closes the file again.
  io.terminal().AddKeys({kKeyDown, kKeyDown, kKeyEnter});
  io.TypeLine(kPrintName);
  io.terminal().AddKeys({kKeyDown, kKeyDown, kKeyEnter});
  io.terminal().AddIdle(kNoticeMs);
  io.terminal().AddKeys({kKeyUp, kKeyUp, kKeyEnter});
  IoBlock(io.session());
  EXPECT_TRUE(io.Shown(" Output finished! Continue.."));
  EXPECT_FALSE(io.session().print.open());
  EXPECT_EQ(ReadWholeFile(kPrintName),
            "ID   EF56              (Velmorandet bank N 4)\r\n//\r\n"
            "ID   AB12              (Velmorandet bank N 2)\r\n//\r\n");
}

TEST(PrintReferenceTest, MenuStopsAtTheFirstOutputError) {
  IoFixture io(SmallBank());
  io.Fill({2, 3, 4});
  OpenPrintFile(io, "/dev/full");
  ASSERT_TRUE(io.session().print.open());
  io.terminal().AddKeys({kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyEnter});
  IoBlock(io.session());
  EXPECT_TRUE(io.Shown(" Output error! "));
  EXPECT_FALSE(io.Shown(" Output finished! Continue.."));
  ClosePrintFile(io.session());
}

// The attribute of the first cell of a mark line (row 1..6 of the panel, screen row 9 + row).
std::uint8_t MarkLineAttr(const Console& console, int row) {
  return console.At(21, 9 + row).attr;
}

TEST(ChooseOutputStyleTest, FirstLineChoosesThePaperList) {
  IoFixture io(SmallBank());
  io.Pause();
  io.terminal().AddKey(kKeyEnter);
  io.Pause();
  ChooseOutputStyle(io.session());
  EXPECT_EQ(io.session().print.style, OutputStyle::kPaperReferencesList);
  EXPECT_TRUE(io.Shown(" Select Output Style "));
  EXPECT_TRUE(io.Shown(" Paper References List"));
  EXPECT_FALSE(io.Shown(" (Un)Mark Output Fields "));

  io.terminal().AddKeys({kKeyDown, KeyForChar('x')});  // not Enter: nothing chosen, then Esc
  ChooseOutputStyle(io.session());
  EXPECT_EQ(io.session().print.style, OutputStyle::kPaperReferencesList);
}

TEST(ChooseOutputStyleTest, MarkWindowShowsAndFlipsTheMarks) {
  constexpr std::uint8_t kYellowOnGreen = 0x2E, kBrownOnGreen = 0x26;
  IoFixture io(SmallBank());
  io.session().print.style = OutputStyle::kPaperReferencesList;
  io.session().print.marks = {true, true, false, true, false, true};
  std::vector<Console> consoles;
  io.terminal().on_present = [&consoles](const Console& console) {
    if (RowText(console, 9).find(" (Un)Mark Output Fields ") != std::string::npos) {
      consoles.push_back(console);
    }
  };
  // Line 2 of the style box; in the mark window Enter on line 1 (ID) and, moved on by it, on
  // line 2 (RA); then Down to line 4 (RL) and Enter; Esc.
  io.terminal().AddKeys({kKeyDown, kKeyEnter});
  io.Pause();
  io.terminal().AddKeys({kKeyEnter, kKeyEnter, kKeyDown, kKeyEnter});
  io.Pause();
  ChooseOutputStyle(io.session());
  EXPECT_EQ(io.session().print.style, OutputStyle::kVizAzerIefLike);
  EXPECT_EQ(io.session().print.marks,
            (std::array<bool, 6>{false, false, false, false, false, true}));

  ASSERT_FALSE(consoles.empty());
  const Console& first = consoles.front();  // highlight on line 1
  EXPECT_EQ(RowText(first, 10, 20, 65).substr(0, 18), " INDEX and bank N ");
  EXPECT_EQ(RowText(first, 15, 20, 65).substr(0, 9), " ABSTRACT");
  EXPECT_EQ(MarkLineAttr(first, 2), kYellowOnGreen);
  EXPECT_EQ(MarkLineAttr(first, 3), kBrownOnGreen);
  EXPECT_EQ(MarkLineAttr(first, 6), kYellowOnGreen);
  const Console& last = consoles.back();  // highlight on line 5 after the last Enter
  EXPECT_EQ(MarkLineAttr(last, 1), kBrownOnGreen);
  EXPECT_EQ(MarkLineAttr(last, 2), kBrownOnGreen);
  EXPECT_EQ(MarkLineAttr(last, 4), kBrownOnGreen);
  EXPECT_EQ(MarkLineAttr(last, 6), kYellowOnGreen);
}

TEST(ChooseOutputStyleTest, EnterOnTheLastMarkLineMovesToTheFirst) {
  IoFixture io(SmallBank());
  // Up from line 1 wraps to line 6; Enter flips ABSTRACT and moves to line 1; Enter flips ID.
  io.terminal().AddKeys({kKeyDown, kKeyEnter, kKeyUp, kKeyEnter, kKeyEnter});
  ChooseOutputStyle(io.session());
  EXPECT_EQ(io.session().print.marks,
            (std::array<bool, 6>{false, true, true, true, true, false}));
}

}  // namespace
}  // namespace velmorandet
