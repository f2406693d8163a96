// Where a build writes: the checks of the bank directory DIR before anything is written, the
// temporary directory beside it that receives the files, and the move into place.
//
// - DIR is replaced only when it is a directory that holds nothing but a bank's own files (the
//   names IsBankFileName accepts, any letter case) and none of the build's input files; an
//   existing DIR that holds files needs `force`, an empty one does not. The first foreign entry
//   (in name order) is named in the refusal, `force` or not.
// - Missing parent directories are made; the outermost one made is removed again when the build
//   fails or is abandoned.
// - The files are written into ".NAME.tmp-XXXXXX" beside DIR (NAME: DIR's last component). The
//   build holds that directory locked (flock on the directory) as long as it lives, so a
//   temporary directory that no process holds is stale: Create removes such directories of the
//   same NAME, and leaves those of live builds alone.
// - While a temporary directory exists, every catchable signal that ends the process (HUP, INT,
//   QUIT, TERM, PIPE, ALRM, USR1, USR2, XCPU, XFSZ, VTALRM, PROF, and the fault signals outside
//   sanitizer builds) first removes the bank files in it and the directory, with async-signal-safe
//   calls only, then ends the process as the signal would have. A signal the process ignores
//   stays ignored. The handlers are installed by Create and the earlier dispositions restored when
//   the temporary directory is gone; one temporary directory per process at a time.
// - Nothing is ever deleted that is not a bank file by name: cleaning up removes the bank files
//   of a directory and then the directory only when it is left empty.
// - Every std::filesystem call uses its error_code form; failures come back as messages that
//   name the path and the reason.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmorandet {

// True for a name a bank's own file may have, in any letter case ("ind.ban", "0TI_RT.REV",
// "bank1.map", ...).
bool IsBankFileName(std::string_view name);

// The directory a build is to write, as checked by CheckBankTarget.
struct BankTarget {
  std::string path;            // absolute, normalised, without a trailing '/'
  bool exists = false;         // a directory is there (and may be replaced)
  std::vector<std::string> inputs;  // the build's input files, never replaced
};

// Checks that dir may receive a bank. inputs are the build's input files ("-" is ignored).
// False with *error set ("PATH: reason") when it may not or cannot be checked.
[[nodiscard]] bool CheckBankTarget(const std::string& dir, bool force,
                                   const std::vector<std::string>& inputs, BankTarget* target,
                                   std::string* error);

// A lock held on a directory (flock on the directory itself) as long as this lives.
class DirectoryLock {
 public:
  DirectoryLock() = default;
  // Locks the directory at path without waiting; not held() when it cannot be opened or another
  // process holds it.
  explicit DirectoryLock(const std::string& path);
  ~DirectoryLock();
  DirectoryLock(DirectoryLock&& other) noexcept;
  DirectoryLock& operator=(DirectoryLock&& other) noexcept;

  bool held() const { return fd_ >= 0; }
  // Whether the directory locked is the one that path names now.
  bool Locks(const std::string& path) const;

 private:
  int fd_ = -1;
};

// The temporary directory of one build. Removed (with the parents it made) by the destructor
// unless MoveIntoPlace succeeded.
class TemporaryBankDirectory {
 public:
  TemporaryBankDirectory() = default;
  ~TemporaryBankDirectory();
  TemporaryBankDirectory(const TemporaryBankDirectory&) = delete;
  TemporaryBankDirectory& operator=(const TemporaryBankDirectory&) = delete;

  // Makes the missing parents of target, removes stale temporary directories of its name, makes
  // and locks a new one (readable by everyone, as a bank is) and arms the signal cleanup.
  [[nodiscard]] bool Create(const BankTarget& target, std::string* error);
  const std::string& path() const { return path_; }  // without a trailing '/'

  // Puts the finished directory in target's place. An existing target (checked again first, so
  // that a file added during the build is never lost) is swapped out atomically and its bank
  // files removed.
  [[nodiscard]] bool MoveIntoPlace(std::string* error);

 private:
  void Remove();

  BankTarget target_;
  std::string path_;
  std::string made_parent_;  // the outermost parent directory Create made, or ""
  DirectoryLock lock_;
  bool placed_ = false;
};

}  // namespace velmorandet
