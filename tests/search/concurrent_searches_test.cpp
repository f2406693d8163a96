// Many searches at once on one bank: several threads run every kind of search on the same Bank,
// and the searches' callbacks read the bank and start searches of their own. Each search must
// report exactly what it reports when it runs alone. (The thread sanitizer build runs this test.)
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bank/conversion.h"
#include "bank/dictionary.h"
#include "bank/text_expansion.h"
#include "genrefs/reference_generator.h"
#include "gtest/gtest.h"
#include "formats/line_format_reader.h"
#include "search/abstract_scan.h"
#include "search/dictionary_scan.h"
#include "search/engine_fixture.h"
#include "search/group_query.h"
#include "search/object_references.h"
#include "search/title_check.h"

namespace velmorandet::testing {
namespace {

constexpr int kReferences = 400;
constexpr int kSearchThreads = 6;
constexpr int kRounds = 1;

std::vector<SourceReference> GeneratedReferences() {
  std::istringstream in(genrefs::GeneratedLines(1994, kReferences));
  std::vector<SourceReference> refs;
  ParseReport report;
  EXPECT_TRUE(ParseReferences(in, "generated", &refs, &report)) << report.error;
  return refs;
}

// What a reader sees of reference r, through a view of its own: its index name and title.
std::string ReferenceLine(const Bank& bank, ReferenceNumber r) {
  BankView view(bank);
  std::vector<TextPointer> pointers(64);
  std::string line = std::to_string(r);
  for (const FieldKind kind : {kIndexNames, kTitles}) {
    for (const std::string& text : FieldValueTexts(view, r, kind, pointers)) {
      line.append(" ").append(text);
    }
  }
  return line;
}

// A dictionary search whose every hit reads the bank: the object's references (a conversion of
// its own) and, for index names, the reference found by the name.
class ReadingObjectSearch : public ObjectSearchProgress {
 public:
  ReadingObjectSearch(const Bank& bank, FieldKind kind, std::string& log)
      : bank_(bank), kind_(kind), log_(log) {}
  void Found(int count, ObjectNumber object, std::string_view text) override {
    log_.append(Numbered('F', count)).append(" ").append(text).append(":");
    std::vector<ReferenceNumber> references(kReferences + 2);
    ReferenceScanProgress quiet;
    const int n = ReferencesOfObjects(bank_, std::span(&object, 1), kind_, references,
                                      kReferences, quiet);
    for (int i = 0; i < n; ++i) log_.append(" ").append(std::to_string(references[i]));
    if (kind_ == kIndexNames) {
      log_.append(" = ").append(std::to_string(FindReferenceByIndex(bank_, text)));
    }
    log_.append("\n");
  }

 private:
  const Bank& bank_;
  FieldKind kind_;
  std::string& log_;
};

// An abstract search whose every hit reads the reference and searches the index names for it.
class ReadingAbstractSearch : public AbstractSearchProgress {
 public:
  ReadingAbstractSearch(const Bank& bank, std::string& log) : bank_(bank), log_(log) {}
  bool Found(const AbstractHit& hit) override {
    log_.append(ReferenceLine(bank_, hit.reference)).append(" ").append(Numbered('@', hit.position));
    log_.append(" ").append(hit.text).append("|").append(hit.marks);
    std::string nested;
    ReadingObjectSearch names(bank_, kIndexNames, nested);
    const std::string name = ReferenceLine(bank_, hit.reference).substr(
        std::to_string(hit.reference).size() + 1, 4);
    const ObjectSearchResult found = SearchDictionaryObjects(
        bank_, kIndexNames, ContextMatcher(name, ContextRule::kSubstring), 1998, names);
    log_.append(" [").append(std::to_string(found.objects.size())).append("]\n").append(nested);
    return true;
  }

 private:
  const Bank& bank_;
  std::string& log_;
};

class TitleCheckLog : public TitleCheckProgress {
 public:
  TitleCheckLog(const Bank& bank, std::span<const ReferenceNumber> candidates, std::string& log)
      : bank_(bank), candidates_(candidates), log_(log) {}
  void Found(int k, std::string_view text) override {
    log_.append(ReferenceLine(bank_, candidates_[static_cast<std::size_t>(k - 1)]));
    log_.append(" | ").append(text).append("\n");
  }

 private:
  const Bank& bank_;
  std::span<const ReferenceNumber> candidates_;
  std::string& log_;
};

// The searches, each giving a transcript of everything it reported.
std::vector<std::function<std::string(const Bank&)>> Searches() {
  std::vector<std::function<std::string(const Bank&)>> searches;
  for (const FieldKind kind : {kTitles, kAuthors, kKeywords, kJournalReferences, kIndexNames}) {
    for (const char* context : {"PROTEIN", "SEN", "19"}) {
      searches.push_back([kind, context](const Bank& bank) {
        std::string log;
        ReadingObjectSearch progress(bank, kind, log);
        const ObjectSearchResult result = SearchDictionaryObjects(
            bank, kind, ContextMatcher(context, ContextRule::kSubstring), 1998, progress);
        return log.append("objects ").append(std::to_string(result.objects.size()));
      });
    }
  }
  for (const bool mismatches : {false, true}) {
    for (const char* context : {"GATC", "PROMOTER"}) {
      searches.push_back([mismatches, context](const Bank& bank) {
        std::string log;
        ReadingAbstractSearch progress(bank, log);
        SearchAbstracts(bank, {.context = context, .mismatches = mismatches}, progress);
        return log;
      });
    }
  }
  searches.push_back([](const Bank& bank) {
    std::vector<ReferenceNumber> candidates;
    for (ReferenceNumber r = 2; r < kReferences + 2; r += 3) candidates.push_back(r);
    std::string log;
    TitleCheckLog progress(bank, candidates, log);
    MarkCandidatesHolding(bank, kTitles, ContextMatcher("S-Q", ContextRule::kWildcard),
                          candidates, progress);
    return log;
  });
  searches.push_back([](const Bank& bank) {
    BankView view(bank);
    OpenFileSet(view, 2, kKeywords);
    const DictionarySearch repair = FindInDictionary(view, kKeywords, "DNA repair");
    GroupSteps steps(bank);
    const std::vector<ReferenceNumber> found =
        SelectByGroup({.title = "GENE", .keyword = repair.position}, steps);
    std::string log;
    for (const ReferenceNumber r : found) log.append(ReferenceLine(bank, r)).append("\n");
    return log;
  });
  return searches;
}

class ConcurrentSearchesTest : public ::testing::Test {
 protected:
  FixtureBank fixture_{GeneratedReferences()};
  TestBank bank_{fixture_.dir()};
};

TEST_F(ConcurrentSearchesTest, ManySearchesAtOnceGiveWhatEachGivesAlone) {
  const std::vector<std::function<std::string(const Bank&)>> searches = Searches();
  const Bank& bank = bank_;
  std::vector<std::string> alone;
  for (const auto& search : searches) alone.push_back(search(bank));
  std::size_t found = 0;
  for (const std::string& transcript : alone) found += transcript.size();
  ASSERT_GT(found, 10000u) << "the searches find too little to show anything";

  std::vector<std::vector<std::string>> together(kSearchThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kSearchThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread takes the searches in an order of its own, so that different searches
      // overlap.
      for (int round = 0; round < kRounds; ++round) {
        for (std::size_t i = 0; i < searches.size(); ++i) {
          const std::size_t s =
              (i * (2 * t + 1) + static_cast<std::size_t>(t + round)) % searches.size();
          together[t].push_back(std::to_string(s).append(": ").append(searches[s](bank)));
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kSearchThreads; ++t) {
    ASSERT_EQ(together[t].size(), kRounds * searches.size());
    for (const std::string& transcript : together[t]) {
      const std::size_t s = std::stoul(transcript.substr(0, transcript.find(':')));
      EXPECT_EQ(transcript.substr(transcript.find(':') + 2), alone[s])
          << "search " << s << " on thread " << t;
    }
  }
}

// A callback's exception reaches the caller of the search; the bank and the view the caller holds
// are as good as before.
TEST_F(ConcurrentSearchesTest, ExceptionOfACallbackReachesTheCaller) {
  struct Failing : AbstractSearchProgress {
    bool Found(const AbstractHit& hit) override {
      if (++hits == 3) throw std::runtime_error(Numbered('r', hit.reference));
      return true;
    }
    int hits = 0;
  };
  OpenFileSet(bank_, 2, kTitles);
  std::string before, after;
  std::int32_t scratch = 0;
  ReadObjectText(bank_, kTitles, before, 2, scratch);
  Failing failing;
  EXPECT_THROW(SearchAbstracts(bank_, {.context = "THE"}, failing), std::runtime_error);
  EXPECT_EQ(failing.hits, 3);
  ReadObjectText(bank_, kTitles, after, 2, scratch);
  EXPECT_EQ(after, before);
  std::string log;
  ReadingAbstractSearch again(bank_, log);
  EXPECT_EQ(SearchAbstracts(bank_, {.context = "GATC"}, again), ScanEnd::kCompleted);
  EXPECT_NE(log, "");
}

}  // namespace
}  // namespace velmorandet::testing
