#include "base/admin_passwords.h"

#include <crypt.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <new>

#include <string>

#include "gtest/gtest.h"
#include "support/scoped_environment.h"
#include "support/work_dir.h"

namespace velmorandet::testing {
namespace {

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

TEST(AdminPasswordsTest, HashIsAModernCryptHashThatOnlyTheExactPasswordMatches) {
  const std::string hash = HashPassword("lintel");
  ASSERT_FALSE(hash.empty());
  EXPECT_TRUE(hash.rfind("$y$", 0) == 0 || hash.rfind("$gy$", 0) == 0 || hash.rfind("$6$", 0) == 0)
      << "yescrypt or SHA-512 expected: " << hash;
  EXPECT_EQ(hash.find("lintel"), std::string::npos);
  EXPECT_NE(HashPassword("lintel"), hash) << "every hash has its own salt";

  struct Case {
    const char* typed;
    bool matches;
  } cases[] = {
      {"lintel", true}, {"linte", false},   {"lintelx", false}, {"LINTEL", false},
      {"", false},      {" lintel", false}, {"lintel ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(PasswordMatches(c.typed, hash), c.matches) << c.typed;
  EXPECT_FALSE(PasswordMatches("", ""));
  EXPECT_FALSE(PasswordMatches("lintel", ""));
  EXPECT_FALSE(PasswordMatches("lintel", "*"));
  EXPECT_FALSE(PasswordMatches("lintel", "lintel")) << "a password in the clear is no hash";
}

// How work ends in a child process whose address space may grow by only `room` bytes: 0 done, 1
// done with a false answer, 2 out of memory.
int EndUnderLimit(const std::function<bool()>& work, long room) {
  const pid_t child = ::fork();
  if (child == 0) {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t limit = static_cast<rlim_t>(pages * ::sysconf(_SC_PAGESIZE) + room);
    const struct rlimit rl = {limit, limit};
    if (::setrlimit(RLIMIT_AS, &rl) != 0) ::_exit(3);
    try {
      ::_exit(work() ? 0 : 1);
    } catch (const std::bad_alloc&) {
      ::_exit(2);
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The hash's method works in megabytes of its own (yescrypt): where they cannot be had, hashing
// and checking say the memory ran out, never that the password is wrong.
TEST(AdminPasswordsTest, AHashShortOfMemoryIsAShortageNotAWrongPassword) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer builds reserve more address space than any limit leaves";
#endif
  const std::string hash = HashPassword("kinase");
  constexpr long kRoom = 1 << 20;  // enough for the checks' own buffers, not for yescrypt's area
  EXPECT_EQ(EndUnderLimit([&] { return PasswordMatches("kinase", hash); }, kRoom), 2);
  EXPECT_EQ(EndUnderLimit([] { return !HashPassword("kinase").empty(); }, kRoom), 2);
  EXPECT_EQ(EndUnderLimit([&] { return PasswordMatches("kinase", hash); }, 256 << 20), 0);
  EXPECT_EQ(EndUnderLimit([&] { return PasswordMatches("kinasf", hash); }, 256 << 20), 1);
  // A damaged hash with memory enough is no match, not a shortage.
  EXPECT_EQ(EndUnderLimit([&] { return PasswordMatches("kinase", hash.substr(0, 4) + "$$"); },
                          256 << 20),
            1);
}

TEST(AdminPasswordsTest, ConfigurationLinesGiveTheHashesOfTheirRoles) {
  TempDir dir;
  const std::string path = dir.path() + "admin.conf";
  WriteFileBytes(path,
                 "# comment line\n"
                 "\n"
                 "administrator = $y$first\n"
                 "  operator=$6$second   # trailing comment\r\n"
                 "unknown = $y$x\n"
                 "no equals sign here\n"
                 "administrator = $y$again\n"
                 "second-level = $y$third\n", 0600);
  std::string warnings;
  const AdminPasswords passwords = LoadAdminPasswords(path, &warnings);
  EXPECT_EQ(passwords.Hash(AdminRole::kAdministrator), "$y$first");
  EXPECT_EQ(passwords.Hash(AdminRole::kOperator), "$6$second");
  EXPECT_EQ(passwords.Hash(AdminRole::kSecondLevel), "$y$third");
  EXPECT_NE(warnings.find(path + ":5: "), std::string::npos) << warnings;
  EXPECT_NE(warnings.find(path + ":6: "), std::string::npos) << warnings;
  EXPECT_NE(warnings.find(path + ":7: second line for administrator"), std::string::npos)
      << warnings;
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 3) << warnings;
}

TEST(AdminPasswordsTest, FileThatOthersCanWriteIsIgnoredAndAMissingOneIsQuiet) {
  TempDir dir;
  const std::string path = dir.path() + "admin.conf";
  struct Case {
    mode_t mode;
    bool used;
  } cases[] = {{0600, true}, {0644, true}, {0400, true}, {0660, false}, {0606, false}};
  for (const Case& c : cases) {
    WriteFileBytes(path, "administrator = $y$abc\n", c.mode);
    std::string warnings;
    const AdminPasswords passwords = LoadAdminPasswords(path, &warnings);
    EXPECT_EQ(passwords.Hash(AdminRole::kAdministrator).empty(), !c.used) << std::oct << c.mode;
    EXPECT_EQ(warnings.empty(), c.used) << warnings;
  }

  std::string warnings;
  const AdminPasswords none = LoadAdminPasswords(dir.path() + "absent.conf", &warnings);
  for (const std::string& hash : none.hashes) EXPECT_EQ(hash, "");
  EXPECT_EQ(warnings, "");
  const AdminPasswords directory = LoadAdminPasswords(dir.path(), &warnings);
  EXPECT_EQ(directory.Hash(AdminRole::kAdministrator), "");
  EXPECT_NE(warnings.find("not a regular file"), std::string::npos) << warnings;
}

TEST(AdminPasswordsTest, OnlyRegularFilesOfTheUserOrRootThatOthersCannotWriteAreRead) {
  constexpr uid_t kUser = 1000;
  struct Case {
    mode_t mode;
    uid_t owner;
    uid_t reader;
    const char* problem;  // "" when the file is read
  } cases[] = {
      {S_IFREG | 0600, kUser, kUser, ""},
      {S_IFREG | 0644, 0, kUser, ""},
      {S_IFREG | 0400, 0, 0, ""},
      {S_IFREG | 0644, kUser + 1, kUser, "owned by another user (uid 1001)"},
      {S_IFREG | 0600, kUser, 0, "owned by another user (uid 1000)"},
      {S_IFREG | 0620, kUser, kUser, "writable by group or others"},
      {S_IFREG | 0602, 0, kUser, "writable by group or others"},
      {S_IFDIR | 0700, kUser, kUser, "not a regular file"},
      {S_IFIFO | 0600, kUser, kUser, "not a regular file"},
  };
  for (const Case& c : cases) {
    struct stat info {};
    info.st_mode = c.mode;
    info.st_uid = c.owner;
    const std::string problem = ConfigFileProblem(info, c.reader);
    SCOPED_TRACE(::testing::Message() << std::oct << c.mode << std::dec << " owner " << c.owner
                                      << " reader " << c.reader);
    if (*c.problem == '\0') {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
  }
}

TEST(AdminPasswordsTest, FileOfAnotherUserIsIgnoredWithAMessage) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  TempDir dir;
  const std::string path = dir.path() + "admin.conf";
  WriteFileBytes(path, "administrator = $y$abc\n", 0644);
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  std::string warnings;
  const AdminPasswords passwords = LoadAdminPasswords(path, &warnings);
  EXPECT_EQ(passwords.Hash(AdminRole::kAdministrator), "");
  EXPECT_EQ(warnings, path + ": owned by another user (uid 65534); passwords ignored\n");
}

// A hash of method setting ("" for DES) for password, made by libcrypt itself.
std::string HashWithMethod(const char* setting_prefix, const char* password) {
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  if (crypt_gensalt_rn(*setting_prefix ? setting_prefix : nullptr, 0, nullptr, 0, setting,
                       sizeof setting) == nullptr) {
    return "";
  }
  if (*setting_prefix == '\0') std::strcpy(setting, "ab");  // a DES salt
  const char* hash = crypt(password, setting);
  return hash != nullptr && hash[0] != '*' ? hash : "";
}

TEST(AdminPasswordsTest, WeakHashesAreAcceptedWithAWarningToRewriteThem) {
  struct Case {
    const char* prefix;
    const char* method;  // "" for a method that is not weak
  } cases[] = {
      {"", "DES"},   {"$1$", "md5crypt"}, {"$3$", "NT"}, {"_", "bsdi"},
      {"$y$", ""},   {"$6$", ""},         {"$5$", ""},   {"$2b$", ""},
  };
  TempDir dir;
  const std::string path = dir.path() + "admin.conf";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    const std::string hash = HashWithMethod(c.prefix, "lintel");
    ASSERT_FALSE(hash.empty()) << "libcrypt offers the method";
    EXPECT_EQ(WeakHashMethod(hash), c.method) << hash;
    WriteFileBytes(path, "# roles\noperator = " + hash + "\n", 0600);
    std::string warnings;
    const AdminPasswords passwords = LoadAdminPasswords(path, &warnings);
    EXPECT_EQ(passwords.Hash(AdminRole::kOperator), hash);
    EXPECT_TRUE(PasswordMatches("lintel", hash));
    EXPECT_FALSE(PasswordMatches("lintem", hash));
    if (*c.method == '\0') {
      EXPECT_EQ(warnings, "");
    } else {
      EXPECT_EQ(warnings, path + ":2: operator has a weak " + c.method +
                              " hash; rewrite it with velmorandet-passwd operator\n");
    }
  }
  for (const char* not_a_hash : {"", "*", "!", "short", "$y$", "ab$defghijklm", "_J9..QRqEVPc"}) {
    EXPECT_EQ(WeakHashMethod(not_a_hash), "") << not_a_hash;
  }
}

TEST(AdminPasswordsTest, OnlyPasswordsTheBlockCanReadBackMaySetARole) {
  struct Case {
    std::string password;
    bool accepted;
  } cases[] = {
      {"ravensky", true},   {"a", true},          {"pa ss", true},        {"", false},
      {"ravenskyy", false}, {"tab\there", false}, {"caf\xc3\xa9", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PasswordProblem(c.password).empty(), c.accepted) << c.password;
  }
  EXPECT_NE(PasswordProblem("ninechars").find("8"), std::string::npos);
}

TEST(AdminPasswordsTest, StoringAHashReplacesItsRoleLineAndKeepsTheRest) {
  struct Case {
    const char* before;
    AdminRole role;
    const char* after;
  } cases[] = {
      {"", AdminRole::kOperator, "operator = H\n"},
      {"# mine\nadministrator = A\n", AdminRole::kSecondLevel,
       "# mine\nadministrator = A\nsecond-level = H\n"},
      {"administrator = A\noperator = O  # old\nsecond-level = S\n", AdminRole::kOperator,
       "administrator = A\noperator = H\nsecond-level = S\n"},
      {"operator = O1\n# between\noperator = O2\n", AdminRole::kOperator,
       "operator = H\n# between\n"},
      {"administrator = A", AdminRole::kAdministrator, "administrator = H\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceRoleLine(c.before, c.role, "H"), c.after) << c.before;
  }
}

TEST(AdminPasswordsTest, StoreCreatesThePrivateDirectoryAndFileAndUpdatesInPlace) {
  TempDir dir;
  const std::string config_dir = dir.path() + "config/velmorandet";
  const std::string path = config_dir + "/admin.conf";
  std::string error;
  ASSERT_TRUE(StoreAdminPassword(path, AdminRole::kAdministrator, "$y$one", &error)) << error;
  EXPECT_EQ(ModeOf(config_dir), 0700u);
  EXPECT_EQ(ModeOf(path), 0600u);
  EXPECT_EQ(ReadWholeFile(path), "administrator = $y$one\n");

  chmod(path.c_str(), 0644);
  ASSERT_TRUE(StoreAdminPassword(path, AdminRole::kOperator, "$y$two", &error)) << error;
  ASSERT_TRUE(StoreAdminPassword(path, AdminRole::kAdministrator, "$y$three", &error)) << error;
  EXPECT_EQ(ReadWholeFile(path), "administrator = $y$three\noperator = $y$two\n");
  EXPECT_EQ(ModeOf(path), 0600u);

  std::string warnings;
  const AdminPasswords loaded = LoadAdminPasswords(path, &warnings);
  EXPECT_EQ(loaded.Hash(AdminRole::kAdministrator), "$y$three");
  EXPECT_EQ(loaded.Hash(AdminRole::kOperator), "$y$two");
  EXPECT_EQ(warnings, "");

  EXPECT_FALSE(StoreAdminPassword(path + "/below-a-file", AdminRole::kOperator, "$y$x", &error));
  EXPECT_FALSE(error.empty());
}

TEST(AdminPasswordsTest, ConfigurationPathComesFromTheEnvironment) {
  struct Case {
    const char* conf;
    const char* xdg;
    const char* home;
    const char* path;
  } cases[] = {
      {"/etc/velmorandet.conf", "/x", "/home/u", "/etc/velmorandet.conf"},
      {"", "/x", "/home/u", "/x/velmorandet/admin.conf"},
      {nullptr, nullptr, "/home/u", "/home/u/.config/velmorandet/admin.conf"},
      {nullptr, "", "/home/u", "/home/u/.config/velmorandet/admin.conf"},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    ScopedEnvironment conf("VELMORANDET_ADMIN_CONF", c.conf);
    ScopedEnvironment xdg("XDG_CONFIG_HOME", c.xdg);
    ScopedEnvironment home("HOME", c.home);
    EXPECT_EQ(DefaultAdminConfigPath(), c.path);
  }
}

TEST(AdminPasswordsTest, RoleNamesReadBack) {
  for (const AdminRole role :
       {AdminRole::kAdministrator, AdminRole::kOperator, AdminRole::kSecondLevel}) {
    EXPECT_EQ(AdminRoleFromName(AdminRoleName(role)), role);
  }
  EXPECT_EQ(AdminRoleFromName("Administrator"), std::nullopt);
  EXPECT_EQ(AdminRoleFromName("root"), std::nullopt);
}

}  // namespace
}  // namespace velmorandet::testing
