#include "io/number_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/text_util.h"
#include "gtest/gtest.h"
#include "io/io_block.h"
#include "io/io_fixture.h"
#include "support/bank_file_routes.h"
#include "support/fifo_guard.h"
#include "support/file_nodes.h"
#include "ui/prompts.h"

namespace velmorandet {
namespace {

using testing::DirectoryNames;
using testing::FillBuffer;
using testing::IoFixture;
using testing::kFifoLimit;
using testing::LinkTarget;
using testing::NodeType;
using testing::NumberedReferences;
using testing::ReadWholeFile;
using testing::ScopedFifo;
using testing::WriteFileBytes;

constexpr const char* kFileName = "LIST.NOM";
constexpr const char* kStructureError = " Error in NumberFile structure (numbers part)!";
constexpr const char* kByNumbersNotice = " OK! WARNING: You use version-dependent file! Continue..";
constexpr const char* kByNamesNotice = " OK, continue..";
constexpr const char* kIndexQuestion = " Indexes found.. Check numbers for correctness?";
constexpr const char* kOverflow = " Internal buffer overflow! Cut some data.. ";

// Queues the keys of a write dialogue naming kFileName and answering the index question.
void QueueWrite(IoFixture& io, char index_answer) {
  io.TypeLine(kFileName);
  io.Type(std::string(1, index_answer));
}

// The scripts end with a pause, so that a screen asking for more than the script holds is
// shown (and a test that expects it absent sees it).
void WriteList(IoFixture& io, char index_answer) {
  QueueWrite(io, index_answer);
  io.Pause();
  WriteNumberFile(io.session());
}

// Runs ReadNumberFile on kFileName; append_answer is typed when the buffer is not empty,
// index_answer (if not 0) to the index question.
void ReadList(IoFixture& io, char append_answer, char index_answer) {
  if (!io.session().buffer.Empty()) io.Type(std::string(1, append_answer));
  io.TypeLine(kFileName);
  if (index_answer != 0) io.Type(std::string(1, index_answer));
  io.Pause();
  ReadNumberFile(io.session());
}

TEST(WriteNumberFileTest, EmptyBufferGivesCountLinesAndReadsBackAsNothing) {
  struct Case {
    char index_answer;
    std::string bytes;
    const char* read_notice;
  };
  for (const Case& c :
       {Case{'n', " 0\r\n", kByNumbersNotice}, Case{'y', " 0\r\n 0\r\n", kByNamesNotice}}) {
    SCOPED_TRACE(c.index_answer);
    IoFixture io(NumberedReferences(5));
    ASSERT_TRUE(io.in_work_dir());
    WriteList(io, c.index_answer);
    EXPECT_TRUE(io.Shown(" Output finished! Continue.."));
    EXPECT_EQ(ReadWholeFile(kFileName), c.bytes);

    ReadList(io, 'y', c.index_answer == 'y' ? 'y' : 0);
    EXPECT_TRUE(io.session().buffer.Empty());
    EXPECT_TRUE(io.Shown(c.read_notice));
  }
}

TEST(WriteNumberFileTest, SevenReferencesGiveTwoLinesOfNumbersAndOfNames) {
  IoFixture io(NumberedReferences(10));
  WriteFileBytes(kFileName, "an older file that is replaced whole\r\n");
  io.Fill({2, 3, 4, 5, 6, 7, 8});
  WriteList(io, 'y');
  EXPECT_EQ(ReadWholeFile(kFileName),
            " 7\r\n"
            "2           3           4           5           6           7           \r\n"
            "8           \r\n"
            " 7\r\n"
            "REF0002     REF0003     REF0004     REF0005     REF0006     REF0007     \r\n"
            "REF0008     \r\n");
  EXPECT_EQ(testing::DirectoryNames(io.work_dir()), std::vector<std::string>{kFileName});
}

TEST(WriteNumberFileTest, NumbersAreLeftAlignedInFieldsOfTwelve) {
  EXPECT_EQ(FormatNumberPart(std::vector<std::int32_t>{2, 35, 1001}),
            " 3\r\n2           35          1001        \r\n");
  EXPECT_EQ(FormatNumberPart(std::vector<std::int32_t>{-2147483647 - 1}), " 1\r\n-2147483648 \r\n");
  EXPECT_EQ(FormatIndexPart({"A", "NINECHARS"}), " 2\r\nA           NINECHARS   \r\n");
}

TEST(WriteNumberFileTest, ReferencesWithoutIndexNamesGetPlaceholdersAndReadBackByNumbers) {
  BuildOptions no_index;
  no_index.omit_fields = {kIndexNames};
  IoFixture io(NumberedReferences(4), no_index);
  io.Fill({3, 2});
  WriteList(io, 'y');
  EXPECT_EQ(ReadWholeFile(kFileName),
            " 2\r\n3           2           \r\n 2\r\n-           -           \r\n");

  io.session().buffer.Clear();
  io.ForgetScreens();
  ReadList(io, 'y', 0);
  EXPECT_FALSE(io.Shown(kIndexQuestion));
  EXPECT_TRUE(io.Shown(kByNumbersNotice));
  EXPECT_EQ(io.Buffer(), (std::vector<std::int32_t>{3, 2}));
}

TEST(WriteNumberFileTest, EmptyNameOrEscWritesNothing) {
  for (bool escape : {false, true}) {
    IoFixture io(NumberedReferences(3));
    io.Fill({2});
    if (escape) {
      io.Type("LIST");
      io.terminal().AddKey(kKeyEsc);
    } else {
      io.TypeLine("");
    }
    WriteNumberFile(io.session());
    EXPECT_TRUE(testing::DirectoryNames(io.work_dir()).empty());
    EXPECT_FALSE(io.Shown(" Output indexes for bank version independence?"));
  }
}

TEST(WriteNumberFileTest, UncreatableFileIsReported) {
  IoFixture io(NumberedReferences(3));
  io.Fill({2});
  io.TypeLine("NO/SUCH/DIR/LIST.NOM");
  WriteNumberFile(io.session());
  EXPECT_TRUE(io.Shown("Can't open output file!"));
  EXPECT_FALSE(io.Shown(" Output indexes for bank version independence?"));
  EXPECT_TRUE(testing::DirectoryNames(io.work_dir()).empty());
}

TEST(WriteNumberFileTest, FailedWriteReportsAndKeepsTheOldFile) {
  IoFixture io(NumberedReferences(10));
  const std::string old_file = " 1\r\n5           \r\n";
  WriteFileBytes(kFileName, old_file);
  io.Fill({2, 3, 4, 5, 6, 7, 8});
  {
    testing::ScopedFileSizeLimit limit(old_file.size());
    ASSERT_TRUE(limit.active());
    WriteList(io, 'y');
  }
  EXPECT_TRUE(io.Shown(" Output error! "));
  EXPECT_FALSE(io.Shown(" Output finished! Continue.."));
  EXPECT_EQ(ReadWholeFile(kFileName), old_file);
  EXPECT_EQ(testing::DirectoryNames(io.work_dir()), std::vector<std::string>{kFileName});
}

// The program may be ended while the question waits (a closed terminal, kill): nothing of the
// new file may exist before the answer, and the old file is still whole.
TEST(WriteNumberFileTest, NothingIsCreatedBeforeTheIndexQuestionIsAnswered) {
  IoFixture io(NumberedReferences(3));
  WriteFileBytes(kFileName, " 0\r\n");
  io.Fill({2, 3});
  std::vector<std::string> at_question;
  const auto record = io.terminal().on_present;
  io.terminal().on_present = [&](const Console& console) {
    record(console);
    if (at_question.empty() &&
        ScreenText(console).find(" Output indexes for bank version independence?") !=
            std::string::npos) {
      at_question = testing::DirectoryNames(io.work_dir());
    }
  };
  WriteList(io, 'y');
  EXPECT_EQ(at_question, std::vector<std::string>{kFileName});
  EXPECT_TRUE(io.Shown(" Output finished! Continue.."));
  EXPECT_EQ(testing::DirectoryNames(io.work_dir()), std::vector<std::string>{kFileName});
  EXPECT_NE(ReadWholeFile(kFileName), " 0\r\n");
}

// The bank is read-only: a name that leads to one of its files, or that would make one, is
// refused before the question, as a file that cannot be created, and the bank stays as it was.
TEST(WriteNumberFileTest, TheBanksOwnFilesAreNeverWritten) {
  IoFixture io(NumberedReferences(3));
  ASSERT_TRUE(io.in_work_dir());
  const std::string bank_dir = io.session().bank.bank().path();
  const std::vector<std::string> names = testing::NamesLeadingIntoBank(bank_dir, io.work_dir());
  const auto files = testing::FilesWithBytes(bank_dir);
  io.Fill({2, 3});
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    io.ForgetScreens();
    io.TypeLine(name);
    WriteNumberFile(io.session());
    EXPECT_TRUE(io.Shown("Can't open output file!"));
    EXPECT_FALSE(io.Shown(" Output indexes for bank version independence?"));
  }
  EXPECT_EQ(testing::FilesWithBytes(bank_dir), files);
}

TEST(WriteNumberFileTest, ReadOnlyFileIsNotReplaced) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  IoFixture io(NumberedReferences(3));
  WriteFileBytes(kFileName, " 0\r\n");
  chmod(kFileName, 0444);
  io.Fill({2});
  io.TypeLine(kFileName);
  WriteNumberFile(io.session());
  EXPECT_TRUE(io.Shown("Can't open output file!"));
  EXPECT_EQ(ReadWholeFile(kFileName), " 0\r\n");
}

TEST(WriteNumberFileTest, FifoOrDanglingLinkGivesTheOutputErrorAndALinkIsWrittenThrough) {
  struct Case {
    const char* name;
    bool written;
  } cases[] = {{"FIFO.NOM", false}, {"DANGLING.NOM", false}, {"LINK.NOM", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IoFixture io(NumberedReferences(5));
    ASSERT_TRUE(io.in_work_dir());
    ScopedFifo fifo(io.work_dir() + "FIFO.NOM");
    ASSERT_TRUE(fifo.made());
    ASSERT_EQ(symlink("GONE.NOM", "DANGLING.NOM"), 0);
    WriteFileBytes("REAL.NOM", " 0\r\n");
    ASSERT_EQ(symlink("REAL.NOM", "LINK.NOM"), 0);
    io.Fill({3, 2});
    io.TypeLine(c.name);
    io.Type("n");
    io.Pause();

    EXPECT_TRUE(fifo.ReturnsWithin(kFifoLimit, [&] { WriteNumberFile(io.session()); }));

    EXPECT_EQ(io.Shown(" Output error! "), !c.written);
    EXPECT_EQ(io.Shown(" Output finished! Continue.."), c.written);
    EXPECT_FALSE(io.Shown("Can't open output file!"));
    EXPECT_EQ(ReadWholeFile("REAL.NOM"),
              c.written ? " 2\r\n3           2           \r\n" : " 0\r\n");
    EXPECT_EQ(NodeType("FIFO.NOM"), static_cast<mode_t>(S_IFIFO));
    EXPECT_EQ(LinkTarget("LINK.NOM"), "REAL.NOM");
    EXPECT_EQ(DirectoryNames(io.work_dir()),
              (std::vector<std::string>{"DANGLING.NOM", "FIFO.NOM", "LINK.NOM", "REAL.NOM"}));
  }
}

TEST(ReadNumberFileTest, DamagedNumbersPartIsAStructureErrorAndAddsNothing) {
  const std::vector<std::string> files = {
      " 3\r\n2           3           \r\n",  // a count of 3 with two numbers
      "",                                    // no count
      " x\r\n",
      " -1\r\n2\r\n",         // a negative count
      " 40000\r\n2 3\r\n",    // a count beyond 16 bits
      " 32767\r\n2 3 4\r\n",  // a count larger than the file holds
      " 2\r\n2 3x\r\n",
      " 2\r\n2 99999999999\r\n",  // a number beyond 32 bits
      " 2\r\n2 -\r\n",
      " 2\r\n2 " + std::string(70, '0') + "3\r\n",  // too long to be read, not cut into 0
  };
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    IoFixture io(NumberedReferences(5));
    WriteFileBytes(kFileName, file);
    io.Fill({5});
    ReadList(io, 'y', 0);
    EXPECT_TRUE(io.Shown(kStructureError));
    EXPECT_FALSE(io.Shown(kIndexQuestion));
    EXPECT_EQ(io.Buffer(), std::vector<std::int32_t>{5});
  }
}

TEST(ReadNumberFileTest, FileWithoutACompleteIndexPartIsReadByNumbers) {
  const std::vector<std::string> files = {
      " 2\r\n3 4\r\n",
      " 2\r\n3 4\r\n 3\r\nREF0006 REF0007 REF0008\r\n",  // a second count that differs
      " 2\r\n3 4\r\n 2\r\nREF0006\r\n",                  // too few names
      " 2\r\n3 4\r\n 2\r\nREF0006 -\r\n",                // a placeholder among the names
      " 2\r\n3 4\r\nREF0006 REF0007\r\n",                // no second count
  };
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    IoFixture io(NumberedReferences(8));
    WriteFileBytes(kFileName, file);
    ReadList(io, 'y', 0);
    EXPECT_FALSE(io.Shown(kIndexQuestion));
    EXPECT_TRUE(io.Shown(kByNumbersNotice));
    EXPECT_EQ(io.Buffer(), (std::vector<std::int32_t>{3, 4}));
  }
}

TEST(ReadNumberFileTest, IndexQuestionChoosesNamesOrNumbers) {
  struct Case {
    KeyCode answer;
    std::vector<std::int32_t> buffer;
    const char* notice;
  };
  const std::vector<Case> cases = {
      {KeyForChar('y'), {6, 7}, kByNamesNotice},
      {KeyForChar('n'), {3, 4}, kByNumbersNotice},
      {kKeyEsc, {6, 7}, kByNamesNotice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    IoFixture io(NumberedReferences(8));
    // Tolerant of any white space: tabs, bare line feeds, form feeds.
    WriteFileBytes(kFileName, " 2\t3\n\n   4 \v 2 REF0006\fREF0007");
    io.TypeLine(kFileName);
    io.Pause();
    io.terminal().AddKey(c.answer);
    ReadNumberFile(io.session());
    EXPECT_TRUE(io.Shown(kIndexQuestion));
    EXPECT_TRUE(io.Shown(c.notice));
    EXPECT_EQ(io.Buffer(), c.buffer);
  }
}

TEST(ReadNumberFileTest, InvalidAndAlreadyBufferedReferencesAreSkipped) {
  IoFixture io(NumberedReferences(10));  // references 2 .. 11, bound 12
  ASSERT_EQ(io.session().reference_bound, 12);
  WriteFileBytes(kFileName, " 9\r\n1 0 -5 12 13 3 4 3 11\r\n");
  io.Fill({4});
  ReadList(io, 'y', 0);
  EXPECT_EQ(io.Buffer(), (std::vector<std::int32_t>{4, 3, 11}));

  io.session().buffer.Clear();
  WriteFileBytes(kFileName, " 4\r\n2 2 2 2\r\n 4\r\nNOSUCHREF REF0005 REF0005 REF0002\r\n");
  io.Fill({2});
  ReadList(io, 'y', 'y');
  EXPECT_EQ(io.Buffer(), (std::vector<std::int32_t>{2, 5}));
}

TEST(ReadNumberFileTest, RebuiltBankFindsReferencesByIndexName) {
  std::vector<SourceReference> old_refs = NumberedReferences(6);  // REF0002 .. REF0007
  IoFixture old_bank(old_refs);
  old_bank.Fill({3, 6});
  WriteList(old_bank, 'y');
  const std::string file = ReadWholeFile(kFileName);

  // The later edition holds the same references in reverse order and one more in front.
  std::vector<SourceReference> new_refs(old_refs.rbegin(), old_refs.rend());
  SourceReference added;
  added.id = "NEW0001";
  added.title = "A REFERENCE ADDED LATER";
  new_refs.insert(new_refs.begin(), added);
  // By names REF0003 is now reference 7 and REF0006 reference 4; by numbers 3 and 6 stay.
  const std::vector<std::pair<char, std::vector<std::int32_t>>> cases = {{'y', {7, 4}},
                                                                         {'n', {3, 6}}};
  for (const auto& [answer, expected] : cases) {
    SCOPED_TRACE(answer);
    IoFixture new_bank(new_refs);
    WriteFileBytes(kFileName, file);
    ReadList(new_bank, 'y', answer);
    EXPECT_EQ(new_bank.Buffer(), expected);
  }
}

// Without reverse files the names are found in one pass over the index table, shown with the
// progress map; Esc stops that pass and adds nothing.
TEST(ReadNumberFileTest, NamesWithoutReverseFilesAreFoundInOnePassThatEscStops) {
  BuildOptions options;
  options.reverse_files = false;
  IoFixture io(NumberedReferences(300), options);  // references 2 .. 301
  WriteFileBytes(kFileName, " 3\r\n5 6 7\r\n 3\r\nREF0100 NOSUCHREF REF0002\r\n");
  ReadList(io, 'y', 'y');
  EXPECT_EQ(io.Buffer(), (std::vector<std::int32_t>{100, 2}));
  EXPECT_TRUE(io.Shown("Search map (300 objects)"));
  EXPECT_TRUE(io.Shown(kByNamesNotice));

  io.session().buffer.Clear();
  io.ForgetScreens();
  io.TypeLine(kFileName);
  io.Type("y");
  io.terminal().AddKey(kKeyEsc);  // during the pass
  ReadNumberFile(io.session());
  EXPECT_TRUE(io.Buffer().empty());
  EXPECT_FALSE(io.Shown(kByNamesNotice));
}

TEST(ReadNumberFileTest, NoAppendThenNoFileLeavesTheBufferEmpty) {
  IoFixture io(NumberedReferences(4));
  WriteFileBytes(kFileName, " 1\r\n3\r\n");
  io.Fill({2, 4});
  io.Type("n");
  io.terminal().AddKey(kKeyEsc);  // leaves the file picker without a name
  ReadNumberFile(io.session());
  EXPECT_TRUE(io.session().buffer.Empty());
}

TEST(ReadNumberFileTest, OverflowStopsAfterTheBufferPasses1998) {
  IoFixture io(NumberedReferences(2010));  // references 2 .. 2011
  FillBuffer(io.session().buffer, 2, 1990);
  std::vector<std::int32_t> numbers;
  for (std::int32_t r = 1992; r <= 2011; ++r) numbers.push_back(r);
  WriteFileBytes(kFileName, FormatNumberPart(numbers));
  ReadList(io, 'y', 0);
  EXPECT_TRUE(io.Shown(kOverflow));
  EXPECT_FALSE(io.Shown(kByNumbersNotice));
  EXPECT_EQ(io.session().buffer.Count(), 1999);
  EXPECT_EQ(io.session().buffer.At(1999), 2000);

  // A full buffer takes nothing more.
  io.ForgetScreens();
  ReadList(io, 'y', 0);
  EXPECT_TRUE(io.Shown(kOverflow));
  EXPECT_EQ(io.session().buffer.Count(), 1999);
}

TEST(ReadNumberFileTest, UnreadableFileIsReported) {
  if (geteuid() == 0) GTEST_SKIP() << "root may read any file";
  IoFixture io(NumberedReferences(3));
  WriteFileBytes(kFileName, " 1\r\n2\r\n");
  chmod(kFileName, 0);
  ReadList(io, 'y', 0);
  EXPECT_TRUE(io.Shown("Can't open read file!"));
  EXPECT_TRUE(io.session().buffer.Empty());
}

// The file chosen from the list is replaced by a FIFO while the list is shown: the reader must
// refuse it instead of waiting in open() for a writer that never comes.
TEST(ReadNumberFileTest, FileThatBecameAFifoAfterTheListIsNotWaitedOn) {
  IoFixture io(NumberedReferences(3));
  ASSERT_TRUE(io.in_work_dir());
  ScopedFifo fifo(io.work_dir() + kFileName);
  ASSERT_TRUE(fifo.made());
  ASSERT_EQ(rename(kFileName, ".fifo-to-come"), 0);  // hidden: the list does not show it
  WriteFileBytes(kFileName, " 1\r\n2\r\n");
  const auto record = io.terminal().on_present;
  bool swapped = false;
  io.terminal().on_present = [&](const Console& console) {
    record(console);
    if (!swapped && ScreenText(console).find(" Match Files in Dir ") != std::string::npos) {
      swapped = rename(".fifo-to-come", kFileName) == 0;
    }
  };
  io.TypeLine("");  // the proposed mask
  io.Pause();
  io.terminal().AddKey(kKeyEnter);  // the one file listed
  io.Pause();

  EXPECT_TRUE(fifo.ReturnsWithin(kFifoLimit, [&] { ReadNumberFile(io.session()); }))
      << "held in open()";
  EXPECT_TRUE(swapped);
  EXPECT_TRUE(io.Shown("Can't open read file!"));
  EXPECT_TRUE(io.session().buffer.Empty());
}

TEST(IoBlockTest, MenuStartsOnlyOnEnterAndRestoresTheScreen) {
  IoFixture io(NumberedReferences(3));
  const std::string before = ScreenText(io.ui().console);
  io.Type("x");  // on line 1: no operation
  io.terminal().AddKeys({kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyEnter});
  IoBlock(io.session());
  EXPECT_TRUE(io.Shown(" Select Input/Output Operation "));
  EXPECT_TRUE(io.Shown(" Esc - exit, Enter - start operation"));
  EXPECT_TRUE(io.Shown("  PRINT INFORMATION about buffer references to file"));
  EXPECT_FALSE(io.Shown(" Enter reference numbers filename->"));
  EXPECT_TRUE(io.Shown(" Open i/o file please ! "));
  EXPECT_EQ(ScreenText(io.ui().console), before);
}

TEST(IoBlockTest, MenuLayout) {
  IoFixture io(NumberedReferences(3));
  std::vector<std::string> rows;
  io.terminal().on_present = [&rows](const Console& console) {
    // The shots of the menu's window growing come before its text window is set.
    if (rows.empty() && console.WindowTop() != 1) {
      for (int row = 5; row <= 12; ++row) rows.push_back(RowText(console, row, 10, 70));
    }
  };
  io.Pause();
  IoBlock(io.session());
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_NE(rows[0].find(" Select Input/Output Operation "), std::string::npos);
  EXPECT_EQ(rows[1], "  OUTPUT FROM BUFFER object numbers and indexes to file      ");
  EXPECT_EQ(rows[2], "  READ TO BUFFER object numbers from file                    ");
  EXPECT_EQ(rows[3], "  OPEN/CLOSE PRINT FILE for references data output           ");
  EXPECT_EQ(rows[4], "  SPECIFY INFORMATION FIELDS for output                      ");
  EXPECT_EQ(rows[5], "  PRINT INFORMATION about buffer references to file          ");
  EXPECT_EQ(rows[6].find_first_not_of("\u2550"), std::string::npos) << "separator row";
  EXPECT_EQ(rows[7].rfind(" Esc - exit, Enter - start operation", 0), 0u) << "footer row";
}

TEST(IoBlockTest, FirstTwoLinesWriteAndReadNumberFiles) {
  IoFixture io(NumberedReferences(5));
  io.Fill({4, 2});
  io.terminal().AddKey(kKeyEnter);
  QueueWrite(io, 'n');
  io.terminal().AddIdle(kNoticeMs);  // lets the notice time out
  io.terminal().AddKeys({kKeyDown, kKeyEnter});
  io.Type("n");  // empty the buffer
  io.TypeLine(kFileName);
  IoBlock(io.session());
  EXPECT_EQ(ReadWholeFile(kFileName), " 2\r\n4           2           \r\n");
  EXPECT_EQ(io.Buffer(), (std::vector<std::int32_t>{4, 2}));
  EXPECT_TRUE(io.Shown(kByNumbersNotice));
}

}  // namespace
}  // namespace velmorandet
