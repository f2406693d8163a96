// Authors' names as a bank holds them, made from the formats' parts and split back.
#include "formats/author_names.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace velmorandet {
namespace {

TEST(AuthorNamesTest, InitialsOfGivenNames) {
  struct Case {
    std::string given, initials;
  };
  const std::vector<Case> cases = {
      {"Osama", "O."},
      {"John Quincy", "J.Q."},
      {"JM", "J.M."},
      {"J. M.", "J.M."},
      {"J.M.", "J.M."},
      {"Jean-Pierre", "J.-P."},
      {"K.-J.", "K.-J."},
      {"Mary-ann", "M."},
      {"Diederik W J", "D.W.J."},
      {"V", "V."},
      {"V M.", "V.M."},
      {"Y.B.W.E.M.", "Y.B.W.E.M."},
      {"ALEXANDER", "A."},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(InitialsOf(c.given), c.initials) << c.given;
}

TEST(AuthorNamesTest, BankTextOfTheParts) {
  struct Case {
    PersonName name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{"van der Berg", "Anna", ""}, "van der Berg A."},
      {{"Smith", "John Q.", "Jr"}, "Smith Jr. J.Q."},
      {{"Given", "Curtis A", "2nd"}, "Given 2nd C.A."},
      {{"Hall", "V. L.", ""}, "Hall V.L."},
      {{"O'Neil", "Mary Ann", ""}, "O'Neil M.A."},
      {{"Plato", "", ""}, "Plato"},
      {{"", "John", ""}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(BankAuthorText(c.name), c.text) << c.text;
}

TEST(AuthorNamesTest, MedlineShortNamesKeepASingleInitial) {
  struct Case {
    std::string au, text;
  };
  const std::vector<Case> cases = {
      {"Smith V", "Smith V."},
      {"Green VM", "Green V.M."},
      {"van Es AC", "van Es A.C."},
      {"Smith JA Jr", "Smith Jr. J.A."},
      {"Smith JA III", "Smith III J.A."},
      {"Plato", "Plato"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BankAuthorText(SplitMedlineShortName(c.au)), c.text) << c.au;
  }
}

TEST(AuthorNamesTest, BankTextsSplitBackIntoTheirParts) {
  struct Case {
    std::string text;
    bool person;
    std::string surname, given, suffix;
  };
  const std::vector<Case> cases = {
      {"van der Berg A.B.", true, "van der Berg", "A.B.", ""},
      {"Smith Jr. J.Q.", true, "Smith", "J.Q.", "Jr."},
      {"Lee K.-J.", true, "Lee", "K.-J.", ""},
      {"Smith V.", true, "Smith", "V.", ""},
      {"Smith V", false, "", "", ""},  // no initials: written as it is
      {"WHO Study Group", false, "", "", ""},
      {"Jr. J.", true, "Jr.", "J.", ""},  // a suffix needs a surname before it
      {"K.--J.", false, "", "", ""},
  };
  for (const Case& c : cases) {
    PersonName name;
    EXPECT_EQ(SplitBankAuthor(c.text, &name), c.person) << c.text;
    if (!c.person) continue;
    EXPECT_EQ(name.surname, c.surname) << c.text;
    EXPECT_EQ(name.given, c.given) << c.text;
    EXPECT_EQ(name.suffix, c.suffix) << c.text;
    EXPECT_EQ(BankAuthorText(name), c.text);
  }
}

}  // namespace
}  // namespace velmorandet
