// Fixture banks for tests: references written with the bank builder into a temporary directory
// (removed again), and the bank opened on it as the programs open it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "mkbank/bank_builder.h"

namespace velmorandet::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }  // ends in '/'
 private:
  std::string path_;
};

// Adds a test failure listing the problems when the bank check finds any in the bank in dir.
void ExpectSoundBank(const std::string& dir);

// A bank built from refs (refs[i] is reference i + 2) in a temporary directory; the bank check
// must find it sound.
class FixtureBank {
 public:
  explicit FixtureBank(const std::vector<SourceReference>& refs, BuildOptions options = {});
  const std::string& dir() const { return dir_; }  // ends in '/'
 private:
  TempDir temp_;
  std::string dir_;
};

// A reference with the given fields (line 0), as the builder takes it from its input.
SourceReference MakeReference(std::string id, std::vector<std::string> authors, std::string title,
                              std::string journal = "", std::vector<std::string> keywords = {},
                              std::string abstract = "", std::string cc = "");

// n references with distinct index names "REF0002".."REFnnnn" and titles, nothing else.
std::vector<SourceReference> NumberedReferences(int n);

// Holds the bank of a TestBank, so that it is made before the view on it.
struct TestBankHolder {
  std::unique_ptr<Bank> owned = std::make_unique<Bank>();
};

// A bank opened as the programs open it, and a view of it: the slots that a test opens and reads
// through. It stands for its bank too, so that a test hands it to the engine as it is. Opening a
// directory that holds no bank gives a bank without files; one that fails to open is a test
// failure.
class TestBank : private TestBankHolder, public BankView {
 public:
  TestBank() : BankView(*owned) {}
  explicit TestBank(const std::string& dir) : TestBank() { Open(dir); }
  TestBank(const TestBank&) = delete;
  TestBank& operator=(const TestBank&) = delete;

  // Opens the bank in dir afresh (the view's slots empty again); false when none is there.
  bool Open(const std::string& dir);
  operator const Bank&() const { return *owned; }  // NOLINT: a test bank is its bank
};

// TestBank::Open, for the tests that aim a bank at a directory once it is made.
inline void AimBankAt(TestBank& bank, const std::string& dir) { bank.Open(dir); }

// The folder of the real reference data shipped beside the project, or "" when it is absent.
std::string SharedDataDir();

// The whole content of a file ("" when it cannot be read).
std::string ReadWholeFile(const std::string& path);

// Reference r of the bank as the storage layer gives it back: every field read with
// FieldValuesOfReference and ExpandText, the abstract with ExpandAbstract (line is 0). Leaves the
// slots as it found them, the journal dictionary aside.
SourceReference ReadReference(const Bank& bank, std::int32_t r);

// Adds a test failure for every field in which actual differs from expected, reference by
// reference (the cc field only with with_cc).
void ExpectSameReferences(const std::vector<SourceReference>& actual,
                          const std::vector<SourceReference>& expected, bool with_cc = true);
// The expanded texts of the objects of a field's dictionary, in ObjectNumber order (object e is
// element e - 2).
std::vector<std::string> DictionaryTexts(const Bank& bank, FieldKind kind);

}  // namespace velmorandet::testing
