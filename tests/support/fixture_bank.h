// Fixture banks for tests: references written with the bank builder into a temporary directory
// (removed again), and a Session opened on it as start-up would open it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "buffer/session.h"
#include "mkbank/bank_builder.h"
#include "support/test_screen.h"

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

// A TestScreen, a Bank located in dir and a Session prepared as start-up prepares it:
// FieldPresence probed, ReferenceBound read from so_rl0.ban, the bank map opened when present,
// the overflow warning shown with ShowAlert.
struct TestSession {
  explicit TestSession(const std::string& bank_dir, bool has_pointer = false);
  ~TestSession();
  TestScreen screen;
  Bank bank;
  Session session;
  Ui& ui() { return screen.ui; }
  VirtualTerminal& terminal() { return screen.terminal; }
};

// Readies session, which runs on ui, with the start-up values of prepared, for a rig that runs
// the screen under test on a Ui and Session of its own: ReferenceBound taken over, the overflow
// warning shown on ui, scans polling without pause, the window stack initialised.
void AdoptStartUp(TestSession& prepared, Ui& ui, Session& session);

// The folder of the real reference data shipped beside the project, or "" when it is absent.
std::string SharedDataDir();

// The whole content of a file ("" when it cannot be read).
std::string ReadWholeFile(const std::string& path);

// Reference r of the bank as the storage layer gives it back: every field read with
// FieldValuesOfReference and ExpandText, the abstract with ExpandAbstract (line is 0). Leaves the
// slots as it found them, the journal dictionary aside.
SourceReference ReadReference(Bank& bank, std::int32_t r);

// Adds a test failure for every field in which actual differs from expected, reference by
// reference (the cc field only with with_cc).
void ExpectSameReferences(const std::vector<SourceReference>& actual,
                          const std::vector<SourceReference>& expected, bool with_cc = true);
// The expanded texts of the objects of a field's dictionary, in ObjectNumber order (object e is
// element e - 2).
std::vector<std::string> DictionaryTexts(Bank& bank, FieldKind kind);

}  // namespace velmorandet::testing
