// The administrator passwords: three settings kept outside the program, in a configuration file
// of lines "ROLE = HASH" (roles administrator, operator, second-level; "#" starts a comment), each
// HASH a crypt(3) hash. The file lies at $VELMORANDET_ADMIN_CONF, else
// $XDG_CONFIG_HOME/velmorandet/admin.conf, else ~/.config/velmorandet/admin.conf. A file that
// its group or others can write is ignored. A role without a hash accepts no password.
// Passwords are compared only through their hashes, never kept in the clear.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace velmorandet {

enum class AdminRole { kAdministrator, kOperator, kSecondLevel };
inline constexpr int kAdminRoleCount = 3;
// The longest password the administrator block can read.
inline constexpr int kMaxPasswordLength = 8;

// "administrator", "operator", "second-level".
std::string_view AdminRoleName(AdminRole role);
std::optional<AdminRole> AdminRoleFromName(std::string_view name);

// The configuration file's path from the environment (see the top of this file); "" when none
// can be formed (neither variable nor HOME set).
std::string DefaultAdminConfigPath();

struct AdminPasswords {
  std::array<std::string, kAdminRoleCount> hashes;  // "" where the role has none

  const std::string& Hash(AdminRole role) const { return hashes[static_cast<int>(role)]; }
};

// Reads the file at path. A missing file gives no hashes and no warning; an unreadable file, a
// file writable by group or others, and malformed lines give a warning (one line each, for
// standard error) in *warnings.
AdminPasswords LoadAdminPasswords(const std::string& path, std::string* warnings);

// Whether typed is the password of the hash: crypt(3) of typed with the hash as setting must
// reproduce the hash exactly (compared in constant time). False for an empty hash.
bool PasswordMatches(std::string_view typed, const std::string& hash);

// A new hash of password with libcrypt's preferred method and a fresh salt; "" on failure.
std::string HashPassword(std::string_view password);

// Why password cannot be a setting ("" when it can): empty, longer than kMaxPasswordLength, or
// holding a character that cannot be typed into the block (outside 32..126).
std::string PasswordProblem(std::string_view password);

// The configuration text with role's line replaced by "ROLE = hash" (the first such line kept
// in place, later ones dropped), or the line appended; every other line kept as it was.
std::string ReplaceRoleLine(std::string_view contents, AdminRole role, std::string_view hash);

// Writes role's hash into the file at path, creating its directory (0700) and the file (0600)
// when needed; the file is replaced atomically and always left with mode 0600. False with
// *error set on failure.
bool StoreAdminPassword(const std::string& path, AdminRole role, std::string_view hash,
                        std::string* error);

}  // namespace velmorandet
