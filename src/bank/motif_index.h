// The motif index of a bank's abstracts (abmotif.ban): for every gram of the abstracts' expanded
// texts, the blocks of references whose abstracts may hold it, so that a search for a motif reads
// only those blocks. A gram is 5 bytes in a row of a text with the letters a to z folded to upper
// case (as every context comparison folds them), none of them a blank or a control character
// (bytes 1..32): "GATCG", "NUCLE", "115:2". References are taken in blocks of 16 (references
// 2..17 form block 0), blocks in segments of 4096; each segment lists the grams its abstracts
// hold with, for each, the blocks holding it, or no blocks at all when more than 1024 of the
// segment's blocks hold it (a "common" gram, which every block of the segment may hold).
//
// The index is made from the abstracts and nothing else: MotifIndexWriter gives the same bytes
// for the same abstracts, whatever wrote them (the builder as it stores the abstracts, the bank
// check as it verifies the file). An index that does not belong to the bank's abstracts (its
// header names another ab0.ban EndRecord or ab.ban size) is not used, and a damaged one never
// makes the reader read outside the file: a segment whose parts lie outside it, or a list of
// blocks that ends early, widens the candidates to the whole segment, except in a bank that
// refuses damage, where it stops the search with BankDamage. velmorandet-check verifies the file
// against the abstracts; the check at open of the programs (bank/bank_open_check.h) its frame.
//
// File layout (integers little-endian):
//   header, 64 bytes: "VMOTIF" 1 0 (magic, format 1); u32 gram length (5); u32 references per
//     block (16); u32 blocks per segment (4096); i32 reference end (ab0.ban's EndRecord: the
//     references 2 .. end - 1 are indexed); u64 ab.ban's size in bytes; u32 segment count; u32 0;
//     u64 offset of the segment directory; 16 bytes 0.
//   segments, one after the other: u32 gram count G; G u64 grams (the 5 bytes big-endian in the
//     low 40 bits), ascending; G + 1 u32 offsets into the postings that follow; the postings: gram
//     i's blocks (numbered within the segment) as LEB128 numbers, the first block, then the
//     differences to the one before; empty for a common gram.
//   the segment directory: segment count + 1 u64 offsets (each segment's start, then its end).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/field_kind.h"

namespace velmorandet {

class Bank;

inline constexpr const char* kMotifIndexFile = "abmotif.ban";
inline constexpr std::size_t kMotifGramLength = 5;
inline constexpr int kMotifReferencesPerBlock = 16;
inline constexpr int kMotifBlocksPerSegment = 4096;
inline constexpr int kMotifCommonBlocks = 1024;  // a gram held by more blocks of a segment is common
inline constexpr std::size_t kMotifHeaderBytes = 64;

using MotifGram = std::uint64_t;

// The grams of a stretch of text in order (with repeats): every kMotifGramLength bytes in a row
// none of which is a blank or control character, folded. A piece of a search context gives the
// grams every text holding the piece holds.
std::vector<MotifGram> MotifGramsOf(std::string_view text);

// Makes the index from the abstracts, given in increasing reference order (references without
// an abstract are left out), a segment at a time: TakeSegments gives the bytes of the segments
// finished so far, to be written after the header's kMotifHeaderBytes; Finish gives the rest
// (the last segment and the directory), and Header the header to put in front.
class MotifIndexWriter {
 public:
  MotifIndexWriter();
  ~MotifIndexWriter();
  MotifIndexWriter(const MotifIndexWriter&) = delete;
  MotifIndexWriter& operator=(const MotifIndexWriter&) = delete;

  // The abstract of reference r (at least 2, above the one before).
  void Add(ReferenceNumber r, std::string_view text);
  std::string TakeSegments();
  // The last bytes of the index of references 2 .. reference_end - 1, whose abstract file holds
  // abstract_file_bytes bytes.
  std::string Finish(ReferenceNumber reference_end, std::uint64_t abstract_file_bytes);
  std::string Header() const;

 private:
  class Segment;
  void FinishSegment();

  std::unique_ptr<Segment> segment_;
  int segment_number_ = 0;
  std::string finished_;                  // segment bytes not taken yet
  std::vector<std::uint64_t> offsets_;  // where each segment starts in the file
  std::uint64_t written_ = kMotifHeaderBytes;
  std::uint64_t directory_ = 0;
  ReferenceNumber reference_end_ = 2;
  std::uint64_t abstract_file_bytes_ = 0;
};

// A run of references [first, end).
struct ReferenceRange {
  ReferenceNumber first = 0;
  ReferenceNumber end = 0;
};

// Which references may hold what a search looks for: a list of alternatives, each a list of
// grams that must all be held (an alternative without grams holds everywhere).
using MotifAlternatives = std::vector<std::vector<MotifGram>>;

// A damaged place of an index: what is wrong at byte `byte` of the file.
struct MotifIndexDamage {
  std::uint64_t byte = 0;
  std::string what;
};

// Reads an index mapped in memory; immutable, so any number of searches may read it at once.
class MotifIndex {
 public:
  // The index in bytes (which must outlive it) when it is an index of this format that belongs to
  // the abstracts of reference_end (ab0.ban's EndRecord) and abstract_file_bytes (ab.ban's size);
  // null otherwise. With a refusing_path (the file's, in a bank that refuses damage), a damaged
  // place that a search meets throws BankDamage ("PATH: byte N: WHAT") instead of widening the
  // candidates.
  [[nodiscard]] static std::unique_ptr<MotifIndex> Open(std::string_view bytes,
                                                        ReferenceNumber reference_end,
                                                        std::uint64_t abstract_file_bytes,
                                                        std::string refusing_path = {});

  // The first damage of the index's frame, read from its header and its directory alone (the
  // check at open): the segment directory ends the file and names its segments one after the
  // other from the header on. A segment's own table (the grams and the postings' offsets inside
  // the segment, the offsets spanning its postings) is checked when a search reads it.
  std::optional<MotifIndexDamage> StructureDamage() const;

  // The references of [2, reference end) whose blocks may meet one of the alternatives, as
  // ascending runs; every reference whose abstract holds every gram of some alternative is in one.
  std::vector<ReferenceRange> Candidates(const MotifAlternatives& alternatives) const;
  // The first reference past those indexed (ab0.ban's EndRecord when the index was made).
  ReferenceNumber reference_end() const { return reference_end_; }

 private:
  MotifIndex(std::string_view bytes, ReferenceNumber reference_end, int segments,
             std::uint64_t directory, std::string refusing_path);
  class SegmentView;
  SegmentView SegmentAt(int s) const;
  std::uint64_t SegmentOffset(int s) const;  // entry s of the directory
  // Throws BankDamage when the index refuses damage; nothing otherwise.
  void MetDamage(std::uint64_t byte, const std::string& what) const;

  std::string_view bytes_;
  ReferenceNumber reference_end_;
  int segments_;
  std::uint64_t directory_;
  std::string refusing_path_;
};

// The motif index of the bank's abstracts (its mapped abmotif.ban), when the bank has one that
// belongs to its abstracts (MotifIndex::Open); null otherwise. It lives as long as the bank's
// mapping of the file.
std::unique_ptr<MotifIndex> OpenMotifIndex(const Bank& bank);

}  // namespace velmorandet
