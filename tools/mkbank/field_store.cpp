#include "mkbank/field_store.h"

#include <algorithm>
#include <cstring>
#include <queue>

#include "bank/dictionary.h"
#include "mkbank/dictionary_order.h"
#include "mkbank/scratch_file.h"

namespace velmorandet {
namespace {

constexpr std::size_t kFirstBlockBytes = std::size_t{64} << 10;
constexpr std::size_t kLargestBlockBytes = std::size_t{4} << 20;
constexpr std::size_t kReadAheadBytes = std::size_t{256} << 10;

void AppendUint32(ScratchFile& file, std::uint32_t value) {
  std::uint8_t bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  file.Append(bytes, sizeof bytes);
}

bool ByOccurrence(const ValueHolder& a, const ValueHolder& b) { return a.occurrence < b.occurrence; }

}  // namespace

// The kept values sorted: the distinct texts in dictionary order, and the holders grouped by
// text (holders[first[k] .. first[k + 1]) hold text k), each group in the order they came.
struct FieldStore::Sorted {
  std::vector<std::string_view> texts;
  std::vector<ValueHolder> holders;
  std::vector<std::uint32_t> first;
};

// A run being read back: its values one at a time, through a buffer of its own.
class FieldStore::Run {
 public:
  Run(const ScratchFile& file, std::uint64_t begin, std::uint64_t end, std::size_t number)
      : file_(file), position_(begin), end_(end), number_(number) {}

  std::size_t number() const { return number_; }
  const std::string& text() const { return text_; }
  const std::vector<ValueHolder>& holders() const { return holders_; }

  // Reads the next value; false at the end of the run (or with *error set at a read error).
  bool Next(std::string* error) {
    std::uint32_t length = 0, count = 0;
    if (Left() == 0 || !Uint32(&length, error)) return false;
    text_.resize(length);
    if (!Bytes(text_.data(), length, error) || !Uint32(&count, error)) return false;
    holders_.resize(count);
    for (ValueHolder& holder : holders_) {
      if (!Uint32(&holder.occurrence, error) || !Uint32(&holder.reference, error)) return false;
    }
    return true;
  }

 private:
  std::uint64_t Left() const { return end_ - position_ + (buffer_.size() - used_); }

  bool Bytes(char* dest, std::size_t size, std::string* error) {
    while (size > 0) {
      if (used_ == buffer_.size()) {
        // At most kReadAheadBytes, and no more than the run holds: many small runs take little.
        const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(kReadAheadBytes, end_ - position_));
        if (part == 0) {
          *error = "a scratch file of the builder ends early";
          return false;
        }
        buffer_.resize(part);
        if (!file_.ReadAt(position_, buffer_.data(), part, error)) return false;
        position_ += part;
        used_ = 0;
      }
      const std::size_t take = std::min(size, buffer_.size() - used_);
      std::memcpy(dest, buffer_.data() + used_, take);
      used_ += take;
      dest += take;
      size -= take;
    }
    return true;
  }

  bool Uint32(std::uint32_t* value, std::string* error) {
    std::uint8_t bytes[4];
    if (!Bytes(reinterpret_cast<char*>(bytes), sizeof bytes, error)) return false;
    *value = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
             static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return true;
  }

  const ScratchFile& file_;
  std::uint64_t position_, end_;
  std::size_t number_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  std::string text_;
  std::vector<ValueHolder> holders_;
};

FieldStore::FieldStore(std::string scratch_dir) : scratch_dir_(std::move(scratch_dir)) {}

FieldStore::~FieldStore() = default;

void FieldStore::Add(std::string_view value, ValueHolder holder) {
  if (block_size_ - block_used_ < value.size()) {
    block_size_ = std::max(value.size(), std::min(kLargestBlockBytes, std::max(kFirstBlockBytes, 2 * block_size_)));
    blocks_.push_back(std::make_unique<char[]>(block_size_));
    block_bytes_ += block_size_;
    block_used_ = 0;
  }
  char* at = blocks_.back().get() + block_used_;
  std::memcpy(at, value.data(), value.size());
  block_used_ += value.size();
  texts_.emplace_back(at, value.size());
  holders_.push_back(holder);
  ++values_;
}

std::size_t FieldStore::KeptBytes() const {
  return block_bytes_ + texts_.capacity() * sizeof(std::string_view) +
         holders_.capacity() * sizeof(ValueHolder);
}

FieldStore::Sorted FieldStore::SortKept() const {
  Dictionary dictionary = MakeDictionary(texts_);
  Sorted sorted;
  sorted.texts = std::move(dictionary.texts);
  sorted.first.assign(sorted.texts.size() + 1, 0);
  for (const std::uint32_t object : dictionary.object_of) ++sorted.first[object + 1];
  for (std::size_t k = 0; k < sorted.texts.size(); ++k) sorted.first[k + 1] += sorted.first[k];
  std::vector<std::uint32_t> fill(sorted.first.begin(), sorted.first.end() - 1);
  sorted.holders.resize(holders_.size());
  for (std::size_t i = 0; i < holders_.size(); ++i) {
    sorted.holders[fill[dictionary.object_of[i]]++] = holders_[i];
  }
  return sorted;
}

void FieldStore::ClearKept() {
  blocks_.clear();
  block_used_ = block_size_ = block_bytes_ = 0;
  std::vector<std::string_view>().swap(texts_);
  std::vector<ValueHolder>().swap(holders_);
}

bool FieldStore::Spill(std::string* error) {
  if (texts_.empty()) return true;
  if (!scratch_) {
    scratch_ = std::make_unique<ScratchFile>();
    if (!scratch_->Create(scratch_dir_, error)) return false;
  }
  const Sorted sorted = SortKept();
  const std::uint64_t begin = scratch_->size();
  for (std::size_t k = 0; k < sorted.texts.size(); ++k) {
    AppendUint32(*scratch_, static_cast<std::uint32_t>(sorted.texts[k].size()));
    scratch_->Append(sorted.texts[k].data(), sorted.texts[k].size());
    AppendUint32(*scratch_, sorted.first[k + 1] - sorted.first[k]);
    for (std::uint32_t h = sorted.first[k]; h < sorted.first[k + 1]; ++h) {
      AppendUint32(*scratch_, sorted.holders[h].occurrence);
      AppendUint32(*scratch_, sorted.holders[h].reference);
    }
  }
  runs_.emplace_back(begin, scratch_->size());
  ClearKept();
  return scratch_->Flush(error);
}

bool FieldStore::VisitKept(const Visit& visit) {
  Sorted sorted = SortKept();
  for (std::size_t k = 0; k < sorted.texts.size(); ++k) {
    const std::span<ValueHolder> holders(sorted.holders.data() + sorted.first[k],
                                         sorted.first[k + 1] - sorted.first[k]);
    if (!std::is_sorted(holders.begin(), holders.end(), ByOccurrence)) {
      std::sort(holders.begin(), holders.end(), ByOccurrence);
    }
    if (!visit(sorted.texts[k], holders)) return false;
  }
  return true;
}

bool FieldStore::MergeRuns(const Visit& visit, std::string* error) {
  std::vector<std::unique_ptr<Run>> runs;
  const auto later = [](const Run* a, const Run* b) {
    const int order = CompareDictionary(a->text(), b->text());
    return order != 0 ? order > 0 : a->number() > b->number();
  };
  std::priority_queue<Run*, std::vector<Run*>, decltype(later)> next(later);
  for (const auto& [begin, end] : runs_) {
    runs.push_back(std::make_unique<Run>(*scratch_, begin, end, runs.size()));
    if (runs.back()->Next(error)) next.push(runs.back().get());
    if (!error->empty()) return false;
  }
  std::string text;
  std::vector<ValueHolder> holders;
  std::vector<Run*> taken;
  while (!next.empty()) {
    text = next.top()->text();
    holders.clear();
    taken.clear();
    // The value's holders from every run that has it, the earlier runs first.
    while (!next.empty() && next.top()->text() == text) {
      Run* run = next.top();
      next.pop();
      holders.insert(holders.end(), run->holders().begin(), run->holders().end());
      taken.push_back(run);
    }
    if (!std::is_sorted(holders.begin(), holders.end(), ByOccurrence)) {
      std::sort(holders.begin(), holders.end(), ByOccurrence);
    }
    if (!visit(text, holders)) return true;
    for (Run* run : taken) {
      if (run->Next(error)) next.push(run);
      if (!error->empty()) return false;
    }
  }
  return true;
}

bool FieldStore::ForEachValue(const Visit& visit, std::string* error) {
  error->clear();
  if (runs_.empty()) {
    VisitKept(visit);
    ClearKept();
    return true;
  }
  if (!Spill(error)) return false;
  const bool merged = MergeRuns(visit, error);
  runs_.clear();
  scratch_.reset();
  return merged;
}

}  // namespace velmorandet
