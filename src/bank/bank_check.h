// The bank check: verifies the structure of a bank, file by file, and reports every problem found
// as one line naming the file and the record. What a sound bank satisfies:
// - the rules of the files' sizes and headers that the programs check at open
//   (bank/bank_open_check.h): readable regular files of whole records, each EndRecord at the
//   file's end, every reference table's EndRecord the ReferenceBound, the files of each field
//   there (both reverse files or none), the bank map's size;
// - every TextPointer, run start and journal pointer names a data record of its target file; every
//   text lies inside its file and holds only code bytes defined for its field (no word code past
//   the field's table, journal escapes naming the start of a journal name);
// - value-list runs and reverse-list runs end with a 0 before the file's EndRecord, value-list
//   runs of different references do not overlap;
// - dictionaries (the journal dictionary included) are strictly ascending in the dictionary
//   order, so they hold no value twice;
// - every value of every reference is an object of its field's dictionary, under the object's
//   TextPointer, and every object is the value of one reference at least;
// - the reverse files have one run per object, back to back in ObjectNumber order, and name
//   exactly the references that hold each object, each once;
// - the bank map, when there is one, has one page per 900 reference numbers, each cell the first
//   character of its reference's index name (or '-') with attribute 3.
//
// The check reads the bank through the storage layer, in a view of its own, and changes nothing.
#pragma once

#include <functional>
#include <string>

#include "bank/bank.h"
#include "bank/bank_open_check.h"  // BankProblem, FormatProblem and the rules of the files

namespace velmorandet {

// At most this many problems of one file are reported one by one; the rest are counted and
// reported in one line per file at the end.
inline constexpr long kProblemsListedPerFile = 100;

// Checks the bank. Calls report once per problem listed; returns the number of problems found
// (listed or not).
long CheckBank(const Bank& bank, const std::function<void(const BankProblem&)>& report);

}  // namespace velmorandet
