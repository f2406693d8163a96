// What the benchmarks share to report what they measured: medians, the formatting of seconds and
// ratios, the cores the process may run on, the size of a bank directory and where the
// benchmark's sibling programs lie.
#pragma once

#include <sched.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace velmorandet::bench {

inline constexpr int kSeed = 1994;  // the generator's seed of every benchmark bank

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

inline std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f s", seconds);
  return text;
}

// "1.23x", or "" when b is not above 0.
inline std::string Ratio(double a, double b) {
  if (b <= 0) return "";
  char text[32];
  std::snprintf(text, sizeof text, "%.2fx", a / b);
  return text;
}

inline int CoreCount() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  return static_cast<int>(std::thread::hardware_concurrency());
}

inline std::uintmax_t DirectoryBytes(const std::string& dir) {
  std::uintmax_t bytes = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    if (entry.is_regular_file()) bytes += entry.file_size();
  }
  return bytes;
}

// The directory of the running program, where the build puts every program of the project.
inline std::string ProgramDir() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).parent_path().string();
}

}  // namespace velmorandet::bench
