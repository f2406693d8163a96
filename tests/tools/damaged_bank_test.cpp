// Banks damaged in their files' sizes and headers: velmorandet-check finds each of them damaged,
// and velmorandet-query and velmorandet-export refuse each at open with exit status 2, naming the
// file, instead of answering from it; on the sound bank all three agree that it is sound.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/damaged_banks.h"
#include "support/fixture_bank.h"
#include "support/work_dir.h"
#include "tools/program_runner.h"

namespace velmorandet {
namespace {

using testing::BuiltProgram;
using testing::Damage;
using testing::DamagedBankCopy;
using testing::kDamages;
using testing::kReadDamages;
using testing::ProgramRun;
using testing::ReadDamage;
using testing::RunProgram;
using testing::SoundDamageBank;
using testing::TempDir;

struct Verdicts {
  ProgramRun check, query, exported;
};

Verdicts Judge(const std::string& dir) {
  TempDir work;
  return {RunProgram(BuiltProgram("velmorandet-check"), {dir}, work.path()),
          RunProgram(BuiltProgram("velmorandet-query"), {"--bank", dir, "--count"}, work.path()),
          RunProgram(BuiltProgram("velmorandet-export"), {dir, "--to", "lines"}, work.path())};
}

TEST(DamagedBankTest, TheCheckAndTheProgramsAgreeOnEveryDamagedFile) {
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.what);
    DamagedBankCopy bank;
    damage.apply(bank.dir());
    const Verdicts v = Judge(bank.dir());
    EXPECT_EQ(v.check.status, 1) << v.check.out;
    EXPECT_NE(v.check.out.find(std::string(damage.file) + ": "), std::string::npos) << v.check.out;
    for (const ProgramRun* run : {&v.query, &v.exported}) {
      EXPECT_EQ(run->status, 2) << run->err;
      EXPECT_EQ(run->out, "");
      EXPECT_NE(run->err.find(bank.dir() + damage.file + ": "), std::string::npos) << run->err;
      EXPECT_NE(run->err.find("is damaged (velmorandet-check"), std::string::npos) << run->err;
    }
  }
}

// A damaged place that only a read meets: the check finds it, and the programs stop where they
// read it, exit status 2, naming the file and the record, instead of answering as if the value
// were absent.
TEST(DamagedBankTest, TheProgramsStopWhereTheyReadADamagedPlace) {
  for (const ReadDamage& damage : kReadDamages) {
    SCOPED_TRACE(damage.what);
    DamagedBankCopy bank;
    damage.apply(bank.dir());
    TempDir work;
    const ProgramRun check = RunProgram(BuiltProgram("velmorandet-check"), {bank.dir()}, work.path());
    EXPECT_EQ(check.status, 1) << check.out;
    EXPECT_NE(check.out.find(std::string(damage.file) + ": "), std::string::npos) << check.out;
    std::vector<std::string> query_args = {"--bank", bank.dir()};
    query_args.insert(query_args.end(), damage.query_args.begin(), damage.query_args.end());
    const ProgramRun query = RunProgram(BuiltProgram("velmorandet-query"), query_args, work.path());
    const ProgramRun exported =
        RunProgram(BuiltProgram("velmorandet-export"), {bank.dir(), "--to", "lines"}, work.path());
    const std::string named = bank.dir() + damage.file + ": " + damage.place;
    EXPECT_EQ(query.status, 2) << query.err;
    EXPECT_NE(query.err.find(named), std::string::npos) << query.err;
    if (damage.export_reads) {
      EXPECT_EQ(exported.status, 2) << exported.err;
      EXPECT_EQ(exported.out, "");
      EXPECT_NE(exported.err.find(named), std::string::npos) << exported.err;
    } else {
      EXPECT_EQ(exported.status, 0) << "export reads nothing of " << damage.file << ": "
                                    << exported.err;
    }
  }
}

TEST(DamagedBankTest, OnTheSoundBankAllAgreeItIsSound) {
  const Verdicts v = Judge(SoundDamageBank().dir());
  EXPECT_EQ(v.check.status, 0) << v.check.out;
  EXPECT_EQ(v.query.status, 0) << v.query.err;
  EXPECT_EQ(v.query.out, "12\n");
  EXPECT_EQ(v.exported.status, 0) << v.exported.err;
  EXPECT_EQ(v.exported.err, "");
}

}  // namespace
}  // namespace velmorandet
