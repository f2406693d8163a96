// The check of the programs that answer from a bank (velmorandet-query, velmorandet-export),
// made once it is located and before anything is read from it: a bank whose files' sizes and
// headers are damaged (bank/bank_open_check.h) is refused, each problem on standard error as
// "PROGRAM: DIR/FILE: PROBLEM", then a line naming velmorandet-check, which lists every problem.
#pragma once

#include "bank/bank.h"

namespace velmorandet {

// True when the bank is sound at open; false after the lines on standard error.
[[nodiscard]] bool BankSoundAtOpen(const char* program, const Bank& bank);

}  // namespace velmorandet
