// velmorandet-genrefs: writes generated molecular-biology references in the line format that
// velmorandet-mkbank reads (see genrefs/reference_generator.h) to standard output.
//
//   velmorandet-genrefs COUNT [--seed N]
//   velmorandet-genrefs --help | --version
//
// The same COUNT and seed always give the same output (seed 1 when none is given), and the
// first references of a seed do not depend on COUNT. Exit status 0 when everything was written,
// 2 on a bad command line or a write error.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "base/guarded_run.h"
#include "genrefs/reference_generator.h"

namespace velmorandet::genrefs {
namespace {

constexpr const char* kProgram = "velmorandet-genrefs";
constexpr int kExitFailure = 2;
constexpr std::size_t kFlushBytes = 1 << 20;
constexpr std::uint64_t kDefaultSeed = 1;
constexpr std::uint64_t kMaxCount = 100'000'000;

constexpr const char* kUsage =
    "usage: velmorandet-genrefs COUNT [--seed N]\n"
    "  COUNT     the number of references to write (0 to 100000000)\n"
    "  --seed N  the seed of the generator (default 1); the same seed gives the same references\n"
    "  --help    this text; --version: the program's version\n";

// A decimal number without sign; false when text is not one or passes limit.
bool ParseCount(std::string_view text, std::uint64_t limit, std::uint64_t* value) {
  if (text.empty()) return false;
  std::uint64_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (n > (limit - digit) / 10) return false;
    n = n * 10 + digit;
  }
  *value = n;
  return true;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n%s", kProgram, message.c_str(), kUsage);
  return kExitFailure;
}

bool WriteOut(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

int Run(int argc, char** argv) {
  std::uint64_t count = 0;
  std::uint64_t seed = kDefaultSeed;
  bool have_count = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--seed") {
      if (i + 1 >= argc) return Fail("--seed needs a number");
      if (!ParseCount(argv[++i], UINT64_MAX, &seed))
        return Fail("bad seed " + std::string(argv[i]));
    } else if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--version") {
      std::printf("%s %s\n", kProgram, VELMORANDET_VERSION);
      return 0;
    } else if (!have_count && !arg.starts_with("-")) {
      if (!ParseCount(arg, kMaxCount, &count)) return Fail("bad count " + std::string(arg));
      have_count = true;
    } else {
      return Fail("unexpected argument " + std::string(arg));
    }
  }
  if (!have_count) return Fail("no count given");

  ReferenceGenerator generator(seed);
  GeneratedReference ref;
  std::string out;
  out.reserve(kFlushBytes + 64 * 1024);
  bool written = true;
  for (std::uint64_t n = 0; n < count && written; ++n) {
    generator.Next(ref);
    AppendReferenceLines(ref, out);
    if (out.size() >= kFlushBytes) {
      written = WriteOut(out);
      out.clear();
    }
  }
  if (!written || !WriteOut(out) || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "%s: write error: %s\n", kProgram, std::strerror(errno));
    return kExitFailure;
  }
  return 0;
}

}  // namespace
}  // namespace velmorandet::genrefs

int main(int argc, char** argv) {
  using namespace velmorandet;
  return RunGuarded(genrefs::kProgram, [&] { return genrefs::Run(argc, argv); });
}
