// velmorandet-fuzz-seeds DIR: writes the seed corpus of every fuzz target into DIR/<target>/, and
// the longest input worth trying into DIR/<target>.max_len.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_targets.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velmorandet-fuzz-seeds DIR\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  for (const velmorandet::fuzz::FuzzTarget& target : velmorandet::fuzz::FuzzTargets()) {
    const std::filesystem::path dir = root / target.name;
    std::filesystem::create_directories(dir);
    int n = 0;
    for (const std::string& seed : target.seeds()) {
      std::ofstream(dir / ("seed-" + std::to_string(++n)), std::ios::binary) << seed;
    }
    std::ofstream(root / (std::string(target.name) + ".max_len")) << target.max_length << "\n";
    if (n == 0) {
      std::fprintf(stderr, "velmorandet-fuzz-seeds: no seeds for %s\n", target.name);
      return 1;
    }
  }
  return 0;
}
