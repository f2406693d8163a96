#include "bank/motif_index.h"

#include "bank/bank.h"
#include "bank/file_bytes.h"
#include "bank/mapped_file.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>
#include <optional>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmorandet {
namespace {

constexpr char kMagic[8] = {'V', 'M', 'O', 'T', 'I', 'F', 1, 0};
constexpr std::int64_t kReferencesPerSegment =
    std::int64_t{kMotifReferencesPerBlock} * kMotifBlocksPerSegment;
constexpr MotifGram kGramMask = (MotifGram{1} << (8 * kMotifGramLength)) - 1;

// Header fields, by byte offset.
constexpr std::size_t kGramLengthAt = 8, kBlockAt = 12, kSegmentBlocksAt = 16, kEndAt = 20,
                      kAbstractBytesAt = 24, kSegmentCountAt = 32, kDirectoryAt = 40;

using BlockSet = std::bitset<kMotifBlocksPerSegment>;

// The byte as grams hold it: a to z folded; 0 for the bytes no gram holds (1..32, and 0).
constexpr std::array<std::uint8_t, 256> MakeGramBytes() {
  std::array<std::uint8_t, 256> bytes{};
  for (int c = 33; c < 256; ++c) {
    bytes[static_cast<std::size_t>(c)] =
        static_cast<std::uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return bytes;
}
constexpr std::array<std::uint8_t, 256> kGramBytes = MakeGramBytes();

// The bytes of text as grams hold them (kGramBytes), followed by 8 zero bytes, into folded.
void FoldForGrams(std::string_view text, std::string& folded) {
  folded.resize(text.size() + 8);
  char* out = folded.data();
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i blank = _mm_set1_epi8(' ' ^ static_cast<char>(0x80));
  const __m128i before_a = _mm_set1_epi8(('a' - 1) ^ static_cast<char>(0x80));
  const __m128i after_z = _mm_set1_epi8(('z' + 1) ^ static_cast<char>(0x80));
  const __m128i high = _mm_set1_epi8(static_cast<char>(0x80));
  for (; i + 16 <= text.size(); i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    const __m128i shifted = _mm_xor_si128(bytes, high);  // unsigned order as signed
    const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(shifted, before_a), _mm_cmplt_epi8(shifted, after_z));
    const __m128i kept = _mm_cmpgt_epi8(shifted, blank);  // above 32
    const __m128i upper = _mm_sub_epi8(bytes, _mm_and_si128(letter, _mm_set1_epi8(32)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_and_si128(upper, kept));
  }
#endif
  for (; i < text.size(); ++i) out[i] = static_cast<char>(kGramBytes[static_cast<std::uint8_t>(text[i])]);
  std::memset(out + text.size(), 0, 8);
}

// Writes the grams of text, in order, to out (room for text.size() of them) and returns how
// many; folded is a buffer for the text's bytes as grams hold them. Each place is worked out on
// its own, without branches: the five bytes ending there, kept when none of them is 0.
std::size_t GramsInto(std::string_view text, std::string& folded, MotifGram* out) {
  if (text.size() < kMotifGramLength) return 0;
  FoldForGrams(text, folded);
  constexpr std::uint64_t kOnes = 0x0101010101u, kHighs = 0x8080808080u;
  std::size_t count = 0;
  for (std::size_t start = 0; start + kMotifGramLength <= text.size(); ++start) {
    std::uint64_t word;
    std::memcpy(&word, folded.data() + start, sizeof word);
    const MotifGram gram = __builtin_bswap64(word) >> (64 - 8 * kMotifGramLength);
    const bool has_zero = ((gram - kOnes) & ~gram & kHighs) != 0;
    out[count] = gram;
    count += has_zero ? 0 : 1;
  }
  return count;
}

std::uint64_t HashOf(MotifGram gram) { return gram * 0x9E3779B97F4A7C15u; }

void PutUint32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xff));
}
void PutUint64(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xff));
}
void PutNumber(std::string& out, std::uint32_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<char>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

void SetUint32(std::string& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(value >> (8 * i) & 0xff);
}
void SetUint64(std::string& out, std::size_t at, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out[at + i] = static_cast<char>(value >> (8 * i) & 0xff);
}

std::uint32_t Uint32At(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}
std::uint64_t Uint64At(std::string_view bytes, std::size_t at) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

int SegmentsFor(ReferenceNumber reference_end) {
  const std::int64_t references = std::max<std::int64_t>(0, std::int64_t{reference_end} - 2);
  return static_cast<int>((references + kReferencesPerSegment - 1) / kReferencesPerSegment);
}

ReferenceNumber SegmentStart(int s) {
  return static_cast<ReferenceNumber>(2 + std::int64_t{s} * kReferencesPerSegment);
}

}  // namespace

std::vector<MotifGram> MotifGramsOf(std::string_view text) {
  std::vector<MotifGram> grams(text.size());
  std::string folded;
  grams.resize(GramsInto(text, folded, grams.data()));
  return grams;
}

// One segment in the making: every gram of a block's abstracts is looked up among the segment's
// grams, once per block; the block is noted for it, up to the count that makes it common.
class MotifIndexWriter::Segment {
 public:
  explicit Segment(int number) : first_(SegmentStart(number)) { Rehash(1 << 14); }
  Segment(const Segment&) = delete;
  Segment& operator=(const Segment&) = delete;

  void Add(ReferenceNumber r, std::string_view text) {
    const auto block = static_cast<std::int32_t>((r - first_) / kMotifReferencesPerBlock);
    // The text's grams first, so that each one's slot is fetched while those before are noted.
    if (text_grams_.size() < text.size()) text_grams_.resize(text.size());
    const std::size_t count = GramsInto(text, folded_, text_grams_.data());
    // Each gram's slot is fetched from memory while the grams before it are noted.
    constexpr std::size_t kAhead = 16;
    for (std::size_t i = 0; i < count; ++i) {
      if (i + kAhead < count) __builtin_prefetch(slots_.data() + SlotOf(text_grams_[i + kAhead]));
      Note(text_grams_[i], block);
    }
  }

  std::string Finish() {
    // The grams in ascending order, and each one's blocks gathered in block order.
    std::vector<std::uint32_t> order(grams_.size());
    for (std::uint32_t g = 0; g < order.size(); ++g) order[g] = g;
    std::sort(order.begin(), order.end(),
              [this](std::uint32_t a, std::uint32_t b) { return grams_[a] < grams_[b]; });
    std::vector<std::uint32_t> start(grams_.size() + 1, 0);
    for (std::size_t g = 0; g < grams_.size(); ++g) start[g + 1] = start[g] + Listed(g);
    std::vector<std::uint16_t> blocks(start.back());
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (const std::uint64_t pair : pairs_) {
      const auto g = static_cast<std::size_t>(pair >> 16);
      if (Listed(g) != 0) blocks[fill[g]++] = static_cast<std::uint16_t>(pair);
    }
    std::string postings;
    std::vector<std::uint32_t> offsets;
    offsets.reserve(grams_.size() + 1);
    for (const std::uint32_t g : order) {
      offsets.push_back(static_cast<std::uint32_t>(postings.size()));
      std::uint32_t previous = 0;
      for (std::uint32_t i = start[g]; i < start[g + 1]; ++i) {
        PutNumber(postings, blocks[i] - previous);
        previous = blocks[i];
      }
    }
    offsets.push_back(static_cast<std::uint32_t>(postings.size()));
    std::string out;
    out.reserve(4 + 12 * grams_.size() + 4 + postings.size());
    PutUint32(out, static_cast<std::uint32_t>(grams_.size()));
    for (const std::uint32_t g : order) PutUint64(out, grams_[g]);
    for (const std::uint32_t offset : offsets) PutUint32(out, offset);
    out += postings;
    return out;
  }

 private:
  // A slot holds a gram (never 0: its bytes are above 32) in its low 40 bits and the last block
  // noted for it above them; numbers_ holds the gram's number beside it.
  static constexpr int kBlockShift = 8 * kMotifGramLength;
  static constexpr std::uint64_t kNoBlock = (std::uint64_t{1} << (64 - kBlockShift)) - 1;
  std::uint32_t Listed(std::size_t g) const {
    return counts_[g] <= kMotifCommonBlocks ? counts_[g] : 0;
  }

  std::size_t SlotOf(MotifGram gram) const { return HashOf(gram) >> 32 & (slots_.size() - 1); }

  // Notes the block for gram, unless it was noted for the gram already.
  void Note(MotifGram gram, std::int32_t block) {
    const std::size_t mask = slots_.size() - 1;
    const std::uint64_t noted = gram | static_cast<std::uint64_t>(block) << kBlockShift;
    std::size_t at = SlotOf(gram);
    for (; slots_[at] != 0; at = (at + 1) & mask) {
      if ((slots_[at] & kGramMask) != gram) continue;
      if (slots_[at] != noted) {
        slots_[at] = noted;
        NoteBlock(numbers_[at], block);
      }
      return;
    }
    const auto g = static_cast<std::uint32_t>(grams_.size());
    grams_.push_back(gram);
    counts_.push_back(0);
    slots_[at] = noted;
    numbers_[at] = g;
    NoteBlock(g, block);
    if (2 * grams_.size() > slots_.size()) Rehash(2 * slots_.size());
  }

  void NoteBlock(std::uint32_t g, std::int32_t block) {
    if (counts_[g]++ <= kMotifCommonBlocks) {
      pairs_.push_back(std::uint64_t{g} << 16 | static_cast<std::uint64_t>(block));
    }
  }

  void Rehash(std::size_t size) {
    std::vector<std::uint64_t> old_slots(size, 0);
    std::vector<std::uint32_t> old_numbers(size, 0);
    old_slots.swap(slots_);
    old_numbers.swap(numbers_);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = 0; i < old_slots.size(); ++i) {
      if (old_slots[i] == 0) continue;
      std::size_t at = SlotOf(old_slots[i] & kGramMask);
      while (slots_[at] != 0) at = (at + 1) & mask;
      slots_[at] = old_slots[i];
      numbers_[at] = old_numbers[i];
    }
  }

  const ReferenceNumber first_;
  std::string folded_;
  std::vector<MotifGram> text_grams_;
  std::vector<std::uint64_t> slots_;
  std::vector<std::uint32_t> numbers_;
  std::vector<MotifGram> grams_;       // by gram number
  std::vector<std::uint32_t> counts_;  // blocks holding each gram
  std::vector<std::uint64_t> pairs_;   // gram number << 16 | block, in block order
};

MotifIndexWriter::MotifIndexWriter() = default;
MotifIndexWriter::~MotifIndexWriter() = default;

void MotifIndexWriter::Add(ReferenceNumber r, std::string_view text) {
  const auto segment = static_cast<int>((std::int64_t{r} - 2) / kReferencesPerSegment);
  while (segment_number_ < segment) FinishSegment();
  if (segment_ == nullptr) segment_ = std::make_unique<Segment>(segment_number_);
  segment_->Add(r, text);
}

void MotifIndexWriter::FinishSegment() {
  if (segment_ == nullptr) segment_ = std::make_unique<Segment>(segment_number_);
  offsets_.push_back(written_);
  const std::string bytes = segment_->Finish();
  written_ += bytes.size();
  finished_ += bytes;
  segment_.reset();
  ++segment_number_;
}

std::string MotifIndexWriter::TakeSegments() {
  std::string taken;
  taken.swap(finished_);
  return taken;
}

std::string MotifIndexWriter::Finish(ReferenceNumber reference_end,
                                     std::uint64_t abstract_file_bytes) {
  reference_end_ = reference_end;
  abstract_file_bytes_ = abstract_file_bytes;
  while (segment_number_ < SegmentsFor(reference_end)) FinishSegment();
  std::string out = TakeSegments();
  const std::uint64_t directory = written_;
  for (const std::uint64_t offset : offsets_) PutUint64(out, offset);
  PutUint64(out, directory);
  directory_ = directory;
  written_ += 8 * (offsets_.size() + 1);
  return out;
}

std::string MotifIndexWriter::Header() const {
  std::string header(kMotifHeaderBytes, '\0');
  std::memcpy(header.data(), kMagic, sizeof kMagic);
  SetUint32(header, kGramLengthAt, kMotifGramLength);
  SetUint32(header, kBlockAt, kMotifReferencesPerBlock);
  SetUint32(header, kSegmentBlocksAt, kMotifBlocksPerSegment);
  SetUint32(header, kEndAt, static_cast<std::uint32_t>(reference_end_));
  SetUint64(header, kAbstractBytesAt, abstract_file_bytes_);
  SetUint32(header, kSegmentCountAt, static_cast<std::uint32_t>(offsets_.size()));
  SetUint64(header, kDirectoryAt, directory_);
  return header;
}

// One segment of a mapped index, its parts checked to lie inside the file. A part that does not
// widens the candidates to the whole segment, or, in an index that refuses damage, throws
// BankDamage naming the file and the byte.
class MotifIndex::SegmentView {
 public:
  SegmentView(const MotifIndex& index, std::uint64_t at, std::string_view bytes,
              ReferenceNumber first, ReferenceNumber end)
      : index_(index), at_(at), first_(first), end_(end) {
    if (bytes.size() < 4) {
      index_.MetDamage(at_, "a segment without its gram count");
      return;
    }
    const std::uint64_t grams = Uint32At(bytes, 0);
    const std::uint64_t table = 4 + 12 * grams + 4;
    if (table > bytes.size()) {
      index_.MetDamage(at_, "the table of " + std::to_string(grams) +
                                " grams runs past the end of its segment");
      return;
    }
    grams_ = static_cast<std::size_t>(grams);
    keys_ = bytes.substr(4, 8 * grams_);
    offsets_ = bytes.substr(4 + 8 * grams_, 4 * (grams_ + 1));
    postings_ = bytes.substr(table);
    postings_at_ = at_ + table;
    readable_ = true;
    if (!index_.refusing_path_.empty()) {
      if (const std::optional<MotifIndexDamage> damage = TableDamage()) {
        index_.MetDamage(damage->byte, damage->what);
      }
    }
  }

  ReferenceNumber first() const { return first_; }
  int Blocks() const {
    return static_cast<int>((std::int64_t{end_} - first_ + kMotifReferencesPerBlock - 1) /
                            kMotifReferencesPerBlock);
  }

  // The blocks that may hold every gram of the alternative.
  BlockSet BlocksHolding(const std::vector<MotifGram>& grams) const {
    BlockSet blocks = AllBlocks();
    if (!readable_) return blocks;
    for (const MotifGram gram : grams) {
      blocks &= BlocksOf(gram);
      if (blocks.none()) break;
    }
    return blocks;
  }

  // The postings' offsets of the segment's gram table: the first gram's start the postings, the
  // last one's end ends them.
  std::optional<MotifIndexDamage> TableDamage() const {
    const std::uint32_t first = Uint32At(offsets_, 0);
    const std::uint32_t last = Uint32At(offsets_, 4 * grams_);
    if (first != 0 || last != postings_.size()) {
      return MotifIndexDamage{at_ + 4 + 8 * grams_,
                              "the postings' offsets run from " + std::to_string(first) + " to " +
                                  std::to_string(last) + ", not over the segment's " +
                                  std::to_string(postings_.size()) + " bytes of postings"};
    }
    return std::nullopt;
  }

 private:
  BlockSet AllBlocks() const {
    BlockSet blocks;
    for (int b = 0; b < Blocks(); ++b) blocks.set(static_cast<std::size_t>(b));
    return blocks;
  }

  // Every block, after the damage at byte `at` of the segment's postings is met.
  BlockSet DamagedPostings(std::uint64_t at, const std::string& what) const {
    index_.MetDamage(postings_at_ + at, what);
    return AllBlocks();
  }

  BlockSet BlocksOf(MotifGram gram) const {
    std::size_t low = 0, high = grams_;
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (Uint64At(keys_, 8 * middle) < gram) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    if (low == grams_ || Uint64At(keys_, 8 * low) != gram) return {};
    const std::uint32_t from = Uint32At(offsets_, 4 * low);
    const std::uint32_t to = Uint32At(offsets_, 4 * (low + 1));
    if (from == to) return AllBlocks();  // common
    if (from > to || to > postings_.size()) {
      index_.MetDamage(at_ + 4 + 8 * grams_ + 4 * low,
                       "the postings of a gram run from " + std::to_string(from) + " to " +
                           std::to_string(to) + ", outside the segment's " +
                           std::to_string(postings_.size()) + " bytes of postings");
      return AllBlocks();
    }
    BlockSet blocks;
    std::uint64_t block = 0;
    std::uint64_t number = 0;
    int shift = 0;
    for (std::uint32_t i = from; i < to; ++i) {
      const auto byte = static_cast<std::uint8_t>(postings_[i]);
      if (shift > 28) return DamagedPostings(i, "a block number of more than 5 bytes");
      number |= std::uint64_t{byte & 0x7fu} << shift;
      shift += 7;
      if (byte & 0x80) continue;
      if (number == 0 && blocks.any()) return DamagedPostings(i, "a block listed twice");
      block += number;
      if (block >= static_cast<std::uint64_t>(Blocks())) {
        return DamagedPostings(i, "block " + std::to_string(block) + " is past the segment's " +
                                      std::to_string(Blocks()) + " blocks");
      }
      blocks.set(static_cast<std::size_t>(block));
      number = 0;
      shift = 0;
    }
    if (shift != 0) return DamagedPostings(to - 1, "a block number that ends early");
    return blocks;
  }

  const MotifIndex& index_;
  std::uint64_t at_;  // where the segment starts in the file
  ReferenceNumber first_ = 2, end_ = 2;
  bool readable_ = false;
  std::size_t grams_ = 0;
  std::string_view keys_, offsets_, postings_;
  std::uint64_t postings_at_ = 0;
};

MotifIndex::MotifIndex(std::string_view bytes, ReferenceNumber reference_end, int segments,
                       std::uint64_t directory, std::string refusing_path)
    : bytes_(bytes),
      reference_end_(reference_end),
      segments_(segments),
      directory_(directory),
      refusing_path_(std::move(refusing_path)) {}

std::unique_ptr<MotifIndex> MotifIndex::Open(std::string_view bytes, ReferenceNumber reference_end,
                                             std::uint64_t abstract_file_bytes,
                                             std::string refusing_path) {
  if (bytes.size() < kMotifHeaderBytes || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0 ||
      Uint32At(bytes, kGramLengthAt) != kMotifGramLength ||
      Uint32At(bytes, kBlockAt) != kMotifReferencesPerBlock ||
      Uint32At(bytes, kSegmentBlocksAt) != kMotifBlocksPerSegment ||
      static_cast<ReferenceNumber>(Uint32At(bytes, kEndAt)) != reference_end ||
      Uint64At(bytes, kAbstractBytesAt) != abstract_file_bytes) {
    return nullptr;
  }
  const int segments = SegmentsFor(reference_end);
  const std::uint64_t directory = Uint64At(bytes, kDirectoryAt);
  if (Uint32At(bytes, kSegmentCountAt) != static_cast<std::uint32_t>(segments) ||
      directory > bytes.size() || (bytes.size() - directory) / 8 < std::uint64_t(segments) + 1) {
    return nullptr;
  }
  return std::unique_ptr<MotifIndex>(
      new MotifIndex(bytes, reference_end, segments, directory, std::move(refusing_path)));
}

void MotifIndex::MetDamage(std::uint64_t byte, const std::string& what) const {
  if (refusing_path_.empty()) return;
  throw BankDamage(refusing_path_ + ": byte " + std::to_string(byte) + ": " + what);
}

std::uint64_t MotifIndex::SegmentOffset(int s) const {
  return Uint64At(bytes_, directory_ + 8 * static_cast<std::uint64_t>(s));
}

std::optional<MotifIndexDamage> MotifIndex::StructureDamage() const {
  const std::uint64_t directory_end = directory_ + 8 * (static_cast<std::uint64_t>(segments_) + 1);
  if (directory_end != bytes_.size()) {
    return MotifIndexDamage{directory_end, "the file goes on past its segment directory"};
  }
  // The segments lie one after the other, from the end of the header to the directory.
  std::uint64_t previous = kMotifHeaderBytes;
  for (int s = 0; s <= segments_; ++s) {
    const std::uint64_t offset = SegmentOffset(s);
    const bool sound = s == 0           ? offset == kMotifHeaderBytes
                       : s == segments_ ? offset == directory_
                                        : offset >= previous && offset <= directory_;
    if (!sound) {
      return MotifIndexDamage{
          directory_ + 8 * static_cast<std::uint64_t>(s),
          "the directory's entry " + std::to_string(s) + " names byte " + std::to_string(offset) +
              (s == 0 ? ", not the end of the header"
               : s == segments_
                   ? ", not the directory's start " + std::to_string(directory_)
                   : ", outside bytes " + std::to_string(previous) + " to " +
                         std::to_string(directory_))};
    }
    previous = offset;
  }
  return std::nullopt;
}

MotifIndex::SegmentView MotifIndex::SegmentAt(int s) const {
  const ReferenceNumber first = SegmentStart(s);
  const ReferenceNumber end = static_cast<ReferenceNumber>(
      std::min<std::int64_t>(reference_end_, first + kReferencesPerSegment));
  const std::uint64_t from = SegmentOffset(s);
  const std::uint64_t to = SegmentOffset(s + 1);
  if (from < kMotifHeaderBytes || from > to || to > directory_) {
    MetDamage(directory_ + 8 * static_cast<std::uint64_t>(s),
              "segment " + std::to_string(s) + " lies outside the file's segments");
    return SegmentView(*this, from, std::string_view(), first, end);
  }
  return SegmentView(*this, from, bytes_.substr(from, to - from), first, end);
}

std::vector<ReferenceRange> MotifIndex::Candidates(const MotifAlternatives& alternatives) const {
  std::vector<ReferenceRange> ranges;
  const auto add = [&](ReferenceNumber first, ReferenceNumber end) {
    if (!ranges.empty() && ranges.back().end == first) {
      ranges.back().end = end;
    } else {
      ranges.push_back({first, end});
    }
  };
  for (int s = 0; s < segments_; ++s) {
    const SegmentView segment = SegmentAt(s);
    BlockSet blocks;
    for (const std::vector<MotifGram>& grams : alternatives) blocks |= segment.BlocksHolding(grams);
    for (int b = 0; b < segment.Blocks(); ++b) {
      if (!blocks.test(static_cast<std::size_t>(b))) continue;
      const ReferenceNumber first = segment.first() + b * kMotifReferencesPerBlock;
      add(first, std::min(reference_end_, first + kMotifReferencesPerBlock));
    }
  }
  return ranges;
}

std::unique_ptr<MotifIndex> OpenMotifIndex(const Bank& bank) {
  const MappedFile* index = bank.File(kMotifIndexFile);
  const MappedFile* table = bank.File(ReferenceTableName(kAbstracts));
  const MappedFile* text = bank.File(TextFileName(kAbstracts));
  if (index == nullptr || table == nullptr || text == nullptr || table->size() < 4) return nullptr;
  const auto view = [](const MappedFile* file) {
    const std::span<const std::uint8_t> bytes = FileBytes::Of(file);
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  };
  const auto reference_end = static_cast<ReferenceNumber>(Uint32At(view(table), 0));
  return MotifIndex::Open(view(index), reference_end, text->size(),
                          bank.refuses_damage() ? index->path() : std::string());
}

}  // namespace velmorandet
