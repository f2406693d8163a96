// What opening a bank costs the programs that answer from it: the bank located and its fields
// probed, alone and with the structural check at open (bank/bank_open_check.h), and the motif
// index's part of that check by itself (its header, directory and segment tables), warm (the
// files in the page cache) and cold (the bank's files dropped from the page cache before each
// open).
// Prints one Markdown row per measurement: median wall and CPU time of interleaved runs.
//
//   velmorandet_bank_open_benchmark --bank DIR [--repeat N]
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "bank/bank_file_names.h"
#include "bank/bank_open_check.h"
#include "bank/field_kind.h"

namespace velmorandet {
namespace {

double Seconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Times {
  std::vector<double> wall, cpu;
  static double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }
};

// Drops the bank's files from the page cache (only this bank's files, nothing else of the
// machine's).
void EvictBank(const std::string& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!IsBankFileName(entry.path().filename().string())) continue;
    const int fd = open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
  }
}

// Opens the bank as velmorandet-query does (every file mapped, refusing damage: the journal
// dictionary's index read); with check, the check at open as well. Returns the problems found
// (-1: no bank).
long OpenBank(const std::string& dir, bool check) {
  std::string error;
  const std::unique_ptr<Bank> bank =
      Bank::Find(SearchOfDirectory(dir, "--bank"), &error, DamagedReads::kRefuse);
  if (bank == nullptr) return -1;
  if (!check) return 0;
  return CheckBankStructure(*bank, [](const BankProblem&) {});
}

// The motif index's part of the check at open, on a bank opened (and, when cold, evicted) before
// the clock starts. Returns the problems found (-1: no bank).
long CheckMotifIndexFrame(const Bank& bank) {
  long problems = 0;
  BankFileRules rules(bank,
                      [&problems](const std::string&, std::string, std::string) { ++problems; });
  const RecordFileView table = rules.View(ReferenceTableName(kAbstracts), kTableRecordBytes);
  const RecordFileView text = rules.View(TextFileName(kAbstracts), kTextRecordBytes);
  if (rules.MotifIndexOf(table, text) == nullptr) ++problems;
  return problems;
}

int Run(int argc, char** argv) {
  std::string dir;
  int repeat = 21;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--bank") == 0) dir = argv[i + 1];
    if (std::strcmp(argv[i], "--repeat") == 0) repeat = std::max(1, std::atoi(argv[i + 1]));
  }
  if (dir.empty()) {
    std::fprintf(stderr, "usage: velmorandet_bank_open_benchmark --bank DIR [--repeat N]\n");
    return 2;
  }
  if (dir.back() != '/') dir += '/';
  enum class Measured { kOpen, kOpenChecked, kMotifIndexFrame };
  struct Case {
    const char* name;
    Measured measured;
    bool cold;
    Times times;
  };
  std::vector<Case> cases = {
      {"open (located, fields probed), warm", Measured::kOpen, false, {}},
      {"open with the check at open, warm", Measured::kOpenChecked, false, {}},
      {"the check's motif index part alone, warm", Measured::kMotifIndexFrame, false, {}},
      {"open (located, fields probed), cold", Measured::kOpen, true, {}},
      {"the check's motif index part alone, cold", Measured::kMotifIndexFrame, true, {}},
      // Last, so that the pages every check reads are in the page cache again for the warm runs.
      {"open with the check at open, cold", Measured::kOpenChecked, true, {}}};
  for (int round = 0; round < repeat; ++round) {
    for (Case& c : cases) {
      std::unique_ptr<Bank> opened;
      if (c.measured == Measured::kMotifIndexFrame) {
        std::string error;
        opened = Bank::Find(SearchOfDirectory(dir, "--bank"), &error);
        if (opened == nullptr) {
          std::fprintf(stderr, "%s: %s\n", dir.c_str(), error.c_str());
          return 1;
        }
      }
      if (c.cold) EvictBank(dir);
      const double wall = Seconds(CLOCK_MONOTONIC);
      const double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
      const long problems = c.measured == Measured::kMotifIndexFrame
                                ? CheckMotifIndexFrame(*opened)
                                : OpenBank(dir, c.measured == Measured::kOpenChecked);
      if (problems != 0) {
        std::fprintf(stderr, "%s: not a sound bank\n", dir.c_str());
        return 1;
      }
      c.times.wall.push_back(Seconds(CLOCK_MONOTONIC) - wall);
      c.times.cpu.push_back(Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu);
    }
  }
  for (const Case& c : cases) {
    std::printf("| %s | %.2f | %.2f |\n", c.name, Times::Median(c.times.wall) * 1e3,
                Times::Median(c.times.cpu) * 1e3);
  }
  return 0;
}

}  // namespace
}  // namespace velmorandet

int main(int argc, char** argv) { return velmorandet::Run(argc, argv); }
