// The names of the files in a directory, for tests that check what was written there.
#pragma once

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace velmorandet::testing {

// The names (not paths) of the entries of dir, sorted.
inline std::vector<std::string> DirectoryNames(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The same names as a set, to compare with a set written in any order.
inline std::set<std::string> DirectoryNameSet(const std::string& dir) {
  const std::vector<std::string> names = DirectoryNames(dir);
  return {names.begin(), names.end()};
}

}  // namespace velmorandet::testing
