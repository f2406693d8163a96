#include "app/admin_passwords.h"

#include <sys/stat.h>

#include <string>

#include "app/app_test_harness.h"
#include "gtest/gtest.h"
#include "support/scoped_environment.h"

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
                 "second-level = $y$third\n");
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
