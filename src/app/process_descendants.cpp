#include "app/process_descendants.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>

namespace velmorandet {
namespace {

// The processes seen: the one table a signal handler may fill, kept out of its stack.
struct ProcessTable {
  std::array<pid_t, kMaxProcessesSeen> pids{};
  std::array<pid_t, kMaxProcessesSeen> parents{};
  std::array<bool, kMaxProcessesSeen> descendant{};
  int count = 0;
};
ProcessTable process_table;

// A decimal of name, or -1 when name is not all digits.
pid_t ParsePid(const char* name) {
  pid_t value = 0;
  if (*name == '\0') return -1;
  for (; *name != '\0'; ++name) {
    if (*name < '0' || *name > '9') return -1;
    value = value * 10 + (*name - '0');
  }
  return value;
}

// The parent of process name (a directory of /proc), from its stat line: "PID (COMM) S PPID ...",
// COMM possibly holding blanks and parentheses, hence the last ')'. -1 when it cannot be read.
pid_t ParentOf(int proc, const char* name) {
  char path[32];
  int n = 0;
  while (name[n] != '\0' && n < 20) {
    path[n] = name[n];
    ++n;
  }
  const char kStat[] = "/stat";
  for (const char c : kStat) path[n++] = c;
  const int fd = openat(proc, path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char line[512];
  const ssize_t length = read(fd, line, sizeof line - 1);
  close(fd);
  if (length <= 0) return -1;
  ssize_t at = length - 1;
  while (at > 0 && line[at] != ')') --at;
  at += 4;  // ") S "
  if (at >= length) return -1;
  pid_t parent = 0;
  for (; at < length && line[at] >= '0' && line[at] <= '9'; ++at)
    parent = parent * 10 + (line[at] - '0');
  return parent;
}

// Fills the table with every process of /proc (up to its size).
void ReadProcessTable(ProcessTable& table) {
  table.count = 0;
  const int proc = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (proc < 0) return;
  alignas(8) char buffer[4096];
  for (;;) {
    const long n = syscall(SYS_getdents64, proc, buffer, sizeof buffer);
    if (n <= 0) break;
    for (long at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
      at += entry->d_reclen;
      const pid_t pid = ParsePid(entry->d_name);
      if (pid <= 0 || table.count == kMaxProcessesSeen) continue;
      const pid_t parent = ParentOf(proc, entry->d_name);
      if (parent < 0) continue;
      table.pids[static_cast<std::size_t>(table.count)] = pid;
      table.parents[static_cast<std::size_t>(table.count)] = parent;
      ++table.count;
    }
  }
  close(proc);
}

}  // namespace

int MarkDescendants(std::span<const pid_t> pids, std::span<const pid_t> parents, pid_t root,
                    std::span<bool> descendant) {
  for (bool& d : descendant) d = false;
  // The root and the descendants found so far: a process descends when its parent is one.
  std::array<pid_t, kMaxDescendants + 1> known{};
  std::size_t known_count = 0;
  known[known_count++] = root;
  const auto is_known = [&](pid_t pid) {
    for (std::size_t k = 0; k < known_count; ++k) {
      if (known[k] == pid) return true;
    }
    return false;
  };
  int found = 0;
  for (bool grew = true; grew && known_count < known.size();) {
    grew = false;
    for (std::size_t i = 0; i < pids.size() && known_count < known.size(); ++i) {
      if (descendant[i] || pids[i] == root || !is_known(parents[i])) continue;
      descendant[i] = true;
      known[known_count++] = pids[i];
      ++found;
      grew = true;
    }
  }
  return found;
}

int SignalDescendants(int signal_number) {
  ProcessTable& table = process_table;
  ReadProcessTable(table);
  const auto count = static_cast<std::size_t>(table.count);
  const int found =
      MarkDescendants(std::span(table.pids.data(), count), std::span(table.parents.data(), count),
                      getpid(), std::span(table.descendant.data(), count));
  for (std::size_t i = 0; i < count; ++i) {
    if (table.descendant[i]) kill(table.pids[i], signal_number);
  }
  return found;
}

}  // namespace velmorandet
