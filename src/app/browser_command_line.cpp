#include "app/browser_command_line.h"

#include <string_view>

#include "base/admin_passwords.h"

namespace velmorandet {

std::string BrowserUsage(const BankSearch& search, const std::string& admin_config_path) {
  std::string usage =
      "Usage: velmorandet [--help | --version]\n"
      "Full-screen browser of a bank of molecular-biology references, in a terminal\n"
      "of at least 80 x 25 cells. It takes no arguments; choose QUIT in the main menu\n"
      "to leave.\n"
      "\n"
      "Settings (environment variables):\n"
      "  VELMORANDET_BANK        the bank directory; when set, the only place searched\n"
      "  VELMORANDET_ADMIN_CONF  the administrator passwords (else\n"
      "                          $XDG_CONFIG_HOME/velmorandet/admin.conf, else\n"
      "                          $HOME/.config/velmorandet/admin.conf)\n"
      "  VELMORANDET_THREADS     threads for the searches (else one per core, up to 8)\n"
      "  VELMORANDET_CACHE_MB    memory in MB for the dictionaries kept (else 256)\n"
      "  SHELL                   the command interpreter of DOS_SHELL (else /bin/sh)\n"
      "  TERM, ESCDELAY          the terminal type; the milliseconds that tell Esc from\n"
      "                          the start of a key sequence (else 25)\n"
      "\n"
      "The bank is the first of these directories that holds JOUDIC.BAN:\n";
  for (const std::string& place : search.candidates) usage += "  " + place + "\n";
  usage += "(" + search.setting_note + ")\n";
  usage += "The administrator passwords are read from:\n  " +
           (admin_config_path.empty() ? std::string("nowhere (HOME is not set)")
                                      : admin_config_path) +
           "\n"
           "\n"
           "Exit status: 0 after QUIT; 1 without a bank, without a usable terminal, after\n"
           "Esc in a terminal too small and after the administrator block; 2 on a bad\n"
           "command line; 3 when the memory for the shared buffers cannot be had.\n";
  return usage;
}

int AnswerCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  if (argc <= 1) return kRunProgram;
  const std::string_view arg = argv[1];
  if (argc == 2 && arg == "--version") {
    std::fprintf(out, "velmorandet %s\n", VELMORANDET_VERSION);
    return 0;
  }
  const std::string usage = BrowserUsage(MakeDefaultBankSearch(), DefaultAdminConfigPath());
  if (argc == 2 && arg == "--help") {
    std::fputs(usage.c_str(), out);
    return 0;
  }
  // The argument that makes the line bad: the first, or the one after --help or --version.
  const bool answerable = arg == "--help" || arg == "--version";
  const char* unexpected = answerable ? argv[2] : argv[1];
  std::fprintf(err, "velmorandet: unexpected argument '%s'\n%s", unexpected, usage.c_str());
  return kBadCommandLine;
}

}  // namespace velmorandet
