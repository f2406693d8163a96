#include "base/admin_passwords.h"

#include <crypt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "base/regular_file.h"
#include "base/replacing_file.h"

namespace velmorandet {
namespace {

constexpr std::array<std::string_view, kAdminRoleCount> kRoleNames = {"administrator", "operator",
                                                                      "second-level"};
constexpr std::size_t kMaxConfigBytes = 1 << 20;

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// The role a configuration line sets, with its hash; nullopt for blank and comment lines.
struct ConfigLine {
  std::string_view role;
  std::string_view hash;
  bool malformed = false;
};

std::optional<ConfigLine> ParseConfigLine(std::string_view line) {
  line = Trim(line.substr(0, line.find('#')));
  if (line.empty()) return std::nullopt;
  const auto equals = line.find('=');
  if (equals == std::string_view::npos) return ConfigLine{{}, {}, true};
  return ConfigLine{Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)), false};
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string ErrnoText() { return std::strerror(errno); }

// Reads a whole file through an open descriptor; false on a read error or past kMaxConfigBytes.
bool ReadAll(int fd, std::string* contents) {
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    contents->append(chunk, static_cast<std::size_t>(n));
    if (contents->size() > kMaxConfigBytes) return false;
  }
}

// crypt_rn's work area: large, so on the heap, and wiped after use since it holds the phrase.
class CryptArea {
 public:
  CryptArea() : data_(std::make_unique<crypt_data>()) {
    std::memset(data_.get(), 0, sizeof *data_);
  }
  ~CryptArea() { explicit_bzero(data_.get(), sizeof *data_); }
  // The hash of phrase under setting, or null on failure.
  const char* Hash(const std::string& phrase, const char* setting) {
    const char* result = crypt_rn(phrase.c_str(), setting, data_.get(), sizeof *data_);
    if (result == nullptr || result[0] == '*') return nullptr;
    return result;
  }

 private:
  std::unique_ptr<crypt_data> data_;
};

// libcrypt's preferred method and a fresh salt, in setting; false when no salt can be made.
bool NewSetting(char (&setting)[CRYPT_GENSALT_OUTPUT_SIZE]) {
  return crypt_gensalt_rn(nullptr, 0, nullptr, 0, setting, sizeof setting) != nullptr;
}

// After a hash failed: throws std::bad_alloc when the preferred method cannot hash anything here
// either, its work area (megabytes for yescrypt) being more than the memory left, so that the
// shortage is never taken for a wrong password or a damaged hash.
void RequireHashingMemory(CryptArea& area) {
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  if (NewSetting(setting) && area.Hash("", setting) == nullptr) throw std::bad_alloc();
}

// A copy of a typed password, wiped when it goes.
struct WipedPhrase {
  explicit WipedPhrase(std::string_view typed) : text(typed) {}
  ~WipedPhrase() { explicit_bzero(text.data(), text.size()); }
  std::string text;
};

bool ConstantTimeEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

// Creates the missing directories of dir (mode 0700). False with *error set on failure.
bool MakeDirectories(const std::string& dir, std::string* error) {
  for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    const std::string part = dir.substr(0, slash);
    if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      *error = "cannot create " + part + ": " + ErrnoText();
      return false;
    }
    if (slash == std::string::npos) return true;
  }
}

}  // namespace

std::string_view AdminRoleName(AdminRole role) { return kRoleNames[static_cast<int>(role)]; }

std::optional<AdminRole> AdminRoleFromName(std::string_view name) {
  for (int i = 0; i < kAdminRoleCount; ++i) {
    if (kRoleNames[i] == name) return static_cast<AdminRole>(i);
  }
  return std::nullopt;
}

std::string DefaultAdminConfigPath() {
  if (const char* path = std::getenv("VELMORANDET_ADMIN_CONF"); path != nullptr && *path) {
    return path;
  }
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config) {
    return std::string(config) + "/velmorandet/admin.conf";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home) {
    return std::string(home) + "/.config/velmorandet/admin.conf";
  }
  return "";
}

std::string ConfigFileProblem(const struct stat& info, uid_t user) {
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  if (info.st_uid != user && info.st_uid != 0) {
    return "owned by another user (uid " + std::to_string(info.st_uid) + ")";
  }
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return "writable by group or others (chmod 600 it)";
  }
  return "";
}

std::string_view WeakHashMethod(std::string_view hash) {
  constexpr std::string_view kDesAlphabet =
      "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  if (hash.starts_with("$1$")) return "md5crypt";
  if (hash.starts_with("$3$")) return "NT";
  if (hash.size() == 20 && hash[0] == '_') return "bsdi";
  if (hash.size() == 13 && hash.find_first_not_of(kDesAlphabet) == std::string_view::npos) {
    return "DES";
  }
  return "";
}

AdminPasswords LoadAdminPasswords(const std::string& path, std::string* warnings) {
  AdminPasswords passwords;
  if (path.empty()) return passwords;
  const int fd = OpenRegularFile(path);
  if (fd < 0) {
    if (errno == EINVAL) {
      *warnings += path + ": not a regular file; passwords ignored\n";
    } else if (errno != ENOENT) {
      *warnings += path + ": " + ErrnoText() + "; passwords ignored\n";
    }
    return passwords;
  }
  struct stat info {};
  std::string contents;
  std::string problem;
  if (fstat(fd, &info) != 0) {
    problem = ErrnoText();
  } else {
    problem = ConfigFileProblem(info, geteuid());
    if (problem.empty() && !ReadAll(fd, &contents)) problem = "cannot be read";
  }
  close(fd);
  if (!problem.empty()) {
    *warnings += path + ": " + problem + "; passwords ignored\n";
    return passwords;
  }

  std::array<bool, kAdminRoleCount> seen{};
  const auto lines = SplitLines(contents);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto line = ParseConfigLine(lines[i]);
    if (!line) continue;
    const std::string where = path + ":" + std::to_string(i + 1) + ": ";
    const auto role = AdminRoleFromName(line->role);
    if (line->malformed || !role) {
      *warnings += where +
                   "expected \"ROLE = HASH\" with ROLE administrator, operator or "
                   "second-level; line ignored\n";
      continue;
    }
    const int index = static_cast<int>(*role);
    if (seen[index]) {
      *warnings += where + "second line for " + std::string(line->role) + " ignored\n";
      continue;
    }
    seen[index] = true;
    passwords.hashes[index] = std::string(line->hash);
    if (const std::string_view method = WeakHashMethod(line->hash); !method.empty()) {
      *warnings += where + std::string(line->role) + " has a weak " + std::string(method) +
                   " hash; rewrite it with velmorandet-passwd " + std::string(line->role) + "\n";
    }
  }
  return passwords;
}

bool HashUsable(const std::string& hash) {
  return !hash.empty() && hash[0] != '*' && hash[0] != '!';
}

bool FirstLevelPasswordsSet(const AdminPasswords& passwords) {
  return HashUsable(passwords.Hash(AdminRole::kAdministrator)) ||
         HashUsable(passwords.Hash(AdminRole::kOperator));
}

bool PasswordMatches(std::string_view typed, const std::string& hash) {
  if (!HashUsable(hash)) return false;
  const WipedPhrase phrase(typed);
  CryptArea area;
  const char* result = area.Hash(phrase.text, hash.c_str());
  if (result == nullptr) RequireHashingMemory(area);
  return result != nullptr && ConstantTimeEqual(result, hash);
}

std::string HashPassword(std::string_view password) {
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  if (!NewSetting(setting)) return "";
  const WipedPhrase phrase(password);
  CryptArea area;
  const char* result = area.Hash(phrase.text, setting);
  if (result == nullptr) throw std::bad_alloc();  // a setting of its own that it takes
  return result;
}

std::string PasswordProblem(std::string_view password) {
  if (password.empty()) return "the password is empty";
  if (password.size() > static_cast<std::size_t>(kMaxPasswordLength)) {
    return "the password is longer than " + std::to_string(kMaxPasswordLength) + " characters";
  }
  for (const char c : password) {
    if (c < 32 || c > 126) return "the password may hold only printable ASCII characters";
  }
  return "";
}

std::string ReplaceRoleLine(std::string_view contents, AdminRole role, std::string_view hash) {
  const std::string new_line = std::string(AdminRoleName(role)) + " = " + std::string(hash);
  std::string result;
  bool replaced = false;
  for (const auto line : SplitLines(contents)) {
    const auto parsed = ParseConfigLine(line);
    if (parsed && !parsed->malformed && parsed->role == AdminRoleName(role)) {
      if (replaced) continue;
      result += new_line;
      replaced = true;
    } else {
      result += line;
    }
    result += '\n';
  }
  if (!replaced) result += new_line + '\n';
  return result;
}

bool StoreAdminPassword(const std::string& path, AdminRole role, std::string_view hash,
                        std::string* error) {
  const auto slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  if (slash != std::string::npos && !MakeDirectories(dir, error)) return false;

  std::string contents;
  if (const int fd = OpenRegularFile(path); fd >= 0) {
    const bool read_ok = ReadAll(fd, &contents);
    close(fd);
    if (!read_ok) {
      *error = "cannot read " + path;
      return false;
    }
  } else if (errno == EINVAL) {
    *error = path + " is not a regular file";
    return false;
  } else if (errno != ENOENT) {
    *error = "cannot read " + path + ": " + ErrnoText();
    return false;
  }

  // Written beside the file and renamed over it once complete, mode 0600 whatever it had.
  ReplacingFile file;
  ReplaceOptions options;
  options.mode = 0600;
  options.force_mode = true;
  if (file.Prepare(path, options) != ReplaceCheck::kReplaceable || !file.Open() ||
      !file.Write(ReplaceRoleLine(contents, role, hash)) || !file.Commit()) {
    *error = "cannot write " + path + ": " + file.error();
    return false;
  }
  return true;
}

}  // namespace velmorandet
