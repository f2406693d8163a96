// Authors' names as a bank holds them, "Surname Suffix I.J." ("van der Berg A.", "Smith Jr.
// J.Q.", "Lee K.-J."), made from the parts the formats give and split back into them for the
// writers. A corporate author ("WHO Study Group") is held as it is written.
//
// - Initials: one per given name, each with a full stop; a given name written as initials keeps
//   them ("J.M.", "JM" and "J. M." give "J.M."); hyphenated names keep the hyphen ("Jean-Pierre"
//   and "K.-J." give "J.-P." and "K.-J."), though a part after a hyphen that starts in lower case
//   gives none ("Mary-ann" gives "M.").
// - Suffixes: only what a format's suffix place holds, or the words Jr, Sr, II, III, IV, 2nd,
//   3rd, 4th after a name; "Jr" and "Sr" take a full stop. A single letter is an initial, never
//   a suffix ("Smith V", "Hall V. L.").
#pragma once

#include <string>
#include <string_view>

namespace velmorandet {

struct PersonName {
  std::string surname;  // with its particles, "van der Berg"
  std::string given;    // given names or initials, as the format writes them
  std::string suffix;
};

// "Surname Suffix I.J." of name's ASCII parts, without blanks at the ends; "" for no surname.
std::string BankAuthorText(const PersonName& name);

// The initials of given names, "J.Q.".
std::string InitialsOf(std::string_view given);

// A name suffix that may follow a name: Jr, Jr., Sr, Sr., II, III, IV, 2nd, 3rd, 4th.
bool IsNameSuffix(std::string_view word);

// A person's name written "Surname, Given" or "Surname, Given, Suffix" (MEDLINE FAU, RIS AU);
// false for a name without a comma.
bool SplitSurnameFirst(std::string_view text, PersonName* name);

// A name written surname first with its initials after it, each a capital with or without a
// full stop ("Smith V", "Green V M.", "Hall V. L.", "Lee K.-J."), a suffix after them allowed
// ("Ford H. III"); false for any other name (no initials at the end, or no surname before them).
bool SplitSurnameInitials(std::string_view text, PersonName* name);

// MEDLINE's short form "Surname INITIALS Suffix" ("van Es AC", "Smith JA Jr", "Smith V").
PersonName SplitMedlineShortName(std::string_view text);

// A bank author text split back into surname, initials (in name->given) and suffix; false for a
// text that does not end in initials, which is written as it is.
bool SplitBankAuthor(std::string_view text, PersonName* name);

}  // namespace velmorandet
