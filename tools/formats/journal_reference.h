// The journal reference as a bank holds it, "Journal volume:pages(year)" ("J. Mol. Biol.
// 215:403-410(1990)", "Cell (1999)" when there are neither volume nor pages), made from the parts
// the formats give, and split back into them for the writers.
#pragma once

#include <string>
#include <string_view>

namespace velmorandet {

struct JournalParts {
  std::string journal, volume, pages, year;
};

// The text of the parts; any of them may be empty. With neither volume nor pages the year
// follows a blank, "Journal (1999)", so that the bank's journal name is "Journal".
std::string ComposeJournalReference(const JournalParts& parts);

// "first-last", or first alone when last is empty or the same.
std::string PageRange(std::string_view first, std::string_view last);

// The parts that compose into text again, each without blanks at its ends; the whole text as
// the journal when it does not split so.
JournalParts SplitJournalReference(std::string_view text);

}  // namespace velmorandet
