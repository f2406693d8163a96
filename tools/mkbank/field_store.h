// The values of one field of a bank being built, over all its references: kept in memory as they
// come and, when the builder wants the memory back, written out as a sorted run (each distinct
// value once, in dictionary order, with the list of its holders) to a scratch file of its own
// (mkbank/scratch_file.h); at the end, the runs merged give every distinct value of the field in
// dictionary order with all of its holders. Memory then holds one value per run at a time, so a
// field of any size is sorted within the builder's bound. The distinct values and their holders
// are the same whatever was spilled when.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmorandet {

// One value of a reference: the value's number among the field's values (for fields of one
// value per reference, the reference's index), and the reference's index (0: reference 2).
struct ValueHolder {
  std::uint32_t occurrence = 0;
  std::uint32_t reference = 0;
};

class FieldStore {
 public:
  explicit FieldStore(std::string scratch_dir);
  ~FieldStore();
  FieldStore(const FieldStore&) = delete;
  FieldStore& operator=(const FieldStore&) = delete;

  void Add(std::string_view value, ValueHolder holder);
  std::uint64_t values() const { return values_; }
  // The memory the values kept since the last spill take.
  std::size_t KeptBytes() const;
  // Writes the kept values out as a run and frees their memory; false with *error when the
  // scratch file cannot be made or written.
  bool Spill(std::string* error);

  // Calls visit(text, holders) for every distinct value in dictionary order, its holders in
  // the order of their occurrences; stops when visit returns false. False with *error when a
  // run cannot be written or read back. The store is spent afterwards.
  using Visit = std::function<bool(std::string_view text, std::span<const ValueHolder> holders)>;
  bool ForEachValue(const Visit& visit, std::string* error);

 private:
  class Run;
  struct Sorted;
  Sorted SortKept() const;
  void ClearKept();
  bool VisitKept(const Visit& visit);
  bool MergeRuns(const Visit& visit, std::string* error);

  std::string scratch_dir_;
  std::unique_ptr<class ScratchFile> scratch_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> runs_;  // byte ranges of the scratch file
  std::vector<std::unique_ptr<char[]>> blocks_;  // the kept texts' bytes
  std::size_t block_used_ = 0, block_size_ = 0, block_bytes_ = 0;
  std::vector<std::string_view> texts_;  // the kept values
  std::vector<ValueHolder> holders_;     // beside them
  std::uint64_t values_ = 0;
};

}  // namespace velmorandet
