// The administrator passwords: three settings kept outside the program, in a configuration file
// of lines "ROLE = HASH" (roles administrator, operator, second-level; "#" starts a comment), each
// HASH a crypt(3) hash. The file lies at $VELMORANDET_ADMIN_CONF, else
// $XDG_CONFIG_HOME/velmorandet/admin.conf, else ~/.config/velmorandet/admin.conf. Only a regular
// file owned by the user or by root, that neither its group nor others can write, is read; any
// other is ignored. A role without a hash accepts no password. A hash of an old, weak method is
// still accepted, with a warning to rewrite it. Passwords are compared only through their
// hashes, never kept in the clear.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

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

// Whether hash can accept some password: not empty and not a locked hash ("*" or "!" first).
bool HashUsable(const std::string& hash);
// Whether a first-level password (administrator or operator) can be checked at all.
bool FirstLevelPasswordsSet(const AdminPasswords& passwords);

// Why a configuration file of this type, owner and mode is ignored when read by user ("" when
// it is read): not a regular file, owned by someone other than user and root, or writable by
// group or others.
std::string ConfigFileProblem(const struct stat& info, uid_t user);

// The name of hash's method when it is one of the weak old ones ("DES", "md5crypt", "NT",
// "bsdi"), else "".
std::string_view WeakHashMethod(std::string_view hash);

// Reads the file at path. A missing file gives no hashes and no warning; an unreadable file, a
// file ConfigFileProblem refuses, malformed lines and weak hashes give a warning (one line
// each, for standard error) in *warnings.
AdminPasswords LoadAdminPasswords(const std::string& path, std::string* warnings);

// Whether typed is the password of the hash: crypt(3) of typed with the hash as setting must
// reproduce the hash exactly (compared in constant time). False for a hash that is not usable.
// Throws std::bad_alloc when the hash's method cannot have the memory it works in.
bool PasswordMatches(std::string_view typed, const std::string& hash);

// A new hash of password with libcrypt's preferred method and a fresh salt; "" when no salt can
// be made. Throws std::bad_alloc when the method cannot have the memory it works in.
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
[[nodiscard]] bool StoreAdminPassword(const std::string& path, AdminRole role, std::string_view hash,
                        std::string* error);

}  // namespace velmorandet
