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
#include "gtest/gtest.h"
#include "ui/prompts.h"
#include "base/text_util.h"
#include "ui/window_manager.h"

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
  Bank bank;
  bank.search.candidates = {dir};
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

TestSession::TestSession(const std::string& bank_dir, bool has_pointer)
    : screen(has_pointer), session(screen.ui, bank) {
  bank.search.candidates = {bank_dir};
  bank.search.setting_note = "test bank";
  bank.overflow_warning = [this](const char* text) { ShowAlert(screen.ui, text); };
  ProbeBankConfiguration(bank);
  OpenFileSet(bank, 0, kJournalReferences);
  session.reference_bound = EndRecord(bank, BankSlot::kValue);
  CloseSlot(bank, BankSlot::kValue);
  session.map.page_count = MapPageCountFor(session.reference_bound);
  if (bank.located && FileExists(bank, kBankMapFile)) {
    const auto it = bank.names.find(kBankMapFile);
    const std::string name = it != bank.names.end() ? it->second : kBankMapFile;
    session.map.available = session.map.file.Open(bank.path + name) != 0;
  }
}

TestSession::~TestSession() = default;

void AdoptStartUp(TestSession& prepared, Ui& ui, Session& session) {
  ui.scan_poll_interval_ms = 0;
  prepared.bank.overflow_warning = [&ui](const char* text) { ShowAlert(ui, text); };
  session.reference_bound = prepared.session.reference_bound;
  InitWindows(ui);
}

std::string SharedDataDir() {
  const std::filesystem::path dir =
      std::filesystem::path(VELMORANDET_SOURCE_DIR) / ".." / "shared" / "data";
  std::error_code ignored;
  return std::filesystem::is_directory(dir, ignored) ? dir.string() + "/" : std::string();
}

namespace {

constexpr std::size_t kValueListCapacity = 2000;

std::vector<std::string> FieldTexts(Bank& bank, std::int32_t r, FieldKind kind) {
  std::vector<std::int32_t> pointers(kValueListCapacity);
  return FieldValueTexts(bank, r, kind, pointers);
}

std::string FieldText(Bank& bank, std::int32_t r, FieldKind kind) {
  const std::vector<std::string> texts = FieldTexts(bank, r, kind);
  return texts.empty() ? std::string() : texts.front();
}

}  // namespace

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

SourceReference ReadReference(Bank& bank, std::int32_t r) {
  SourceReference ref;
  ref.id = FieldText(bank, r, kIndexNames);
  ref.authors = FieldTexts(bank, r, kAuthors);
  ref.title = FieldText(bank, r, kTitles);
  ref.journal = FieldText(bank, r, kJournalReferences);
  ref.keywords = FieldTexts(bank, r, kKeywords);
  ref.cc = FieldText(bank, r, kCcField);
  OpenFileSet(bank, 0, kAbstracts);
  OpenFileSet(bank, 1, kAbstracts);
  ExpandAbstract(bank, r, ref.abstract, kAbstracts);
  CloseSlot(bank, BankSlot::kValue);
  CloseSlot(bank, BankSlot::kDictionary);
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

std::vector<std::string> DictionaryTexts(Bank& bank, FieldKind kind) {
  OpenFileSet(bank, 2, kind);
  std::vector<std::string> texts;
  const std::int32_t end = EndRecord(bank, BankSlot::kDictionary);
  for (std::int32_t e = 2; e < end; ++e) {
    std::int32_t scratch = 0;
    std::string text;
    ReadObjectText(bank, kind, text, e, scratch);
    texts.push_back(std::move(text));
  }
  CloseSlot(bank, BankSlot::kDictionary);
  CloseSlot(bank, BankSlot::kText);
  return texts;
}

}  // namespace velmorandet::testing
