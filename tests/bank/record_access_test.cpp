#include "bank/record_access.h"

#include <cstdint>
#include <cstring>

#include "bank/mapped_file.h"
#include "gtest/gtest.h"
#include "support/raw_bank.h"

namespace velmorandet {
namespace {

using testing::TestBank;
using testing::AimBankAt;
using testing::Bytes;
using testing::RawBank;
using testing::RecordFile;
using testing::RecordFileWithEnd;

class RecordAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    raw_.WriteJournals({"J. Mol. Biol."});
    AimBankAt(bank_, raw_.dir());
  }
  // Writes ind0.ban and opens it into kValue of the bank opened afresh (a bank maps its files
  // when it opens).
  void Open(const Bytes& bytes) {
    raw_.Write("ind0.ban", bytes);
    AimBankAt(bank_, raw_.dir());
    OpenIntoSlot(bank_, BankSlot::kValue, "ind0.ban");
    ASSERT_TRUE(SlotOpen(bank_, BankSlot::kValue));
  }
  RawBank raw_;
  TestBank bank_;
};

TEST_F(RecordAccessTest, RecordNStartsAtNMinusOneTimesSize) {
  Open(RecordFile({11, 22, -33}));
  EXPECT_EQ(EndRecord(bank_, BankSlot::kValue), 5);
  EXPECT_EQ(ReadInt32(bank_, BankSlot::kValue, 2), 11);
  EXPECT_EQ(ReadInt32(bank_, BankSlot::kValue, 4), -33);
  std::uint8_t record[8];
  ASSERT_EQ(ReadRecord(bank_, BankSlot::kValue, 2, 8, record), 1);  // bytes 8..15
  std::int32_t second = 0;
  std::memcpy(&second, record + 4, 4);
  EXPECT_EQ(second, -33);
}

TEST_F(RecordAccessTest, RecordsNotWhollyInsideTheFileAreNotRead) {
  Bytes bytes = RecordFile({11, 22});
  bytes.push_back(0x7F);  // a partial fourth record
  Open(bytes);
  std::int32_t dest = 99;
  EXPECT_EQ(ReadRecord(bank_, BankSlot::kValue, 4, 4, &dest), 0);
  EXPECT_EQ(ReadRecord(bank_, BankSlot::kValue, 0, 4, &dest), 0);
  EXPECT_EQ(ReadRecord(bank_, BankSlot::kValue, -5, 4, &dest), 0);
  EXPECT_EQ(ReadRecord(bank_, BankSlot::kValue, INT32_MAX, 4, &dest), 0);
  EXPECT_EQ(dest, 99);
  EXPECT_EQ(ReadInt32(bank_, BankSlot::kValue, 4, -1), -1);
}

TEST_F(RecordAccessTest, OffsetsAreNotCutTo32Bits) {
  Open(RecordFile({11, 22}));
  // (n - 1) * 8 is exactly 2^32 here: taken in 32 bits it would be offset 0, the header.
  std::uint8_t dest[8] = {};
  EXPECT_EQ(ReadRecord(bank_, BankSlot::kValue, (1 << 29) + 1, 8, dest), 0);
  EXPECT_EQ(ReadInt32(bank_, BankSlot::kValue, (1 << 30) + 1, -1), -1);
}

TEST_F(RecordAccessTest, EmptySlotReadsNothing) {
  std::int32_t dest = 99;
  EXPECT_EQ(ReadRecord(bank_, BankSlot::kText, 1, 4, &dest), 0);
  EXPECT_EQ(dest, 99);
  EXPECT_EQ(EndRecord(bank_, BankSlot::kText), 0);
  EXPECT_EQ(ReadableEndRecord(bank_, BankSlot::kText, 4), 0);
}

TEST_F(RecordAccessTest, ReadableEndRecordIsCutToTheFile) {
  Open(RecordFileWithEnd(1000000, {1, 2, 3}));
  EXPECT_EQ(ReadableEndRecord(bank_, BankSlot::kValue, 4), 5);
  EXPECT_EQ(ReadableEndRecord(bank_, BankSlot::kValue, 8), 3);
  Open(RecordFileWithEnd(3, {1, 2, 3}));
  EXPECT_EQ(ReadableEndRecord(bank_, BankSlot::kValue, 4), 3);
  Open(RecordFileWithEnd(-7, {1}));
  EXPECT_EQ(ReadableEndRecord(bank_, BankSlot::kValue, 4), 0);
}

TEST_F(RecordAccessTest, MappedFileReadChecksEveryBound) {
  Open(RecordFile({11}));
  const MappedFile* file = SlotFile(bank_, BankSlot::kValue);
  std::uint8_t dest[4] = {1, 2, 3, 4};
  EXPECT_TRUE(file->Read(4, 4, dest));
  EXPECT_FALSE(file->Read(5, 4, dest));
  EXPECT_FALSE(file->Read(UINT64_MAX - 1, 4, dest));
  EXPECT_FALSE(file->Read(0, SIZE_MAX, dest));
  EXPECT_TRUE(file->Read(8, 0, dest));
  EXPECT_EQ(dest[0], 11);
}

TEST(MappedFileTest, AbsentFileAndDirectoryDoNotMapAndAreNoBankFiles) {
  RawBank raw;
  for (const std::string& path : {raw.dir() + "nothing.ban", raw.dir()}) {
    const MappedFile::Opening opening = MappedFile::Open(path);
    EXPECT_EQ(opening.file, nullptr) << path;
    EXPECT_TRUE(opening.unreadable) << path;
    EXPECT_FALSE(opening.reason.empty()) << path;
  }
}

}  // namespace
}  // namespace velmorandet
