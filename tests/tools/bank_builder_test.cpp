// The bank builder: a bank built from references reads back exactly through the storage layer
// (values, dictionary order, shared texts, reverse files, counts, journals, bank map), with and
// without reverse files and with fields left out; a failed build leaves nothing behind.
#include "mkbank/bank_builder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "bank/bank_map.h"
#include "bank/conversion.h"
#include "bank/dictionary.h"
#include "bank/record_access.h"
#include "genrefs/reference_generator.h"
#include "gtest/gtest.h"
#include "mkbank/index_names.h"
#include "bank/text_coder.h"
#include "formats/line_format_reader.h"
#include "support/directory_names.h"
#include "support/field_values.h"
#include "support/fixture_bank.h"

namespace velmorandet {
namespace {

namespace fs = std::filesystem;
using testing::TestBank;
using testing::DictionaryTexts;
using testing::DirectoryNames;
using testing::DirectoryNameSet;
using testing::FixtureBank;
using testing::MakeReference;
using testing::ReadReference;
using testing::ReadWholeFile;
using testing::StoredValuesOf;
using testing::TempDir;

constexpr FieldKind kDictionaryFields[] = {kIndexNames, kTitles, kCcField, kJournalReferences,
                                     kAuthors, kKeywords};

// Shared values, values that differ only in letter case, a reference without an ID, without
// authors, without a title, a journal reference without a journal name, a long abstract.
std::vector<SourceReference> SampleReferences() {
  std::string long_abstract;
  while (long_abstract.size() < 12000) {
    long_abstract += "The sequence of the DNA fragment was determined and compared with the "
                     "protein database. ";
  }
  long_abstract.pop_back();
  return {
      MakeReference(
          "SMITH90", {"Smith J.A.", "Jones B."}, "Nucleotide sequence of the recA gene",
          "J. Mol. Biol. 215:403-410(1990)", {"DNA repair", "recombination"},
          "The recA gene encodes a protein of 352 amino acids. Sites for EcoRI (GAATTC) were "
          "found."),
      MakeReference("KAY91", {"Kay B."}, "ABC transporters", "Gene 87(1):11-19(1991)",
                    {"DNA repair"}, "", "first cc"),
      MakeReference("", {"Jones B.", "Smith J.A.", "Kay B."}, "abc transporters",
                    "Unpublished results", {}, long_abstract),
      MakeReference("ROE93", {}, "Nucleotide sequence of the recA gene", "J. Mol. Biol. 1:2(1993)",
                    {"recombination", "Zinc finger", "zinc finger"}),
      MakeReference("LEE94", {"Lee K."}, "", "", {"DNA repair"}, "", "first cc"),
  };
}

// Value -> the references (ascending) that hold it.
std::map<std::string, std::vector<std::int32_t>> HoldersOf(const std::vector<SourceReference>& refs,
                                                           FieldKind kind) {
  const std::vector<std::string> names = IndexNamesOf(refs);
  std::map<std::string, std::vector<std::int32_t>> holders;
  for (std::size_t i = 0; i < refs.size(); ++i) {
    const auto r = static_cast<std::int32_t>(i + 2);
    for (const std::string& value : StoredValuesOf(refs[i], names[i], kind)) {
      std::vector<std::int32_t>& list = holders[value];
      if (list.empty() || list.back() != r) list.push_back(r);
    }
  }
  return holders;
}

void ExpectSameReference(const SourceReference& actual, const SourceReference& expected,
                         const std::string& label) {
  EXPECT_EQ(actual.id, expected.id) << label;
  EXPECT_EQ(actual.authors, expected.authors) << label;
  EXPECT_EQ(actual.title, expected.title) << label;
  EXPECT_EQ(actual.journal, expected.journal) << label;
  EXPECT_EQ(actual.keywords, expected.keywords) << label;
  EXPECT_EQ(actual.abstract, expected.abstract) << label;
  EXPECT_EQ(actual.cc, expected.cc) << label;
}

// A bank located in dir with its configuration probed, as start-up prepares it.
struct OpenedBank {
  explicit OpenedBank(const std::string& dir) : bank((testing::ExpectSoundBank(dir), dir)) {}
  TestBank bank;
};

// Every reference reads back as it went in (index names as the builder gave them).
void ExpectReferencesReadBack(const Bank& bank, const std::vector<SourceReference>& refs) {
  const std::vector<std::string> names = IndexNamesOf(refs);
  for (std::size_t i = 0; i < refs.size(); ++i) {
    SourceReference expected = refs[i];
    expected.id = names[i];
    ExpectSameReference(ReadReference(bank, static_cast<std::int32_t>(i + 2)), expected,
                        "reference " + std::to_string(i + 2));
  }
}

TEST(BankBuilderTest, EveryFieldOfEveryReferenceReadsBack) {
  const std::vector<SourceReference> refs = SampleReferences();
  for (const bool reverse : {true, false}) {
    BuildOptions options;
    options.reverse_files = reverse;
    FixtureBank fixture(refs, options);
    OpenedBank opened(fixture.dir());
    SCOPED_TRACE(reverse ? "with reverse files" : "without reverse files");
    ExpectReferencesReadBack(opened.bank, refs);
    EXPECT_EQ(IndexNamesOf(refs)[2], "JONES");  // no ID and no year: the surname alone
    EXPECT_EQ(FindReferenceByIndex(opened.bank, "ROE93"), 5);
    EXPECT_EQ(FindReferenceByIndex(opened.bank, "JONES"), 4);
    EXPECT_EQ(opened.bank.bank().ReversePairExists(kTitles), reverse ? 1 : 0);
  }
}

TEST(BankBuilderTest, DictionariesHoldEachDistinctValueOnceInDictionaryOrder) {
  const std::vector<SourceReference> refs = SampleReferences();
  FixtureBank fixture(refs);
  OpenedBank opened(fixture.dir());
  for (const FieldKind kind : kDictionaryFields) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    std::vector<std::string> expected;
    for (const auto& [value, holders] : HoldersOf(refs, kind)) expected.push_back(value);
    std::sort(expected.begin(), expected.end(),
              [](const std::string& a, const std::string& b) { return CompareDictionary(a, b) < 0; });
    EXPECT_EQ(DictionaryTexts(opened.bank, kind), expected);
  }
  // Texts that differ only in letter case are two objects, upper case first.
  EXPECT_EQ(DictionaryTexts(opened.bank, kTitles),
            (std::vector<std::string>{"ABC transporters", "abc transporters",
                                      "Nucleotide sequence of the recA gene"}));
  EXPECT_EQ(DictionaryTexts(opened.bank, kKeywords),
            (std::vector<std::string>{"DNA repair", "recombination", "Zinc finger", "zinc finger"}));
}

TEST(BankBuilderTest, ObjectAndReferencesShareOneStoredText) {
  const std::vector<SourceReference> refs = SampleReferences();
  FixtureBank fixture(refs);
  OpenedBank opened(fixture.dir());
  TestBank& bank = opened.bank;
  const std::vector<std::string> names = IndexNamesOf(refs);
  std::vector<std::int32_t> pointers(2000);
  for (const FieldKind kind : kDictionaryFields) {
    for (std::size_t i = 0; i < refs.size(); ++i) {
      const auto r = static_cast<std::int32_t>(i + 2);
      const std::vector<std::string> values = StoredValuesOf(refs[i], names[i], kind);
      ASSERT_EQ(FieldValuesOfReference(bank, r, pointers, kind), static_cast<int>(values.size()));
      OpenFileSet(bank, 2, kind);
      for (std::size_t v = 0; v < values.size(); ++v) {
        const DictionarySearch search = FindInDictionary(bank, kind, values[v]);
        ASSERT_EQ(search.not_found, 0) << values[v];
        EXPECT_EQ(search.scratch, pointers[v]) << "kind " << kind << " reference " << r;
      }
      CloseSlot(bank, BankSlot::kDictionary);
      CloseSlot(bank, BankSlot::kText);
    }
  }
}

TEST(BankBuilderTest, ReverseRunsListTheHoldersInAscendingOrderEachOnce) {
  const std::vector<SourceReference> refs = SampleReferences();
  FixtureBank fixture(refs);
  OpenedBank opened(fixture.dir());
  TestBank& bank = opened.bank;
  std::vector<std::int32_t> out(2000);
  for (const FieldKind kind : kDictionaryFields) {
    const std::map<std::string, std::vector<std::int32_t>> holders = HoldersOf(refs, kind);
    OpenReversePair(bank, kind);
    const std::int32_t list_end = EndRecord(bank, BankSlot::kReverseList);
    const std::vector<std::string> objects = DictionaryTexts(bank, kind);
    for (std::size_t k = 0; k < objects.size(); ++k) {
      const auto e = static_cast<std::int32_t>(k + 2);
      const std::vector<std::int32_t>& expected = holders.at(objects[k]);
      const std::int32_t object = e;
      const int n = ConvertObjectsToReferences(bank, out, 1998, {&object, 1}, kind);
      EXPECT_EQ(std::vector<std::int32_t>(out.begin(), out.begin() + n), expected)
          << "kind " << kind << " object " << objects[k];
      // The count of the dictionary browser: the next run's start (or the list's EndRecord).
      const std::int32_t next =
          k + 1 < objects.size() ? ReadInt32(bank, BankSlot::kReverseIndex, e + 1) : list_end;
      EXPECT_EQ(next - ReadInt32(bank, BankSlot::kReverseIndex, e) - 1,
                static_cast<std::int32_t>(expected.size()));
    }
    CloseSlot(bank, BankSlot::kReverseIndex);
    CloseSlot(bank, BankSlot::kReverseList);
  }
}

TEST(BankBuilderTest, CountsJournalsAndSummary) {
  const std::vector<SourceReference> refs = SampleReferences();
  TempDir temp;
  BuildSummary summary;
  std::string error;
  ASSERT_TRUE(WriteBank(refs, temp.path() + "VIZAZERI", BuildOptions(), &summary, &error)) << error;
  OpenedBank opened(temp.path() + "VIZAZERI/");
  TestBank& bank = opened.bank;
  for (const FieldKind kind : {kAbstracts, kIndexNames, kTitles, kCcField, kJournalReferences, kAuthors,
                         kKeywords}) {
    OpenFileSet(bank, 0, kind);
    EXPECT_EQ(EndRecord(bank, BankSlot::kValue), 7) << "reference table of kind " << kind;
    CloseSlot(bank, BankSlot::kValue);
    EXPECT_TRUE(bank.bank().FieldPresent(kind)) << kind;
  }
  int present = 0;
  for (int code = 0; code < kFieldKindCount; ++code) present += bank.bank().FieldPresent(FieldKindOf(code));
  EXPECT_EQ(present, 7);
  OpenFileSet(bank, 2, kTitles);
  EXPECT_EQ(EndRecord(bank, BankSlot::kDictionary), 5);  // three titles
  CloseSlot(bank, BankSlot::kDictionary);
  CloseSlot(bank, BankSlot::kText);

  // The journal dictionary holds the names of the journal references, and references that start
  // with one of them are stored as the escape and the rest.
  EXPECT_EQ(DictionaryTexts(bank, kJournalDictionaryAsDictionary),
            (std::vector<std::string>{"Gene", "J. Mol. Biol."}));
  EXPECT_EQ(summary.journal_names, 2);
  EXPECT_EQ(summary.escaped_journal_references, 3);
  std::vector<std::int32_t> pointer(1);
  ASSERT_EQ(FieldValuesOfReference(bank, 2, pointer, kJournalReferences), 1);
  const std::string text_file = ReadWholeFile(bank.bank().path() + "so_rl.ban");
  const std::size_t code = static_cast<std::size_t>(pointer[0] - 1) * 8 + 2;
  ASSERT_LT(code, text_file.size());
  EXPECT_EQ(static_cast<unsigned char>(text_file[code]), kJournalEscapeCode);

  EXPECT_EQ(summary.references, 5);
  EXPECT_EQ(summary.abstracts, 2);
  EXPECT_EQ(summary.dictionaries,
            (std::vector<std::pair<int, int>>{{kIndexNames, 5}, {kTitles, 3}, {kCcField, 1},
                                              {kJournalReferences, 4}, {kAuthors, 4},
                                              {kKeywords, 4}}));
  EXPECT_TRUE(summary.cut_texts.empty());
}

TEST(BankBuilderTest, BankMapHoldsTheFirstLetterOfEveryIndexName) {
  std::vector<SourceReference> refs = testing::NumberedReferences(905);
  refs[3].id = "";  // gets "REF" from the builder
  FixtureBank fixture(refs);
  const std::string map = ReadWholeFile(fixture.dir() + "bank1.map");
  ASSERT_EQ(map.size(), 2u * kMapPageBytes);  // references 2 .. 906: two pages
  for (int cell = 0; cell < 2 * kMapPageCells; ++cell) {
    const int r = cell + 1;
    const char expected = (r >= 2 && r <= 906) ? 'R' : '-';
    ASSERT_EQ(map[2 * cell], expected) << "reference " << r;
    ASSERT_EQ(map[2 * cell + 1], static_cast<char>(kMapCellAttribute)) << "reference " << r;
  }
}

TEST(BankBuilderTest, LeftOutFieldsHaveNoFiles) {
  const std::vector<SourceReference> refs = SampleReferences();
  BuildOptions options;
  options.omit_fields = {kKeywords, kAbstracts, kJournalReferences};
  FixtureBank fixture(refs, options);
  OpenedBank opened(fixture.dir());
  EXPECT_FALSE(opened.bank.bank().FieldPresent(kKeywords));
  EXPECT_FALSE(opened.bank.bank().FieldPresent(kAbstracts));
  EXPECT_FALSE(opened.bank.bank().FieldPresent(kJournalReferences));
  EXPECT_TRUE(opened.bank.bank().FieldPresent(kTitles));
  for (const std::string& name : DirectoryNames(fixture.dir())) {
    for (const char* prefix : {"kw", "ab", "so_rl"}) {
      EXPECT_EQ(name.find(prefix), std::string::npos) << name;
    }
  }
  // The journal dictionary is there, empty: it marks the directory as a bank.
  EXPECT_TRUE(DictionaryTexts(opened.bank, kJournalDictionaryAsDictionary).empty());
  SourceReference expected = refs[0];
  expected.keywords.clear();
  expected.abstract.clear();
  expected.journal.clear();
  ExpectSameReference(ReadReference(opened.bank, 2), expected, "reference 2");
}

TEST(BankBuilderTest, FieldsWithoutAnyValueHaveNoFilesExceptIndexesAndJournals) {
  FixtureBank fixture({MakeReference("ONLY", {}, "A title", "", {})});
  EXPECT_EQ(DirectoryNameSet(fixture.dir()),
            (std::set<std::string>{"0ind.rev", "0so_rl.rev", "0ti_rt.rev", "1ind.rev", "1so_rl.rev",
                                   "1ti_rt.rev", "bank1.map", "ind.ban", "ind0.ban", "ind2.ban",
                                   "joudic.ban", "joudic2.ban", "so_rl.ban", "so_rl0.ban",
                                   "so_rl2.ban", "ti_rt.ban", "ti_rt0.ban", "ti_rt2.ban"}));
}

TEST(BankBuilderTest, TextTooLongForItsLengthIsCutAndReported) {
  const std::vector<SourceReference> refs = {
      MakeReference("LONG", {"Kay B."}, "t", "", {}, std::string(70000, 'x'))};
  TempDir temp;
  BuildSummary summary;
  std::string error;
  ASSERT_TRUE(WriteBank(refs, temp.path() + "VIZAZERI", BuildOptions(), &summary, &error)) << error;
  EXPECT_EQ(summary.cut_texts,
            (std::vector<std::string>{"reference 2: abstract cut to 65535 code bytes"}));
  OpenedBank opened(temp.path() + "VIZAZERI/");
  EXPECT_EQ(ReadReference(opened.bank, 2).abstract, std::string(65535, 'x'));
}

TEST(BankBuilderTest, JournalsPastTheEscapesReachAreStoredInFull) {
  // 70000 one-record journal names: those after record 65535 cannot be named by the escape.
  std::vector<SourceReference> refs;
  for (int i = 0; i < 70000; ++i) {
    char journal[32];
    std::snprintf(journal, sizeof journal, "J%05d 1:2(1990)", i);
    refs.push_back(MakeReference("", {}, "t", journal, {}));
  }
  TempDir temp;
  BuildSummary summary;
  std::string error;
  BuildOptions options;
  options.reverse_files = false;
  options.omit_fields = {kIndexNames};
  ASSERT_TRUE(WriteBank(refs, temp.path() + "VIZAZERI", options, &summary, &error)) << error;
  EXPECT_EQ(summary.journal_names, 70000);
  EXPECT_EQ(summary.escaped_journal_references, 65534);  // records 2 .. 65535
  OpenedBank opened(temp.path() + "VIZAZERI/");
  for (const int r : {2, 65535, 65536, 70001}) {
    EXPECT_EQ(ReadReference(opened.bank, r).journal, refs[static_cast<std::size_t>(r - 2)].journal);
  }
}

// count references of the generator with seed, as the reader reads its lines.
std::vector<SourceReference> GeneratedReferences(int seed, int count) {
  std::vector<SourceReference> refs;
  ParseReport report;
  std::istringstream in(genrefs::GeneratedLines(seed, count));
  EXPECT_TRUE(ParseReferences(in, "generated", &refs, &report)) << report.error;
  return refs;
}

TEST(BankBuilderTest, GeneratedReferencesReadBack) {
  const std::vector<SourceReference> refs = GeneratedReferences(1994, 400);
  ASSERT_EQ(refs.size(), 400u);
  FixtureBank fixture(refs);
  OpenedBank opened(fixture.dir());
  ExpectReferencesReadBack(opened.bank, refs);
}

// Threads and the memory bound change nothing in the files: abstracts coded in slices and
// batches, fields side by side, their values sorted in memory or in runs merged from scratch files.
TEST(BankBuilderTest, FilesAreTheSameWhateverTheThreadsAndTheMemory) {
  std::vector<SourceReference> refs = GeneratedReferences(7, 12000);  // abstracts: some batches
  ASSERT_EQ(refs.size(), 12000u);
  refs[5].id.clear();  // a made index name
  refs[9].abstract = std::string(70000, 'x');  // cut, with a message
  refs[20].journal = "J. Mol. Biol. 1:" + std::string(70000, 'y');  // cut after its escape
  struct Setting {
    int threads;
    std::size_t kept_values_bytes;
  };
  const Setting settings[] = {{1, BuildOptions().kept_values_bytes}, {2, BuildOptions().kept_values_bytes},
                              {7, BuildOptions().kept_values_bytes}, {1, 64 << 10}, {7, 64 << 10},
                              {3, 1}};
  TempDir temp;
  std::vector<BuildSummary> summaries;
  for (std::size_t s = 0; s < std::size(settings); ++s) {
    BuildOptions options;
    options.threads = settings[s].threads;
    options.kept_values_bytes = settings[s].kept_values_bytes;
    BuildSummary summary;
    std::string error;
    ASSERT_TRUE(WriteBank(refs, temp.path() + std::to_string(s), options, &summary, &error)) << error;
    summaries.push_back(summary);
  }
  const std::vector<std::string> names = DirectoryNames(temp.path() + "0");
  ASSERT_EQ(names.size(), 33u);  // the motif index among them
  for (std::size_t s = 1; s < std::size(settings); ++s) {
    SCOPED_TRACE(std::to_string(settings[s].threads) + " threads, " +
                 std::to_string(settings[s].kept_values_bytes) + " bytes for the values");
    ASSERT_EQ(DirectoryNames(temp.path() + std::to_string(s)), names);
    for (const std::string& name : names) {
      EXPECT_TRUE(ReadWholeFile(temp.path() + "0/" + name) ==
                  ReadWholeFile(temp.path() + std::to_string(s) + "/" + name))
          << name;
    }
  }
  for (const BuildSummary& summary : summaries) {
    EXPECT_EQ(summary.cut_texts, (std::vector<std::string>{
                                     "reference 22: journal reference cut to 65535 code bytes",
                                     "reference 11: abstract cut to 65535 code bytes"}));
    EXPECT_EQ(summary.bytes, summaries[0].bytes);
    EXPECT_EQ(summary.dictionaries, summaries[0].dictionaries);
    EXPECT_EQ(summary.escaped_journal_references, summaries[0].escaped_journal_references);
  }
}

// Real references, shipped beside the project (not in users' clones).
TEST(BankBuilderTest, RealReferencesReadBack) {
  const std::string data = testing::SharedDataDir();
  if (data.empty()) GTEST_SKIP() << "../shared/data is absent: no real references to build from";
  for (const char* file : {"seqdb-citations.txt", "pubmed-stroke-half.txt"}) {
    SCOPED_TRACE(file);
    std::ifstream in(data + file, std::ios::binary);
    ASSERT_TRUE(in) << data + file;
    std::vector<SourceReference> refs;
    ParseReport report;
    ASSERT_TRUE(ParseReferences(in, file, &refs, &report)) << report.error;
    ASSERT_GT(refs.size(), 30u);
    std::string error;
    ASSERT_TRUE(AssignIndexNames(&refs, file, &error)) << error;
    FixtureBank fixture(refs);
    OpenedBank opened(fixture.dir());
    ExpectReferencesReadBack(opened.bank, refs);
  }
}

class BankDirectoryTest : public ::testing::Test {
 protected:
  std::vector<std::string> Entries() const { return DirectoryNames(temp_.path()); }
  bool Build(const std::string& dir, bool force, std::string* error,
             const std::vector<SourceReference>& refs = testing::NumberedReferences(3)) {
    BuildOptions options;
    options.force = force;
    return WriteBank(refs, dir, options, error);
  }
  TempDir temp_;
};

TEST_F(BankDirectoryTest, ExistingDirectoryIsReplacedOnlyWithForceAndOnlyWhenItIsABank) {
  const std::string dir = temp_.path() + "VIZAZERI";
  std::string error;
  ASSERT_TRUE(Build(dir, false, &error)) << error;
  EXPECT_FALSE(Build(dir, false, &error));
  EXPECT_EQ(error, dir + ": already exists (--force replaces it)");
  ASSERT_TRUE(Build(dir, true, &error, testing::NumberedReferences(5))) << error;
  OpenedBank opened(dir + "/");
  OpenFileSet(opened.bank, 0, kJournalReferences);
  EXPECT_EQ(EndRecord(opened.bank, BankSlot::kValue), 7);  // the new bank
  EXPECT_EQ(Entries(), std::vector<std::string>{"VIZAZERI"});

  const std::string other = temp_.path() + "notes";
  fs::create_directory(other);
  std::ofstream(other + "/keep.txt") << "mine";
  EXPECT_FALSE(Build(other, true, &error));
  EXPECT_EQ(error, other + ": holds keep.txt, which is not a bank file; not replaced");
  EXPECT_EQ(ReadWholeFile(other + "/keep.txt"), "mine");
}

// What DIR holds decides whether it is replaced: only a bank's own files by name, in any letter
// case, and the first foreign entry is named, --force or not.
TEST_F(BankDirectoryTest, OnlyADirectoryOfBankFilesIsReplaced) {
  struct Case {
    std::vector<std::string> files;  // made in DIR ("name/" a directory)
    bool force;
    std::string error;               // "" when the bank is built
  };
  const std::vector<Case> cases = {
      {{"ind.ban", "joudic.ban", "notes.txt", "zz.txt"}, true,
       ": holds notes.txt, which is not a bank file; not replaced"},
      {{"joudic.ban", "sub/"}, true, ": holds sub, which is not a bank file; not replaced"},
      {{"ind.ban/"}, true, ": holds ind.ban, which is not a bank file; not replaced"},
      {{"joudic.ban", "notes.txt"}, false,
       ": holds notes.txt, which is not a bank file; not replaced"},
      {{"JOUDIC.BAN", "BANK1.MAP", "0Ti_Rt.rev", "kw1.ban"}, false,
       ": already exists (--force replaces it)"},
      {{"JOUDIC.BAN", "BANK1.MAP", "0Ti_Rt.rev", "kw1.ban"}, true, ""},
      {{}, false, ""},  // an empty directory loses nothing
  };
  for (const Case& c : cases) {
    const std::string dir = temp_.path() + "VIZAZERI";
    SCOPED_TRACE(::testing::PrintToString(c.files) + (c.force ? " --force" : ""));
    fs::remove_all(dir);
    fs::create_directory(dir);
    for (const std::string& name : c.files) {
      if (name.ends_with('/')) {
        fs::create_directory(dir + "/" + name);
      } else {
        std::ofstream(dir + "/" + name) << "old";
      }
    }
    std::string error;
    const bool built = Build(dir, c.force, &error);
    EXPECT_EQ(built, c.error.empty());
    if (!built) {
      EXPECT_EQ(error, dir + c.error);
      std::set<std::string> kept;
      for (const std::string& name : c.files) kept.insert(name.substr(0, name.find('/')));
      EXPECT_EQ(DirectoryNameSet(dir), kept);
    } else {
      EXPECT_TRUE(fs::exists(dir + "/ind0.ban"));
      EXPECT_FALSE(fs::exists(dir + "/JOUDIC.BAN"));  // the old bank's files are gone
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{"VIZAZERI"});
  }
  std::ofstream(temp_.path() + "file") << "x";
  std::string error;
  EXPECT_FALSE(Build(temp_.path() + "file", true, &error));
  EXPECT_EQ(error, temp_.path() + "file: exists and is not a directory; not replaced");
}

TEST_F(BankDirectoryTest, AnInputFileIsNeverReplaced) {
  const std::string dir = temp_.path() + "VIZAZERI";
  std::string error;
  ASSERT_TRUE(Build(dir, false, &error)) << error;
  const std::string input = ReadWholeFile(dir + "/ind.ban");
  BuildOptions options;
  options.force = true;
  options.inputs = {"-", temp_.path() + "./VIZAZERI/../VIZAZERI/ind.ban"};
  EXPECT_FALSE(WriteBank(testing::NumberedReferences(5), dir, options, &error));
  EXPECT_EQ(error, dir + ": holds the input file ind.ban; not replaced");
  EXPECT_EQ(ReadWholeFile(dir + "/ind.ban"), input);
}

// A temporary directory left by a build that was killed is removed by the next build of the same
// bank, unless a live build holds it; what is not a bank file stays.
TEST_F(BankDirectoryTest, NextBuildRemovesStaleTemporaryDirectoriesThatNoBuildHolds) {
  const std::string path = temp_.path();
  for (const char* name : {".VIZAZERI.tmp-stale1", ".VIZAZERI.tmp-stale2", ".VIZAZERI.tmp-live01",
                           ".VIZAZERI.tmp-mixed1", ".OTHER.tmp-stale1"}) {
    fs::create_directory(path + name);
    std::ofstream(path + name + "/ind0.ban") << "partial";
  }
  std::ofstream(path + ".VIZAZERI.tmp-stale2/AB.BAN") << "partial";
  std::ofstream(path + ".VIZAZERI.tmp-mixed1/notes.txt") << "mine";
  const int live = ::open((path + ".VIZAZERI.tmp-live01").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(live, 0);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);  // as a running build holds its directory
  std::string error;
  ASSERT_TRUE(Build(path + "VIZAZERI", false, &error)) << error;
  ::close(live);
  EXPECT_EQ(Entries(), (std::vector<std::string>{".OTHER.tmp-stale1", ".VIZAZERI.tmp-live01",
                                                 ".VIZAZERI.tmp-mixed1", "VIZAZERI"}));
  EXPECT_EQ(DirectoryNames(path + ".VIZAZERI.tmp-live01"), std::vector<std::string>{"ind0.ban"});
  EXPECT_EQ(DirectoryNames(path + ".VIZAZERI.tmp-mixed1"), std::vector<std::string>{"notes.txt"});
}

TEST_F(BankDirectoryTest, FailedBuildLeavesNothingBehind) {
  std::vector<SourceReference> refs = testing::NumberedReferences(3);
  refs[1].title = "caf\xC3\xA9";
  std::string error;
  EXPECT_FALSE(Build(temp_.path() + "made/for/VIZAZERI", false, &error, refs));
  EXPECT_EQ(error, "reference 3: the title holds a byte that a bank cannot store (only 1..126 and 254)");
  EXPECT_TRUE(Entries().empty());
  EXPECT_FALSE(Build("", false, &error));
  EXPECT_EQ(error, "no bank directory given");
}

}  // namespace
}  // namespace velmorandet
