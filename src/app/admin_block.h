// SYSTEM: the " Bank administrators block ". Guarded by the passwords of admin_passwords.h, it
// offers MAP, which rebuilds the bank map file; whatever happens, the program ends after it.
// A wrong first-level password costs a 1000-second wait on the Clock, keys unread. When no
// first-level password can be checked at all (no configuration file, one that is ignored, or
// one without those hashes), the block says so at once instead of asking for one.
#pragma once

#include <cstddef>
#include <string>

#include "app/app.h"

namespace velmorandet {

inline constexpr int kWrongPasswordWaitSeconds = 1000;
// The longest configuration file name NoPasswordsAlert shows whole: the alert's window and its
// shadow then fit the screen.
inline constexpr std::size_t kMaxShownConfigName = 13;

// The whole block, from its panel to the cleared screen (a panel that cannot be opened skips to the
// end). Returns the exit status, always 1.
int AdministratorBlock(App& app);

// The alert shown when no first-level password can be checked: the configuration file's name
// (cut to kMaxShownConfigName) and the program that sets the passwords.
std::string NoPasswordsAlert(const std::string& config_path);

// Reads a password at the cursor without echo: at most kMaxPasswordLength printable characters,
// Enter ends it early, Backspace takes back the last one. "" on Esc.
std::string ReadPassword(Ui& ui);

// The file MAP writes in dir ("" for the current directory): the name of an existing bank map
// there in whatever letter case, so that it is replaced, else "BANK1.MAP".
std::string BankMapOutputPath(const std::string& dir);

// Writes the bank map file at path: one page of session.map.page_count per 900 references, each
// cell the first character of the reference's index name or '-', attribute
// 3; the page is written after every cell. The progress figures go to row 3 of the top window.
// Leaves the cursor at row 5, column 2. Returns 1 when the whole map was written; 0 when the
// file could not be created or a write failed (the block then says so instead of "ready").
int BuildBankMap(BrowseSession& session, const std::string& path);

inline constexpr const char* kMapNotWritten = " BANK1.MAP not written! Check the disk..";

}  // namespace velmorandet
