// Worker threads of the builder. They never take the signals that others send to end the build
// (those reach the thread that makes the bank's files, whose handler removes them; see
// mkbank/bank_directory.h), and their number is chosen in one place.
#pragma once

#include <functional>
#include <thread>

#include "base/removed_on_signal.h"  // SentEndingSignals

namespace velmorandet {

// The threads to use for wanted (0: the machine's cores, at most 8).
unsigned WorkerThreads(int wanted);

// Starts work on a thread that blocks SentEndingSignals (base/removed_on_signal.h).
std::thread StartWorkerThread(std::function<void()> work);

}  // namespace velmorandet
