// Dictionary order and search. A dictionary is the sorted list of a field's distinct values;
// ObjectNumbers are record numbers (2 .. EndRecord-1) of the field's DictionaryIndex.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bank/bank.h"

namespace velmorandet {

// -1, 0 or 1: texts compared with a..z folded to upper case, bytes unsigned, a shorter text first;
// texts equal when folded are then ordered by their exact bytes. Only identical texts give 0.
int CompareDictionary(std::string_view a, std::string_view b);

// The expanded text of object e (file set 2 of the kind open). scratch receives the index's
// EndRecord, then object e's TextPointer. dest is empty when e is not below the EndRecord.
void ReadObjectText(const BankView& view, FieldKind kind, std::string& dest, ObjectNumber e,
                    std::int32_t& scratch);

struct DictionarySearch {
  ObjectNumber position = 2;  // the found object, or the first object sorting after the key
  TextPointer scratch = 0;    // TextPointer of the object last read
  int not_found = 1;
};
// Binary search of key (file set 2 of the kind open).
DictionarySearch FindInDictionary(const BankView& view, FieldKind kind, std::string_view key);

// The ReferenceNumber whose index name is key, or 0. Reads through a view of its own.
ReferenceNumber FindReferenceByIndex(const Bank& bank, std::string_view key);

}  // namespace velmorandet
