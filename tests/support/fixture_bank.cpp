#include "support/fixture_bank.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "bank/bank_check.h"
#include "bank/bank_map.h"
#include "bank/dictionary.h"
#include "bank/record_access.h"
#include "bank/text_expansion.h"
#include "base/text_util.h"
#include "gtest/gtest.h"

namespace velmorandet::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velmorandet-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern + "/";
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

FixtureBank::FixtureBank(const std::vector<SourceReference>& refs, BuildOptions options) {
  dir_ = temp_.path() + "VIZAZERI/";
  options.force = true;
  std::string error;
  if (!WriteBank(refs, dir_, options, &error)) {
    ADD_FAILURE() << "fixture bank not written: " << error;
    return;
  }
  ExpectSoundBank(dir_);
}

void ExpectSoundBank(const std::string& dir) {
  TestBank bank(dir);
  std::string problems;
  const long found = CheckBank(bank, [&problems](const BankProblem& problem) {
    problems.append(FormatProblem(problem)).append("\n");
  });
  if (found != 0) ADD_FAILURE() << "the bank check of " << dir << " gives " << found << ":\n" << problems;
}

SourceReference MakeReference(std::string id, std::vector<std::string> authors, std::string title,
                              std::string journal, std::vector<std::string> keywords,
                              std::string abstract, std::string cc) {
  SourceReference ref;
  ref.id = std::move(id);
  ref.authors = std::move(authors);
  ref.title = std::move(title);
  ref.journal = std::move(journal);
  ref.keywords = std::move(keywords);
  ref.abstract = std::move(abstract);
  ref.cc = std::move(cc);
  return ref;
}

std::vector<SourceReference> NumberedReferences(int n) {
  std::vector<SourceReference> refs;
  for (int r = 2; r < n + 2; ++r) {
    SourceReference ref;
    ref.id = Format("REF%04d", r);
    ref.title = Format("TITLE OF REFERENCE %d", r);
    refs.push_back(ref);
  }
  return refs;
}

bool TestBank::Open(const std::string& dir) {
  const std::string located = LocateBank(SearchOfDirectory(dir, "test bank"));
  std::unique_ptr<Bank> opened = std::make_unique<Bank>();
  if (!located.empty()) {
    std::string error;
    opened = Bank::Open(located, &error);
    if (opened == nullptr) {
      ADD_FAILURE() << "the bank in " << dir << " does not open: " << error;
      opened = std::make_unique<Bank>();
    }
  }
  owned = std::move(opened);
  static_cast<BankView&>(*this) = BankView(*owned);
  return !located.empty();
}

std::string SharedDataDir() {
  const std::filesystem::path dir =
      std::filesystem::path(VELMORANDET_SOURCE_DIR) / ".." / "shared" / "data";
  std::error_code ignored;
  return std::filesystem::is_directory(dir, ignored) ? dir.string() + "/" : std::string();
}

namespace {

constexpr std::size_t kValueListCapacity = 2000;

std::vector<std::string> FieldTexts(const Bank& bank, std::int32_t r, FieldKind kind) {
  std::vector<std::int32_t> pointers(kValueListCapacity);
  BankView view(bank);
  return FieldValueTexts(view, r, kind, pointers);
}

std::string FieldText(const Bank& bank, std::int32_t r, FieldKind kind) {
  const std::vector<std::string> texts = FieldTexts(bank, r, kind);
  return texts.empty() ? std::string() : texts.front();
}

}  // namespace

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

SourceReference ReadReference(const Bank& bank, std::int32_t r) {
  SourceReference ref;
  ref.id = FieldText(bank, r, kIndexNames);
  ref.authors = FieldTexts(bank, r, kAuthors);
  ref.title = FieldText(bank, r, kTitles);
  ref.journal = FieldText(bank, r, kJournalReferences);
  ref.keywords = FieldTexts(bank, r, kKeywords);
  ref.cc = FieldText(bank, r, kCcField);
  BankView abstracts(bank);
  OpenFileSet(abstracts, 0, kAbstracts);
  OpenFileSet(abstracts, 1, kAbstracts);
  ExpandAbstract(abstracts, r, ref.abstract, kAbstracts);
  return ref;
}

void ExpectSameReferences(const std::vector<SourceReference>& actual,
                          const std::vector<SourceReference>& expected, bool with_cc) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("reference " + std::to_string(i + 2) + " " + expected[i].id);
    EXPECT_EQ(actual[i].id, expected[i].id);
    EXPECT_EQ(actual[i].authors, expected[i].authors);
    EXPECT_EQ(actual[i].title, expected[i].title);
    EXPECT_EQ(actual[i].journal, expected[i].journal);
    EXPECT_EQ(actual[i].keywords, expected[i].keywords);
    EXPECT_EQ(actual[i].abstract, expected[i].abstract);
    if (with_cc) {
      EXPECT_EQ(actual[i].cc, expected[i].cc);
    }
  }
}

std::vector<std::string> DictionaryTexts(const Bank& bank, FieldKind kind) {
  BankView view(bank);
  OpenFileSet(view, 2, kind);
  std::vector<std::string> texts;
  const std::int32_t end = EndRecord(view, BankSlot::kDictionary);
  for (std::int32_t e = 2; e < end; ++e) {
    std::int32_t scratch = 0;
    std::string text;
    ReadObjectText(view, kind, text, e, scratch);
    texts.push_back(std::move(text));
  }
  return texts;
}

}  // namespace velmorandet::testing
