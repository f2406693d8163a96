// A bank grown by --add: its references keep their numbers and index names, duplicates of them
// are merged instead of added, taken names are made unique, the result is the bank a build of the
// same references writes, and neither a failure, a kill nor the swap itself spoils the old bank
// or what a reader that has it open sees.
#include "growth/bank_growth.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bank/field_tables.h"
#include "genrefs/reference_generator.h"
#include "gtest/gtest.h"
#include "formats/line_format_reader.h"
#include "search/number_file_format.h"
#include "support/directory_names.h"
#include "support/fixture_bank.h"
#include "tools/program_runner.h"

namespace velmorandet::testing {
namespace {

namespace fs = std::filesystem;

// References 2..5 of the bank that grows.
std::vector<SourceReference> OldReferences() {
  return {
      MakeReference("SMITH90", {"Smith J.A.", "Jones B."}, "Nucleotide sequence of the recA gene",
                    "J. Mol. Biol. 215:403-410(1990)", {"DNA repair"}, "",
                    "PMID 111; DOI 10.1/AAA"),
      MakeReference("KAY91", {"Kay B."}, "ABC transporters", "Cell 5:1-9(1991)", {},
                    "An abstract of the transporters."),
      MakeReference("ZETA85", {"Zeta Q."}, "Zinc fingers", "Nature 1:2-3(1985)"),
      MakeReference("PM222", {"Lee K."}, "Kinase cascade", "Cell 6:1-2(1992)", {}, "", "PMID 222"),
  };
}

// Three of them already in the bank (by DOI, by title, first author and year, by PMID), one
// new under a name the bank holds, one new under a free name.
std::vector<NewReference> Additions() {
  return {
      {MakeReference("RECA", {"Smith J."}, "The recA gene", "", {},
                     "The recA gene encodes a protein.", "DOI 10.1/aaa"),
       "new.bib: record 1"},
      {MakeReference("TRANS", {"Kay B.", "Other C."}, "ABC Transporters.", "Cell 5:1-9(1991)"),
       "new.bib: record 2"},
      {MakeReference("KAY91", {"Kay B."}, "Aardvark proteins", "Cell 7:1-2(1993)"),
       "new.bib: record 3"},
      {MakeReference("CASCADE", {"Lee K."}, "A cascade", "", {}, "", "PMID 222"),
       "new.bib: record 4"},
      {MakeReference("FRESH99", {"Fresh F."}, "Fresh work", "Cell 8:1-2(1999)"),
       "new.bib: record 5"},
  };
}

// What the grown bank must hold: the old references, the first with the abstract of its
// duplicate, then the two new ones, the first renamed.
std::vector<SourceReference> GrownReferences() {
  std::vector<SourceReference> refs = OldReferences();
  refs[0].abstract = "The recA gene encodes a protein.";
  std::vector<NewReference> additions = Additions();
  additions[2].ref.id = "KAY91A";
  refs.push_back(additions[2].ref);
  refs.push_back(additions[4].ref);
  return refs;
}

std::unique_ptr<TestBank> OpenBank(const std::string& dir) {
  return std::make_unique<TestBank>(dir);
}

std::vector<SourceReference> ReadAll(const std::string& dir) {
  const std::unique_ptr<TestBank> bank = OpenBank(dir);
  std::vector<SourceReference> refs;
  const std::int32_t bound = ReadReferenceBound(*bank);
  for (std::int32_t r = 2; r < bound; ++r) refs.push_back(ReadReference(*bank, r));
  return refs;
}

// Every file of a directory, name to bytes.
std::map<std::string, std::string> FilesOf(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    files[entry.path().filename().string()] = ReadWholeFile(entry.path().string());
  }
  return files;
}

bool Grow(const std::string& dir, std::vector<NewReference> additions, GrowthReport* report,
          std::string* error, BuildOptions options = {}) {
  BuildSummary summary;
  options.threads = 3;
  return GrowBank(dir, std::move(additions), options, nullptr, &summary, report, error);
}

TEST(BankGrowthTest, KeepsNumbersAndNamesMergesDuplicatesAndRenamesTakenNames) {
  const FixtureBank bank(OldReferences());
  GrowthReport report;
  std::string error;
  ASSERT_TRUE(Grow(bank.dir(), Additions(), &report, &error)) << error;
  ExpectSameReferences(ReadAll(bank.dir()), GrownReferences());
  ExpectSoundBank(bank.dir());
  EXPECT_EQ(report.kept, 4);
  EXPECT_EQ(report.added, 2);
  EXPECT_EQ(report.merged, 3);
  EXPECT_EQ(report.renamed, 1);
  EXPECT_EQ(report.notes,
            (std::vector<std::string>{
                "new.bib: record 1: merged into bank 2 (SMITH90) (same DOI 10.1/AAA)",
                "new.bib: record 2: merged into bank 3 (KAY91) (same title, first author and year)",
                "new.bib: record 4: merged into bank 5 (PM222) (same PMID 222)",
                "new.bib: record 3: index name KAY91 renamed KAY91A (KAY91 is taken in the bank)",
            }));
}

TEST(BankGrowthTest, TheGrownBankIsTheBankABuildOfTheSameReferencesWrites) {
  for (const bool reverse_files : {true, false}) {
    SCOPED_TRACE(reverse_files ? "with reverse files" : "without reverse files");
    BuildOptions options;
    options.reverse_files = reverse_files;
    const FixtureBank grown(OldReferences(), options);
    GrowthReport report;
    std::string error;
    ASSERT_TRUE(Grow(grown.dir(), Additions(), &report, &error)) << error;
    const FixtureBank built(GrownReferences(), options);
    EXPECT_EQ(FilesOf(grown.dir()), FilesOf(built.dir()));
  }
}

TEST(BankGrowthTest, SavedNumberFilesKeepTheirMeaning) {
  const FixtureBank bank(OldReferences());
  const std::unique_ptr<TestBank> before_bank = OpenBank(bank.dir());
  const Bank& before = *before_bank;
  const std::vector<ReferenceNumber> saved = {5, 2, 4};
  const std::vector<std::string> names = IndexNamesOf(before, saved);
  GrowthReport report;
  std::string error;
  ASSERT_TRUE(Grow(bank.dir(), Additions(), &report, &error)) << error;
  const std::unique_ptr<TestBank> after_bank = OpenBank(bank.dir());
  const Bank& after = *after_bank;
  EXPECT_EQ(IndexNamesOf(after, saved), names) << "read by numbers";
  ScanProgress quiet;
  EXPECT_EQ(ReferencesOfIndexNames(after, names, quiet), saved) << "read by index names";
}

TEST(BankGrowthTest, TheBankKeepsItsMakeUp) {
  BuildOptions options;
  options.omit_fields = {kIndexNames, kAbstracts};
  options.reverse_files = false;
  options.motif_index = false;
  const FixtureBank bank(OldReferences(), options);
  GrowthReport report;
  std::string error;
  ASSERT_TRUE(Grow(bank.dir(), Additions(), &report, &error)) << error;
  const std::unique_ptr<TestBank> grown_bank = OpenBank(bank.dir());
  const Bank& grown = *grown_bank;
  EXPECT_FALSE(grown.FieldPresent(kIndexNames)) << "the bank had no index names";
  EXPECT_TRUE(grown.FieldPresent(kAbstracts)) << "a field left out only for want of values "
                                                 "is written once references have some";
  for (const std::string& name : DirectoryNameSet(bank.dir())) {
    EXPECT_FALSE(name.ends_with(".rev") || name.ends_with(".REV")) << name;
    EXPECT_NE(name, "abmotif.ban") << "the bank had no motif index";
  }
  EXPECT_EQ(ReadReferenceBound(grown), 2 + 4 + 2);
}

TEST(BankGrowthTest, AFailedAdditionLeavesTheBankAsItWas) {
  const FixtureBank bank(OldReferences());
  const fs::path parent = fs::path(bank.dir()).parent_path().parent_path();
  const auto before = FilesOf(bank.dir());
  const std::set<std::string> beside = DirectoryNameSet(parent.string());
  std::vector<NewReference> bad = Additions();
  bad[4].ref.title = "Bad \xC8 byte";
  GrowthReport report;
  std::string error;
  EXPECT_FALSE(Grow(bank.dir(), bad, &report, &error));
  EXPECT_NE(error.find("cannot store"), std::string::npos) << error;
  EXPECT_EQ(FilesOf(bank.dir()), before);
  EXPECT_EQ(DirectoryNameSet(parent.string()), beside) << "no temporary directory left";

  TempDir empty;
  EXPECT_FALSE(Grow(empty.path(), Additions(), &report, &error));
  EXPECT_NE(error.find("no bank to add to"), std::string::npos) << error;
  EXPECT_TRUE(DirectoryNameSet(empty.path()).empty());
}

TEST(BankGrowthTest, AReaderThatHasTheBankOpenKeepsReadingTheOldFiles) {
  const FixtureBank bank(OldReferences());
  const std::unique_ptr<TestBank> reader_bank = OpenBank(bank.dir());
  const Bank& reader = *reader_bank;  // as the browser opens it at start-up
  const std::int32_t bound = ReadReferenceBound(reader);
  GrowthReport report;
  std::string error;
  ASSERT_TRUE(Grow(bank.dir(), Additions(), &report, &error)) << error;
  // The new bank stores its texts in other places (Aardvark comes first), so a file of it read
  // through the old tables would give other texts.
  EXPECT_EQ(ReadReferenceBound(reader), bound);
  std::vector<SourceReference> seen;
  for (std::int32_t r = 2; r < bound; ++r) seen.push_back(ReadReference(reader, r));
  ExpectSameReferences(seen, OldReferences());
}

// ---- The program ----

std::string LinesOf(const std::vector<SourceReference>& refs) {
  std::string text;
  for (const SourceReference& ref : refs) {
    text += "ID   " + ref.id + "\n";
    if (!ref.authors.empty()) {
      text += "RA   ";
      for (std::size_t i = 0; i < ref.authors.size(); ++i) {
        text += ref.authors[i] + (i + 1 < ref.authors.size() ? ", " : ";\n");
      }
    }
    text += "RT   " + ref.title + "\n";
    if (!ref.journal.empty()) text += "RL   " + ref.journal + "\n";
    if (!ref.keywords.empty()) {
      text += "KW   ";
      for (std::size_t i = 0; i < ref.keywords.size(); ++i) {
        text += ref.keywords[i] + (i + 1 < ref.keywords.size() ? "; " : "\n");
      }
    }
    if (!ref.abstract.empty()) text += "AB   " + ref.abstract + "\n";
    if (!ref.cc.empty()) text += "CC   " + ref.cc + "\n";
    text += "//\n";
  }
  return text;
}

class AddProgramTest : public ::testing::Test {
 protected:
  ProgramRun Mkbank(const std::vector<std::string>& args) {
    return RunProgram(BuiltProgram("velmorandet-mkbank"), args, work_.path());
  }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(work_.path() + name, std::ios::binary) << text;
  }
  std::string Path(const std::string& name) const { return work_.path() + name; }
  bool TemporaryDirectoryShows(const std::string& name) const {
    for (int i = 0; i < 60000; ++i) {
      if (TemporaryDirectoryThere(name)) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
  }
  bool TemporaryDirectoryThere(const std::string& name) const {
    for (const std::string& entry : DirectoryNameSet(work_.path())) {
      if (entry.starts_with("." + name + ".tmp-")) return true;
    }
    return false;
  }

  TempDir work_;
};

TEST_F(AddProgramTest, ReportsMergesAndRenamesAndSaysWhatItDid) {
  std::vector<SourceReference> additions;
  for (const NewReference& addition : Additions()) additions.push_back(addition.ref);
  Write("old.txt", LinesOf(OldReferences()));
  Write("new.txt", LinesOf(additions));
  ASSERT_EQ(Mkbank({"old.txt", "-o", "BANK", "--quiet"}).status, 0);
  const ProgramRun run = Mkbank({"--add", "new.txt", "-o", "BANK"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err,
            "new.txt:1: merged into bank 2 (SMITH90) (same DOI 10.1/AAA)\n"
            "new.txt:7: merged into bank 3 (KAY91) (same title, first author and year)\n"
            "new.txt:17: merged into bank 5 (PM222) (same PMID 222)\n"
            "new.txt:12: index name KAY91 renamed KAY91A (KAY91 is taken in the bank)\n");
  EXPECT_NE(run.out.find("BANK: 6 references"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("; 4 kept, 2 added, 3 already in the bank, 1 renamed; 5 references read,"),
            std::string::npos)
      << run.out;
  ExpectSameReferences(ReadAll(Path("BANK/")), GrownReferences());
}

TEST_F(AddProgramTest, RefusesWhatIsNoBankAndBadInputWithExitTwo) {
  Write("new.txt", LinesOf({OldReferences()[0]}));
  const ProgramRun missing = Mkbank({"--add", "new.txt", "-o", "NOSUCH"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("NOSUCH: no bank to add to"), std::string::npos) << missing.err;
  EXPECT_FALSE(fs::exists(Path("NOSUCH")));
  ASSERT_EQ(Mkbank({"new.txt", "-o", "BANK", "--quiet"}).status, 0);
  const auto before = FilesOf(Path("BANK"));
  Write("bad.txt", "RT   A title\nXX   what is this\n//\n");
  const ProgramRun bad = Mkbank({"--add", "bad.txt", "-o", "BANK"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("bad.txt:2:"), std::string::npos) << bad.err;
  EXPECT_EQ(FilesOf(Path("BANK")), before);
  EXPECT_EQ(Mkbank({"new.txt", "-o", "BANK", "--timings"}).status, 2) << "--timings needs --add";
  // A damaged bank is not built again.
  fs::resize_file(Path("BANK/ti_rt.ban"), fs::file_size(Path("BANK/ti_rt.ban")) - 8);
  const auto damaged = FilesOf(Path("BANK"));
  const ProgramRun refused = Mkbank({"--add", "new.txt", "-o", "BANK"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("ti_rt.ban"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("velmorandet-check"), std::string::npos) << refused.err;
  EXPECT_EQ(FilesOf(Path("BANK")), damaged);
}

TEST_F(AddProgramTest, AKilledAdditionLeavesTheOldBankWholeAndTheNextOneCleansUp) {
  std::istringstream generated(genrefs::GeneratedLines(11, 40000));
  std::vector<SourceReference> refs;
  ParseReport parsed;
  ASSERT_TRUE(ParseReferences(generated, "generated", &refs, &parsed)) << parsed.error;
  std::string error;
  ASSERT_TRUE(WriteBank(refs, Path("BANK"), {}, &error)) << error;
  Write("new.txt", LinesOf({Additions()[4].ref}));
  const auto before = FilesOf(Path("BANK"));
  // SIGTERM first: a stale directory of the SIGKILL would show before the next addition runs.
  for (const int signal_number : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal_number));
    StartedProgram program(BuiltProgram("velmorandet-mkbank"),
                           {"--add", "new.txt", "-o", "BANK", "--quiet"},
                           {.work_dir = work_.path(), .input_path = "/dev/null"});
    ASSERT_TRUE(TemporaryDirectoryShows("BANK"));
    program.Signal(signal_number);
    int ended_by = 0;
    const ProgramRun run = program.Wait(&ended_by);
    ASSERT_EQ(ended_by, signal_number) << "the addition ended before the signal: " << run.err;
    EXPECT_EQ(FilesOf(Path("BANK")), before);
    ExpectSoundBank(Path("BANK/"));
    // Killed, it could not clean up; ended by a signal it can catch, it did.
    EXPECT_EQ(TemporaryDirectoryThere("BANK"), signal_number == SIGKILL);
  }
  const ProgramRun again = Mkbank({"--add", "new.txt", "-o", "BANK", "--quiet"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_FALSE(TemporaryDirectoryThere("BANK")) << "the stale one is removed";
  EXPECT_EQ(ReadReferenceBound(*OpenBank(Path("BANK/"))), 40000 + 3);
  ExpectSoundBank(Path("BANK/"));
}

}  // namespace
}  // namespace velmorandet::testing
