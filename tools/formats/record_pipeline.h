// The second half of a reader: raw records, as a reader's syntax gives them (in file order),
// made the bank's records on worker threads, a batch of records at a time, and given to the
// sink in file order on the reader's thread. The first half (reading the bytes, cutting them
// into records) stays on the reader's thread, so a record's place and the order of everything
// the sink sees are those of a reading on one thread; so are the texts.
//
// A Mapper is made per worker slot from that slot's RecordTexts and the reader's context (which
// it only reads: the file's name, the limits); Map(raw, out) appends the MappedRecords of a raw
// item (one record, or the records of a piece of the file): each the record and its line, or
// the fault that makes it malformed, or a fatal fault that ends the reading there. With one
// thread the records are mapped on the reader's thread. What a worker throws (out of memory) is
// thrown again on the reader's thread when its batch is taken.
#pragma once

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formats/reference_readers.h"
#include "mkbank/worker_thread.h"

namespace velmorandet {

struct MappedRecord {
  ImportedRecord record;
  long line = 0;
  std::string fault;                  // "FILE:LINE: reason" of a malformed record
  std::vector<std::string> warnings;  // given to the sink before the record
  bool fatal = false;                 // the fault ends the reading
};

inline constexpr std::size_t kPipelineBatchRecords = 1024;
inline constexpr std::size_t kPipelineBatchBytes = std::size_t{4} << 20;

template <typename Raw, typename Mapper>
class RecordPipeline {
 public:
  explicit RecordPipeline(ReaderContext& context) : context_(context) {
    const unsigned threads = std::max(1u, context.threads);
    for (unsigned i = 0; i < threads; ++i) {
      slots_.push_back(std::make_unique<Slot>(context));
    }
  }
  ~RecordPipeline() { Stop(); }
  RecordPipeline(const RecordPipeline&) = delete;
  RecordPipeline& operator=(const RecordPipeline&) = delete;

  // Takes the next raw record of bytes bytes; false when the sink stopped the reading.
  bool Submit(Raw&& raw, std::size_t bytes) {
    if (stopped_) return false;
    if (!batch_) batch_ = std::make_unique<Batch>();
    batch_->raws.push_back(std::move(raw));
    batch_->bytes += bytes;
    if (batch_->raws.size() < kPipelineBatchRecords && batch_->bytes < kPipelineBatchBytes) {
      return true;
    }
    return StartBatch();
  }

  // Gives every record still in the pipeline to the sink; false when the sink stopped or a fatal
  // fault came (fatal_error()).
  // Once the reading has stopped, nothing more goes to the sink.
  bool Finish() {
    if (stopped_) return false;
    if (batch_ && !StartBatch()) return false;
    while (!running_.empty()) {
      if (!TakeOldest()) return false;
    }
    return true;
  }

  const std::string& fatal_error() const { return fatal_error_; }

 private:
  struct Slot {
    explicit Slot(const ReaderContext& context) : mapper(texts, context) {}
    TextCounts counts;
    RecordTexts texts{&counts};
    Mapper mapper;
  };

  struct Batch {
    std::vector<Raw> raws;
    std::size_t bytes = 0;
    std::vector<MappedRecord> mapped;
    Slot* slot = nullptr;
    WorkerThread worker;
  };

  static void Map(Batch& batch, Slot& slot) {
    batch.mapped.reserve(batch.raws.size());
    for (Raw& raw : batch.raws) slot.mapper.Map(raw, batch.mapped);
    batch.raws = std::vector<Raw>();
  }

  bool StartBatch() {
    std::unique_ptr<Batch> batch = std::move(batch_);
    if (slots_.size() == 1) {
      batch->slot = slots_[0].get();
      Map(*batch, *batch->slot);
      running_.push_back(std::move(batch));
      return TakeOldest();
    }
    if (running_.size() == slots_.size() && !TakeOldest()) return false;
    // Batch k runs on slot k mod slots, whose previous batch has been taken by now.
    batch->slot = slots_[started_++ % slots_.size()].get();
    Batch& started = *batch;
    started.worker = WorkerThread([&started]() { Map(started, *started.slot); });
    running_.push_back(std::move(batch));
    return true;
  }

  bool TakeOldest() {
    std::unique_ptr<Batch> batch = std::move(running_.front());
    running_.pop_front();
    if (batch->worker.joinable()) batch->worker.join();
    AddCounts(*batch->slot);
    for (MappedRecord& mapped : batch->mapped) {
      for (const std::string& warning : mapped.warnings) context_.sink.Warn(warning);
      if (mapped.fatal) fatal_error_ = std::move(mapped.fault);
      const bool going_on =
          !mapped.fatal &&
          (mapped.fault.empty() ? OfferRecord(std::move(mapped.record), mapped.line, context_)
                                : context_.sink.Skip(mapped.fault));
      if (!going_on) {
        stopped_ = true;
        return false;
      }
    }
    return true;
  }

  // The counts of a slot whose batch is done, added to the reader's.
  void AddCounts(Slot& slot) {
    TextCounts* total = context_.texts.counts();
    total->transliterated += slot.counts.transliterated;
    total->dropped += slot.counts.dropped;
    slot.counts = TextCounts();
  }

  void Stop() {
    for (auto& batch : running_) batch->worker.Wait();
    running_.clear();
  }

  ReaderContext& context_;
  std::vector<std::unique_ptr<Slot>> slots_;
  std::unique_ptr<Batch> batch_;
  std::deque<std::unique_ptr<Batch>> running_;
  std::size_t started_ = 0;
  std::string fatal_error_;
  bool stopped_ = false;
};

}  // namespace velmorandet
