// The fuzz targets under the ordinary build: every seed of every target, and every input kept
// from a finding (tests/fuzz/inputs/<target>/), runs through its target without a crash, a
// sanitizer report or a broken promise.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz_targets.h"
#include "gtest/gtest.h"

namespace velmorandet {
namespace fuzz {

// Test names show a target by its name.
void PrintTo(const FuzzTarget& target, std::ostream* out) { *out << target.name; }

}  // namespace fuzz
namespace {

namespace fs = std::filesystem;

std::string ReadInput(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void RunInput(const fuzz::FuzzTarget& target, const std::string& input) {
  EXPECT_EQ(target.run(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()), 0);
}

class FuzzRegressionTest : public ::testing::TestWithParam<fuzz::FuzzTarget> {};

TEST_P(FuzzRegressionTest, EverySeedRuns) {
  const std::vector<std::string> seeds = GetParam().seeds();
  ASSERT_FALSE(seeds.empty());
  for (const std::string& seed : seeds) RunInput(GetParam(), seed);
}

TEST_P(FuzzRegressionTest, EveryKeptInputRuns) {
  const fs::path dir = fs::path(VELMORANDET_SOURCE_DIR) / "tests" / "fuzz" / "inputs" /
                       GetParam().name;
  std::error_code error;
  if (!fs::is_directory(dir, error)) GTEST_SKIP() << "no kept inputs in " << dir;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().string());
    RunInput(GetParam(), ReadInput(entry.path()));
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegressionTest, ::testing::ValuesIn(fuzz::FuzzTargets()),
                         [](const ::testing::TestParamInfo<fuzz::FuzzTarget>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
}  // namespace velmorandet
