// The window decoder of the stored-text code (bank/text_decoder.h), alone and through the
// expansion, against the plain byte-by-byte decoder the block decoders replaced, kept here as the
// reference: random code bytes of every field kind, texts cut by the end of the file, escapes with
// and without their pointer bytes, journal names long, unended or with bytes from 127 on, strings
// reused from one text to the next, and code followed by bytes the kernel may read ahead into.
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bank/file_bytes.h"
#include "bank/record_access.h"
#include "bank/text_decoder.h"
#include "bank/text_expansion.h"
#include "bank/word_tables.h"
#include "gtest/gtest.h"
#include "support/raw_bank.h"

namespace velmorandet {
namespace {

using testing::TestBank;
using testing::AimBankAt;
using testing::Bytes;
using testing::RawBank;
using testing::RecordFile;
using testing::SetInt32;
using testing::TextFileWriter;

// The reference decoder: one code byte at a time, appending to a string.
namespace reference {

std::string_view TextFrom(const BankView& bank, BankSlot slot, std::int32_t p) {
  const MappedFile* file = SlotFile(bank, slot);
  if (file == nullptr || p < 2 || p >= EndRecord(bank, slot)) return {};
  const std::uint64_t offset = static_cast<std::uint64_t>(p - 1) * 8;
  if (offset >= file->size()) return {};
  return std::string_view(reinterpret_cast<const char*>(FileBytes::Of(file).data()) + offset,
                          file->size() - offset);
}

std::string_view UpToZero(std::string_view bytes) {
  const std::size_t zero = bytes.find('\0');
  return zero == std::string_view::npos ? bytes : bytes.substr(0, zero);
}

void AppendJournal(const BankView& bank, std::string& dest, std::uint16_t n) {
  std::string_view bytes = TextFrom(bank, BankSlot::kJournalText, n);
  if (bytes.size() > 499) bytes = bytes.substr(0, 499);
  dest.append(UpToZero(bytes));
}

void Decode(const BankView& bank, FieldKind kind, std::string_view code, std::string& dest) {
  const std::vector<std::string_view>& words = WordTable(kind);
  for (std::size_t i = 0; i < code.size(); ++i) {
    const auto c = static_cast<std::uint8_t>(code[i]);
    if (c == 0) continue;
    if (c == 255) {
      if (code.size() - i - 1 < 2) break;
      const auto high = static_cast<std::uint8_t>(code[i + 1]);
      const auto low = static_cast<std::uint8_t>(code[i + 2]);
      i += 2;
      AppendJournal(bank, dest, static_cast<std::uint16_t>(high << 8 | low));
      continue;
    }
    const std::size_t entry = static_cast<std::size_t>(c) - 127;
    if (c >= 127 && c <= 253 && entry < words.size()) {
      dest.append(words[entry]);
    } else {
      dest.push_back(static_cast<char>(c));
    }
  }
}

void ExpandText(const BankView& bank, FieldKind kind, std::string& dest, std::int32_t p) {
  dest.clear();
  const std::string_view bytes = TextFrom(bank, BankSlot::kText, p);
  if (kind == kJournalDictionary || kind == kJournalDictionaryAsDictionary) {
    Decode(bank, kind, UpToZero(bytes), dest);
    return;
  }
  if (bytes.size() < 2) return;
  const std::size_t length = static_cast<std::uint8_t>(bytes[0]) |
                             static_cast<std::size_t>(static_cast<std::uint8_t>(bytes[1])) << 8;
  Decode(bank, kind, bytes.substr(2, length), dest);
}

}  // namespace reference

constexpr FieldKind kKinds[] = {kAbstracts, kIndexNames, kTitles, kCcField, kJournalReferences,
                          kAuthors, kKeywords, kJournalDictionary,
                          kJournalDictionaryAsDictionary};

// Code bytes as the field's texts hold them and as damage leaves them: long and short runs of
// plain characters, word codes inside and past the table, 0, 254 and escapes whose pointers
// name journal records inside and outside the file.
class CodeGenerator {
 public:
  explicit CodeGenerator(std::uint32_t seed) : random_(seed) {}

  Bytes Code(std::size_t length, std::int32_t journal_end) {
    Bytes code;
    while (code.size() < length) {
      switch (Below(8)) {
        case 0:
        case 1: {  // a run of plain characters, up to several SIMD blocks long
          const std::size_t run = Below(Below(4) == 0 ? 70 : 12) + 1;
          for (std::size_t i = 0; i < run; ++i) code.push_back(static_cast<std::uint8_t>(1 + Below(126)));
          break;
        }
        case 2:
        case 3:
        case 4:
          code.push_back(static_cast<std::uint8_t>(127 + Below(127)));  // 127..253
          break;
        case 5:
          code.push_back(Below(2) == 0 ? 0 : 254);
          break;
        case 6: {
          code.push_back(255);
          const auto n = static_cast<std::uint16_t>(Below(3) == 0 ? Below(65536) : Below(journal_end + 2));
          code.push_back(static_cast<std::uint8_t>(n >> 8));
          code.push_back(static_cast<std::uint8_t>(n & 0xFF));
          break;
        }
        default:
          code.push_back(static_cast<std::uint8_t>(Below(256)));
      }
    }
    code.resize(length);  // may cut an escape from its pointer bytes
    return code;
  }

  std::size_t Below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }

 private:
  std::mt19937 random_;
};

class DecoderDifferentialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TextFileWriter journals;
    journals.AddName("Gene");
    journals.AddName("Nucleic Acids Res.");
    journals.AddName(std::string(600, 'n'));
    journals.AddName(std::string(499, 'm'));
    journals.AddName("Z\xE9\xFF\x7F\xFE");
    journals.AddName(std::string(37, 'x') + "\x01\x1F");
    journals.AddName("");
    Bytes bytes = journals.Finish();
    journal_end_ = journals.next_record() + 1;
    bytes.insert(bytes.end(), {'E', 'n', 'd'});  // a name without its 0 at the end of the file
    SetInt32(bytes, 0, journal_end_);
    raw_.Write("joudic.ban", bytes);
    raw_.Write("joudic2.ban", RecordFile({2, 3}));
  }

  // Writes texts as the text file, cut to cut_to bytes when that is shorter, and compares the
  // expansion of every record of it (records inside texts included) in kind.
  void CompareAll(FieldKind kind, const std::vector<Bytes>& texts, std::size_t cut_to, bool coded) {
    TextFileWriter writer;
    for (const Bytes& code : texts) {
      if (coded) {
        writer.AddCoded(code);
      } else {
        writer.AddName(std::string_view(reinterpret_cast<const char*>(code.data()), code.size()));
      }
    }
    Bytes bytes = writer.Finish();
    if (cut_to < bytes.size()) bytes.resize(cut_to);
    raw_.Write("ti_rt.ban", bytes);  // a name the bank maps; the kind decides the decoding
    TestBank bank;
    AimBankAt(bank, raw_.dir());
    OpenIntoSlot(bank, BankSlot::kText, "ti_rt.ban");
    ASSERT_TRUE(SlotOpen(bank, BankSlot::kText));
    std::string expected;
    std::string actual = "stale";
    for (std::int32_t p = 0; p <= writer.next_record(); ++p) {
      reference::ExpandText(bank, kind, expected, p);
      ExpandText(bank, kind, actual, p);  // the same string, reused from text to text
      ASSERT_EQ(actual, expected) << "kind " << kind << " record " << p << " cut " << cut_to;
    }
  }

  RawBank raw_;
  std::int32_t journal_end_ = 0;
};

TEST_F(DecoderDifferentialTest, RandomCodeBytesOfEveryKind) {
  CodeGenerator generator(1994);
  for (const FieldKind kind : kKinds) {
    const bool coded = kind != kJournalDictionary && kind != kJournalDictionaryAsDictionary;
    for (int trial = 0; trial < 12; ++trial) {
      std::vector<Bytes> texts;
      std::size_t total = 8;
      for (int t = 0; t < 20; ++t) {
        const std::size_t length = generator.Below(5) == 0 ? generator.Below(1200) : generator.Below(40);
        texts.push_back(generator.Code(length, journal_end_));
        total += texts.back().size() + 10;
      }
      // Whole, and cut at some point, so that the last text's length runs past the file end.
      CompareAll(kind, texts, SIZE_MAX, coded);
      CompareAll(kind, texts, generator.Below(total) + 1, coded);
    }
  }
}

TEST_F(DecoderDifferentialTest, TextsEndingAtEveryOffsetBeforeTheFileEnd) {
  // Plain runs that end 0 to 40 bytes before the end of the file, with the length claiming more,
  // and escapes cut from their pointer bytes there: the block copies must stop at the file end.
  for (const FieldKind kind : {kTitles, kAbstracts, kJournalDictionaryAsDictionary}) {
    const bool coded = kind != kJournalDictionaryAsDictionary;
    for (std::size_t tail = 0; tail <= 40; ++tail) {
      Bytes code(tail, 'a');
      for (std::size_t i = 0; i < code.size(); i += 7) code[i] = static_cast<std::uint8_t>(128 + i);
      Bytes with_escape = code;
      with_escape.push_back(255);
      with_escape.push_back(0);
      for (const Bytes& last : {code, with_escape}) {
        TextFileWriter writer;
        writer.AddCoded(Bytes(3, 'x'));
        const std::size_t start = writer.Finish().size();
        const std::size_t length = last.size() + (coded ? 2 : 0);
        Bytes longer = last;
        longer.insert(longer.end(), 9, 'y');
        CompareAll(kind, {Bytes(3, 'x'), longer}, start + length, coded);
        CompareAll(kind, {Bytes(3, 'x'), last}, SIZE_MAX, coded);
      }
    }
  }
}

TEST_F(DecoderDifferentialTest, EveryCodeAloneAndBetweenPlainRuns) {
  for (const FieldKind kind : kKinds) {
    const bool coded = kind != kJournalDictionary && kind != kJournalDictionaryAsDictionary;
    std::vector<Bytes> texts;
    for (int c = 0; c < 256; ++c) {
      const auto byte = static_cast<std::uint8_t>(c);
      texts.push_back({byte});
      texts.push_back({byte, 0x00, 0x03});  // as an escape: the second journal
      Bytes between(20, 'p');
      between[16] = byte;
      between.insert(between.end(), 17, 'q');
      texts.push_back(between);
    }
    CompareAll(kind, texts, SIZE_MAX, coded);
  }
}

TEST_F(DecoderDifferentialTest, TheKernelAppendsAndReadsAheadOnlyAsFarAsItMay) {
  TestBank bank;
  AimBankAt(bank, raw_.dir());
  OpenIntoSlot(bank, BankSlot::kJournalText, "joudic.ban");
  const std::span<const std::uint8_t> journal_bytes =
      FileBytes::Of(SlotFile(bank, BankSlot::kJournalText));
  ASSERT_FALSE(journal_bytes.empty());
  const JournalNames journals{
      std::string_view(reinterpret_cast<const char*>(journal_bytes.data()), journal_bytes.size()),
      journal_end_};
  CodeGenerator generator(23);
  // Lengths around the windows' edges, and longer ones.
  std::vector<std::size_t> lengths = {0, 1, 2, 31, 32, 33, 63, 64, 65, 95, 96, 97, 127, 128, 129};
  for (int i = 0; i < 40; ++i) lengths.push_back(generator.Below(3000));
  for (const FieldKind kind : kKinds) {
    for (const std::size_t length : lengths) {
      const Bytes code = generator.Code(length, journal_end_);
      // What follows the code: nothing, or bytes that would change the text were they decoded.
      const std::size_t ahead = generator.Below(2) == 0 ? 0 : generator.Below(200);
      std::vector<char> readable(code.begin(), code.end());  // exactly this long: ASan watches
      for (std::size_t i = 0; i < ahead; ++i) readable.push_back(i % 3 == 1 ? '\xFF' : 'A');
      const std::string_view code_view(readable.data(), code.size());
      std::string expected = "before ";
      reference::Decode(bank, kind, code_view, expected);
      std::string actual = "before ";
      AppendDecodedText(CodeTableOf(kind), code_view, readable.size(), journals, actual);
      ASSERT_EQ(actual, expected) << "kind " << kind << " length " << length << " ahead " << ahead;
    }
  }
}

}  // namespace
}  // namespace velmorandet
