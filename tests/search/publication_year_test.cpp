#include "search/publication_year.h"

#include <optional>

#include "gtest/gtest.h"

namespace velmorandet {
namespace {

struct YearCase {
  const char* journal;
  std::optional<int> year;
};

TEST(PublicationYearTest, TheFourDigitNumberInTheLastParentheses) {
  const YearCase cases[] = {
      {"FEBS Lett. 246:39-43(1989)", 1989},
      {"J. Biol. Chem. 115(2):2766-2780(1986)", 1986},
      {"Cell 5:1-9(Jan 1990)", 1990},
      {"(In) Protein Structure Prediction, Laboratory Press, Amsterdam (1987)", 1987},
      {"Nature 1995:3-4(12)", std::nullopt},
      {"Arch. (Berl.) 12:3-4", std::nullopt},
      {"Cell 12:3(19890)", std::nullopt},
      {"Cell 12:3(1990", std::nullopt},
      {"Cell 12:3", std::nullopt},
      {"", std::nullopt},
      {"()", std::nullopt},
      {"Cell (2001) 12:3(1999-2000)", 1999},
  };
  for (const YearCase& c : cases) EXPECT_EQ(PublicationYear(c.journal), c.year) << c.journal;
}

}  // namespace
}  // namespace velmorandet
