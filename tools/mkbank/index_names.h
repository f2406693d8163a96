// Index names for references that have none: the first author's surname (upper case, letters
// only, lower-case particles such as "von" skipped, at most 5 letters) and the last two digits of
// the publication year found in the journal reference ("Smith J.A." and "... (1989)" give
// "SMITH89"), made unique with a letter suffix ("SMITH89A" .. "SMITH89Z", "SMITH89AA", ...) that
// replaces trailing characters once the name would pass kIndexNameLength characters.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "mkbank/bank_builder.h"

namespace velmorandet {

inline constexpr std::size_t kIndexNameLength = 9;

// A set of index names, stored compactly (one block of text and a table of offsets) for the
// million IDs of a large input.
class IdSet {
 public:
  // True when id was not in the set yet (it is now).
  bool Insert(std::string_view id);
  bool Contains(std::string_view id) const;

 private:
  std::string_view At(std::uint32_t k) const;
  std::size_t SlotOf(std::string_view id) const;
  void Grow();

  std::string text_;
  std::vector<std::size_t> starts_;      // where each id starts in text_; one more at the end
  std::vector<std::uint32_t> slots_;     // id + 1, or 0 for a free slot
};

// The name before it is made unique ("SMITH89"; "REF" when there is no author with letters).
std::string IndexNameBase(const SourceReference& ref);

// A set of names kept in little memory, for the index names of a large build: a name of at most
// 9 characters of 7 bits in one 64-bit number, any other as a string.
class CompactNameSet {
 public:
  void Add(std::string_view name);
  // Readies the set for Contains, after the last Add.
  void Seal();
  bool Contains(std::string_view name) const;

 private:
  std::vector<std::uint64_t> packed_;
  std::unordered_set<std::string> others_;
};

// Hands out names not yet taken. Names given to Reserve, and those also_taken holds, are never
// handed out.
class IndexNameAllocator {
 public:
  using TakenElsewhere = std::function<bool(const std::string& name)>;

  IndexNameAllocator() = default;
  explicit IndexNameAllocator(TakenElsewhere also_taken) : also_taken_(std::move(also_taken)) {}

  void Reserve(const std::string& name) { taken_.Insert(name); }
  bool Taken(const std::string& name) const {
    return taken_.Contains(name) || (also_taken_ && also_taken_(name));
  }
  // base itself when free, else base with the first free suffix. The result is taken.
  std::string Allocate(const std::string& base);

 private:
  // Takes name when it is free.
  bool Take(const std::string& name);

  TakenElsewhere also_taken_;
  IdSet taken_;
  std::unordered_map<std::string, long> next_suffix_;  // per base, the next suffix to try
};

// The index name of every reference: ref.id where it is set, a generated one otherwise.
std::vector<std::string> IndexNamesOf(const std::vector<SourceReference>& refs);

}  // namespace velmorandet
