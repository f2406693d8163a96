// The processes that descend from this one (its children, their children, ...), as /proc shows
// them, so that what DOS_SHELL's shell started ends with it when the terminal closes, whatever
// process group a job-control shell put each job in. Async-signal-safe: /proc is read with open,
// getdents64, read and close into a fixed table, and nothing is allocated.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <span>

namespace velmorandet {

// The most processes of the system that are looked at, and the most descendants found.
inline constexpr int kMaxProcessesSeen = 32768;
inline constexpr std::size_t kMaxDescendants = 1024;

// Marks in descendant[i] whether pids[i] descends from root, parents[i] being its parent;
// returns how many do. The three spans are of the same length.
int MarkDescendants(std::span<const pid_t> pids, std::span<const pid_t> parents, pid_t root,
                    std::span<bool> descendant);

// Sends signal_number to every process that descends from this one; returns how many were
// found. Not to be run by two threads at once (the table is the process's one).
int SignalDescendants(int signal_number);

}  // namespace velmorandet
