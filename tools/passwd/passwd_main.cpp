// velmorandet-passwd ROLE: sets the password of one role of the administrator block. Reads the
// password twice without echo (from a terminal; one line each when standard input is not one),
// refuses one that the block could not read back (empty, longer than eight characters, not
// printable ASCII), and stores its crypt(3) hash in the configuration file (admin_passwords.h),
// keeping the other lines of the file.
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "base/admin_passwords.h"
#include "base/guarded_run.h"

namespace {

using velmorandet::AdminRole;

constexpr std::size_t kMaxInput = 256;
constexpr char kProgram[] = "velmorandet-passwd";

void PrintUsage(std::FILE* to) {
  std::fprintf(to,
               "Usage: %s ROLE\n"
               "       %s --help | --version\n"
               "Sets the administrator block's password of ROLE (administrator, operator or\n"
               "second-level), at most %d characters, in the file named by\n"
               "VELMORANDET_ADMIN_CONF, else $XDG_CONFIG_HOME/velmorandet/admin.conf, else\n"
               "~/.config/velmorandet/admin.conf.\n",
               kProgram, kProgram, velmorandet::kMaxPasswordLength);
}

// A password line typed on the terminal without echo. Interrupt keys are read as characters
// here, so the terminal is never left without echo: Ctrl-C and Ctrl-D cancel. False on cancel or
// end of input.
bool ReadFromTerminal(std::string* line) {
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return false;
  termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG);
  quiet.c_cc[VMIN] = 1;
  quiet.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  bool done = false;
  bool ok = false;
  while (!done) {
    char c = 0;
    if (read(STDIN_FILENO, &c, 1) != 1 || c == 3 || c == 4) {
      done = true;
    } else if (c == '\n' || c == '\r') {
      done = ok = true;
    } else if (c == 127 || c == 8) {
      if (!line->empty()) line->pop_back();
    } else if (line->size() < kMaxInput) {
      line->push_back(c);
    }
  }
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  std::fputc('\n', stderr);
  return ok;
}

// One line of standard input when it is not a terminal.
bool ReadFromPipe(std::string* line) {
  char buffer[kMaxInput + 2];
  if (std::fgets(buffer, sizeof buffer, stdin) == nullptr) return false;
  *line = buffer;
  explicit_bzero(buffer, sizeof buffer);
  while (!line->empty() && (line->back() == '\n' || line->back() == '\r')) line->pop_back();
  return true;
}

bool ReadSecret(const char* prompt, bool terminal, std::string* line) {
  if (!terminal) return ReadFromPipe(line);
  std::fputs(prompt, stderr);
  std::fflush(stderr);
  return ReadFromTerminal(line);
}

class WipedString {
 public:
  ~WipedString() { explicit_bzero(text.data(), text.size()); }
  std::string text;
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  return 1;
}

int Run(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
    PrintUsage(stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s %s\n", kProgram, VELMORANDET_VERSION);
    return 0;
  }
  const auto role = argc == 2 ? velmorandet::AdminRoleFromName(argv[1]) : std::nullopt;
  if (!role) {
    PrintUsage(stderr);
    return 2;
  }
  const std::string path = velmorandet::DefaultAdminConfigPath();
  if (path.empty()) return Fail("no configuration path: set VELMORANDET_ADMIN_CONF or HOME");

  const bool terminal = isatty(STDIN_FILENO) != 0;
  const std::string prompt = "New password for " + std::string(argv[1]) + ": ";
  WipedString first, second;
  if (!ReadSecret(prompt.c_str(), terminal, &first.text)) return Fail("no password read");
  if (const std::string problem = velmorandet::PasswordProblem(first.text); !problem.empty()) {
    return Fail(problem);
  }
  if (!ReadSecret("Retype it: ", terminal, &second.text)) return Fail("no password read");
  if (first.text != second.text) return Fail("the two passwords differ; nothing changed");

  const std::string hash = velmorandet::HashPassword(first.text);
  if (hash.empty()) return Fail("the password could not be hashed");
  std::string error;
  if (!velmorandet::StoreAdminPassword(path, *role, hash, &error)) return Fail(error);
  std::printf("%s: the %s password is set in %s\n", kProgram, argv[1], path.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return velmorandet::RunGuarded(kProgram, [&] { return Run(argc, argv); });
}
