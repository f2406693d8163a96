// The dictionary order of the builder: the distinct values of a field, found by hashing, and
// sorted as CompareDictionary orders them (letters a to z folded first, then the bytes as they
// are), by compact 8-byte keys rather than by comparing texts one pair at a time.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace velmorandet {

// The distinct values of a field in dictionary order, and the object of every value.
struct Dictionary {
  std::vector<std::string_view> texts;    // object k (ObjectNumber k + 2)
  std::vector<std::uint32_t> object_of;   // per value given
};

// The distinct values of values, in the order first seen; *distinct_of receives each value's
// distinct index.
std::vector<std::string_view> DistinctValues(const std::vector<std::string_view>& values,
                                             std::vector<std::uint32_t>* distinct_of);

// The indexes of texts (distinct texts) in dictionary order.
std::vector<std::uint32_t> DictionaryOrder(const std::vector<std::string_view>& texts);

// The distinct values in dictionary order, and each value's object.
Dictionary MakeDictionary(const std::vector<std::string_view>& values);

}  // namespace velmorandet
