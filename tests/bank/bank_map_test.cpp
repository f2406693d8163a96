#include "bank/bank_map.h"

#include <vector>

#include "bank/record_access.h"
#include "gtest/gtest.h"
#include "support/raw_bank.h"

namespace velmorandet {
namespace {

using testing::TestBank;
using testing::AimBankAt;
using testing::Bytes;
using testing::RawBank;
using testing::RecordFile;
using testing::TextFileWriter;

TEST(MapPageCountTest, PagesOf900ReferencesRoundedUp) {
  struct Case {
    std::int32_t reference_bound;
    int pages;
  };
  const std::vector<Case> cases = {{0, 0},      {1, 0},      {2, 1},    {901, 1},
                                   {902, 2},    {1801, 2},   {1802, 3}, {-5, 0},
                                   {INT32_MAX, 2386093}};
  for (const Case& c : cases) {
    EXPECT_EQ(MapPageCountFor(c.reference_bound), c.pages) << c.reference_bound;
  }
}

TEST(BankMapCharacterTest, FirstCharacterOfTheIndexNameOrADash) {
  RawBank raw;
  raw.WriteJournals({"J. Mol. Biol."});
  TextFileWriter texts;
  const std::int32_t coded = texts.AddCoded(Bytes{127, 'X'});  // "7001X"
  const std::int32_t plain = texts.AddCoded("KAY91");
  const std::int32_t empty = texts.AddCoded("");
  raw.Write("ind.ban", texts.Finish());
  raw.Write("ind2.ban", RecordFile({coded, plain, empty}));
  // references 2 .. 6: coded, plain, none, empty text, a pointer past ind.ban
  raw.Write("ind0.ban", RecordFile({coded, plain, 0, empty, 999}));
  TestBank bank;
  AimBankAt(bank, raw.dir());
  OpenFileSet(bank, 0, kIndexNames);
  OpenFileSet(bank, 2, kIndexNames);
  const std::int32_t index_end = EndRecord(bank, BankSlot::kValue);
  ASSERT_EQ(index_end, 7);
  struct Case {
    std::int32_t r;
    std::int32_t reference_bound;
    char expected;
  };
  const std::vector<Case> cases = {
      {1, 10, '-'},  // cell 0 of page 0
      {2, 10, '7'}, {3, 10, 'K'}, {4, 10, '-'}, {5, 10, '-'}, {6, 10, '-'},
      {7, 10, '-'},  // the index table's EndRecord
      {3, 3, '-'},   // the ReferenceBound
      {0, 10, '-'}, {-1, 10, '-'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BankMapCharacter(bank, c.r, c.reference_bound, index_end), c.expected)
        << "reference " << c.r;
  }
  EXPECT_EQ(BankMapCharacter(bank, 3, 10, 3), '-');  // r not below the given index end
}

}  // namespace
}  // namespace velmorandet
