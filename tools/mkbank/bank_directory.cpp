#include "mkbank/bank_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "bank/bank_file_names.h"
#include "base/ascii_fold.h"
#include "base/removed_on_signal.h"
#include "mkbank/worker_thread.h"

namespace velmorandet {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTemporaryInfix = ".tmp-";
constexpr std::size_t kTemporarySuffixLength = 6;  // mkdtemp's XXXXXX
constexpr mode_t kBankDirectoryMode = 0755;
constexpr int kCreateAttempts = 4;

// Calls visit(signal) for every signal the cleanup handles.
template <typename Visit>
void ForEachEndingSignal(const Visit& visit) {
  for (const int s : SentEndingSignals()) visit(s);
  for (const int s : FaultSignals()) visit(s);
}

// Bank file names, lower case, as a fixed table that a signal handler can read.
constexpr std::size_t kMaxBankNames = 48;
constexpr std::size_t kBankNameCapacity = 16;
struct BankNameTable {
  std::array<std::array<char, kBankNameCapacity>, kMaxBankNames> names{};
  std::size_t count = 0;
};

BankNameTable MakeBankNameTable() {
  BankNameTable table;
  for (const std::string& name : BankFileNames()) {
    if (name.size() >= kBankNameCapacity || table.count == kMaxBankNames) continue;
    std::memcpy(table.names[table.count++].data(), name.c_str(), name.size() + 1);
  }
  return table;
}

const BankNameTable& BankNames() {
  static const BankNameTable table = MakeBankNameTable();
  return table;
}

// Async-signal-safe: no allocation, no locale, no library state.
bool InBankNameTable(const BankNameTable& table, const char* name) {
  for (std::size_t i = 0; i < table.count; ++i) {
    const char* known = table.names[i].data();
    std::size_t j = 0;
    while (known[j] != '\0' && LowerLetter(name[j]) == known[j]) ++j;
    if (known[j] == '\0' && name[j] == '\0') return true;
  }
  return false;
}

// Removes the bank files of dir and then dir when it is left empty; async-signal-safe (open,
// getdents64, unlinkat, close, rmdir), so the signal handler and the normal paths share it.
void RemoveBankDirectory(const BankNameTable& table, const char* dir) {
  const int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  alignas(8) char buffer[4096];
  for (;;) {
    const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
    if (n <= 0) break;
    for (long at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
      if (entry->d_type != DT_DIR && InBankNameTable(table, entry->d_name)) {
        ::unlinkat(fd, entry->d_name, 0);
      }
      at += entry->d_reclen;
    }
  }
  ::close(fd);
  ::rmdir(dir);
}

// Moves from to to, failing when to exists; renameat2 where the file system has it. Returns 0
// or the error number. Async-signal-safe.
[[nodiscard]] int RenameNoReplace(const char* from, const char* to) {
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  struct stat info {};
  if (::lstat(to, &info) == 0) return EEXIST;
  return ::rename(from, to) == 0 ? 0 : errno;
}

// What the signal handler undoes. Written only while the handlers are not armed.
struct SignalCleanup {
  std::array<char, PATH_MAX> temporary{};   // removed as RemoveBankDirectory removes
  std::array<char, PATH_MAX> moved_from{};  // when set, renamed back to moved_to first
  std::array<char, PATH_MAX> moved_to{};
  const BankNameTable* names = nullptr;
  std::array<struct sigaction, NSIG> previous{};
  std::array<bool, NSIG> installed{};
  volatile sig_atomic_t armed = 0;
};

// The one process-wide state a signal handler can reach.
SignalCleanup signal_cleanup;

void CleanUpOnSignal(int signal_number) {
  SignalCleanup& cleanup = signal_cleanup;
  const int saved_errno = errno;
  if (cleanup.armed) {
    cleanup.armed = 0;
    // A handler can report nothing: when the former bank cannot move back, it stays where it
    // was moved to, since the removal below takes only the temporary directory's files.
    if (cleanup.moved_from[0] != '\0') {
      (void)RenameNoReplace(cleanup.moved_from.data(), cleanup.moved_to.data());
    }
    RemoveBankDirectory(*cleanup.names, cleanup.temporary.data());
  }
  // The signal is blocked while its handler runs: it ends the process (or reaches the earlier
  // handler) once this returns.
  ::sigaction(signal_number, &cleanup.previous[signal_number], nullptr);
  ::raise(signal_number);
  errno = saved_errno;
}

bool CopyPath(const std::string& path, std::array<char, PATH_MAX>& out) {
  if (path.size() >= out.size()) return false;
  std::memcpy(out.data(), path.c_str(), path.size() + 1);
  return true;
}

void ArmSignalCleanup(const std::string& temporary) {
  SignalCleanup& cleanup = signal_cleanup;
  cleanup.armed = 0;
  cleanup.names = &BankNames();
  if (!CopyPath(temporary, cleanup.temporary)) return;  // cleaned by the next build instead
  cleanup.moved_from[0] = '\0';
  struct sigaction action {};
  action.sa_handler = CleanUpOnSignal;
  sigemptyset(&action.sa_mask);
  ForEachEndingSignal([&action](int s) { sigaddset(&action.sa_mask, s); });
  ForEachEndingSignal([&action](int s) {
    struct sigaction previous {};
    if (cleanup.installed[s] || ::sigaction(s, nullptr, &previous) != 0 ||
        previous.sa_handler == SIG_IGN) {
      return;
    }
    cleanup.previous[s] = previous;
    if (::sigaction(s, &action, nullptr) == 0) cleanup.installed[s] = true;
  });
  cleanup.armed = 1;
}

void DisarmSignalCleanup() {
  SignalCleanup& cleanup = signal_cleanup;
  cleanup.armed = 0;
  ForEachEndingSignal([](int s) {
    if (!cleanup.installed[s]) return;
    ::sigaction(s, &cleanup.previous[s], nullptr);
    cleanup.installed[s] = false;
  });
}

void SetMovedDirectory(const std::string& from, const std::string& to) {
  SignalCleanup& cleanup = signal_cleanup;
  const sig_atomic_t armed = cleanup.armed;
  cleanup.armed = 0;
  if (!CopyPath(to, cleanup.moved_to) || !CopyPath(from, cleanup.moved_from)) {
    cleanup.moved_from[0] = '\0';
  }
  cleanup.armed = armed;
}

void ClearMovedDirectory() {
  SignalCleanup& cleanup = signal_cleanup;
  const sig_atomic_t armed = cleanup.armed;
  cleanup.armed = 0;
  cleanup.moved_from[0] = '\0';
  cleanup.armed = armed;
}

std::string WithoutTrailingSlashes(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string Reason(int error_number) { return std::strerror(error_number); }

std::string TemporaryPrefix(const fs::path& target) {
  std::string prefix(1, '.');
  prefix += target.filename().string();
  prefix += kTemporaryInfix;
  return prefix;
}

// The identities (device, inode) of the input files that exist.
std::vector<std::pair<dev_t, ino_t>> IdentitiesOf(const std::vector<std::string>& inputs) {
  std::vector<std::pair<dev_t, ino_t>> identities;
  for (const std::string& input : inputs) {
    struct stat info {};
    if (input != "-" && ::stat(input.c_str(), &info) == 0) {
      identities.emplace_back(info.st_dev, info.st_ino);
    }
  }
  return identities;
}

// Checks what dir (an existing directory) holds: only bank files, none of them an input. Sets
// *holds_files; false with *error naming the first entry that may not be replaced.
[[nodiscard]] bool CheckContents(const fs::path& dir,
                                 const std::vector<std::pair<dev_t, ino_t>>& inputs,
                                 bool* holds_files, std::string* error) {
  std::error_code failure;
  std::vector<std::string> names;
  fs::directory_iterator it(dir, failure);
  for (; !failure && it != fs::directory_iterator(); it.increment(failure)) {
    names.push_back(it->path().filename().string());
  }
  if (failure) {
    *error = dir.string() + ": " + failure.message();
    return false;
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const fs::path entry = dir / name;
    const fs::file_status status = fs::symlink_status(entry, failure);
    if (!IsBankFileName(name) || !fs::is_regular_file(status)) {
      *error = dir.string() + ": holds " + name + ", which is not a bank file; not replaced";
      return false;
    }
    struct stat info {};
    if (::stat(entry.c_str(), &info) == 0 &&
        std::find(inputs.begin(), inputs.end(), std::make_pair(info.st_dev, info.st_ino)) !=
            inputs.end()) {
      *error = dir.string() + ": holds the input file " + name + "; not replaced";
      return false;
    }
  }
  *holds_files = !names.empty();
  return true;
}

// Removes the temporary directories of target's name beside it that no live build holds.
void RemoveStaleTemporaries(const fs::path& target) {
  const std::string prefix = TemporaryPrefix(target);
  std::error_code failure;
  std::vector<std::string> stale;
  fs::directory_iterator it(target.parent_path(), failure);
  for (; !failure && it != fs::directory_iterator(); it.increment(failure)) {
    const std::string name = it->path().filename().string();
    if (name.size() != prefix.size() + kTemporarySuffixLength || !name.starts_with(prefix)) {
      continue;
    }
    std::error_code ignored;
    if (fs::is_directory(fs::symlink_status(it->path(), ignored))) stale.push_back(it->path());
  }
  for (const std::string& path : stale) {
    const DirectoryLock lock(path);
    if (!lock.held()) continue;  // a live build holds it
    RemoveBankDirectory(BankNames(), path.c_str());
  }
}

}  // namespace

bool IsBankFileName(std::string_view name) {
  if (name.size() >= kBankNameCapacity) return false;
  std::array<char, kBankNameCapacity> text{};
  std::copy(name.begin(), name.end(), text.begin());
  return name.find('\0') == std::string_view::npos && InBankNameTable(BankNames(), text.data());
}

bool CheckBankTarget(const std::string& dir, bool force, const std::vector<std::string>& inputs,
                     BankTarget* target, std::string* error) {
  std::error_code failure;
  const fs::path absolute = fs::absolute(WithoutTrailingSlashes(dir), failure);
  if (failure) {
    *error = dir + ": cannot find the current directory: " + failure.message();
    return false;
  }
  const fs::path path = absolute.lexically_normal();
  target->path = WithoutTrailingSlashes(path.string());
  const fs::file_status status = fs::symlink_status(path, failure);
  if (status.type() == fs::file_type::not_found) {
    target->exists = false;
    return true;
  }
  if (failure) {
    *error = target->path + ": " + failure.message();
    return false;
  }
  if (!fs::is_directory(status)) {
    *error = target->path + ": exists and is not a directory; not replaced";
    return false;
  }
  bool holds_files = false;
  if (!CheckContents(path, IdentitiesOf(inputs), &holds_files, error)) return false;
  if (holds_files && !force) {
    *error = target->path + ": already exists (--force replaces it)";
    return false;
  }
  target->exists = true;
  target->inputs = inputs;
  return true;
}

DirectoryLock::DirectoryLock(const std::string& path)
    : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) {
  if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

DirectoryLock::~DirectoryLock() {
  if (fd_ >= 0) ::close(fd_);
}

DirectoryLock::DirectoryLock(DirectoryLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DirectoryLock& DirectoryLock::operator=(DirectoryLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

bool DirectoryLock::Locks(const std::string& path) const {
  struct stat held {};
  struct stat named {};
  return fd_ >= 0 && ::fstat(fd_, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

TemporaryBankDirectory::~TemporaryBankDirectory() {
  if (!placed_) Remove();
}

void TemporaryBankDirectory::Remove() {
  if (!path_.empty()) RemoveBankDirectory(BankNames(), path_.c_str());
  DisarmSignalCleanup();
  path_.clear();
  if (made_parent_.empty()) return;
  // Only directories left empty go: the parents made hold nothing but the temporary directory.
  std::error_code ignored;
  for (fs::path p = fs::path(target_.path).parent_path(); !p.empty(); p = p.parent_path()) {
    if (!fs::remove(p, ignored) || p == made_parent_) break;
  }
  made_parent_.clear();
}

bool TemporaryBankDirectory::Create(const BankTarget& target, std::string* error) {
  target_ = target;
  const fs::path parent = fs::path(target.path).parent_path();
  std::error_code failure;
  for (fs::path p = parent; !p.empty(); p = p.parent_path()) {
    const fs::file_status status = fs::status(p, failure);
    if (status.type() != fs::file_type::not_found) break;
    made_parent_ = p.string();
    if (p == p.parent_path()) break;
  }
  if (!made_parent_.empty() && !fs::create_directories(parent, failure)) {
    *error = parent.string() + ": " + failure.message();
    made_parent_.clear();
    return false;
  }
  RemoveStaleTemporaries(target.path);
  const std::string pattern =
      (parent / (TemporaryPrefix(target.path) + std::string(kTemporarySuffixLength, 'X'))).string();
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    std::string path = pattern;
    // A signal between making the directory and arming the clean-up waits until it is armed.
    sigset_t ending;
    sigset_t previous;
    sigemptyset(&ending);
    ForEachEndingSignal([&ending](int s) { sigaddset(&ending, s); });
    pthread_sigmask(SIG_BLOCK, &ending, &previous);
    const bool made = ::mkdtemp(path.data()) != nullptr;
    const int made_errno = errno;
    if (made) {
      path_ = path;
      ArmSignalCleanup(path_);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (!made) {
      *error = path + ": cannot create the temporary directory: " + Reason(made_errno);
      Remove();
      return false;
    }
    // Another build's clean-up may have taken the new directory for a stale one before it was
    // locked; then it is gone (or going) and another is made.
    lock_ = DirectoryLock(path_);
    if (lock_.Locks(path_)) break;
    lock_ = DirectoryLock();
  }
  if (!lock_.held()) {
    *error = pattern + ": cannot lock the temporary directory";
    Remove();
    return false;
  }
  // mkdtemp makes the directory private; a bank is readable by everyone, as other directories.
  if (::chmod(path_.c_str(), kBankDirectoryMode) != 0) {
    *error = path_ + ": " + Reason(errno);
    Remove();
    return false;
  }
  return true;
}

bool TemporaryBankDirectory::MoveIntoPlace(std::string* error) {
  const std::string& target = target_.path;
  if (!target_.exists) {
    const int failure = RenameNoReplace(path_.c_str(), target.c_str());
    if (failure != 0) {
      *error = target + ": " +
               (failure == EEXIST ? "was made by someone else during the build; "
                                    "not replaced"
                                  : Reason(failure));
      return false;
    }
    placed_ = true;
    DisarmSignalCleanup();
    return true;
  }
  // Checked again: the directory may have received files while the bank was being built.
  BankTarget again;
  if (!CheckBankTarget(target, true, target_.inputs, &again, error)) return false;
  if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) {
      *error = target + ": " + Reason(errno);
      return false;
    }
    // No atomic exchange here: the old directory moves aside under a temporary name of its own,
    // and a signal between the two renames moves it back.
    TemporaryBankDirectory old;
    if (!old.Create(target_, error)) return false;
    ArmSignalCleanup(path_);
    SetMovedDirectory(old.path(), target);
    if (::rename(target.c_str(), old.path().c_str()) != 0 ||
        ::rename(path_.c_str(), target.c_str()) != 0) {
      *error = target + ": " + Reason(errno);
      const int restore = RenameNoReplace(old.path().c_str(), target.c_str());
      ClearMovedDirectory();
      if (restore != 0) {
        // The former bank stays in old's directory, which is not removed.
        old.placed_ = true;
        *error += "; the former bank could not be moved back (" + Reason(restore) + ") and is in " +
                  old.path();
      }
      return false;
    }
    ClearMovedDirectory();
    placed_ = true;
    DisarmSignalCleanup();
    return true;  // old removes the former bank's files
  }
  // path_ now names the former bank, whose files go with it.
  RemoveBankDirectory(BankNames(), path_.c_str());
  placed_ = true;
  DisarmSignalCleanup();
  return true;
}

}  // namespace velmorandet
