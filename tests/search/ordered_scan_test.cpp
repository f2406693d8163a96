#include "search/ordered_scan.h"

#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "search/abstract_scan.h"
#include "search/dictionary_scan.h"
#include "search/engine_fixture.h"
#include "support/scoped_environment.h"

namespace velmorandet::testing {
namespace {

TEST(OrderedScanTest, VisitsEveryItemInOrderWithItsOutcomeAndStopsWhereTheVisitSays) {
  std::vector<int> hits(5000);
  std::mt19937 random(7);
  for (int& hit : hits) hit = random() % 3 == 0 ? static_cast<int>(random() % 100) : -1;
  const auto tester = [&hits](std::int64_t item, std::string&) -> std::optional<int> {
    const int hit = hits[static_cast<std::size_t>(item)];
    return hit < 0 ? std::nullopt : std::optional<int>(hit);
  };
  for (int threads : {1, 2, 8}) {
    for (std::int64_t stop_at : {std::int64_t{4999}, std::int64_t{1234}, std::int64_t{3}}) {
      std::vector<std::pair<std::int64_t, int>> seen;
      OrderedScan<int>(0, 5000, threads, 64, tester,
                       [&](std::int64_t item, const std::optional<int>& outcome, std::string_view) {
                         seen.emplace_back(item, outcome.value_or(-1));
                         return item != stop_at;
                       });
      ASSERT_EQ(seen.size(), static_cast<std::size_t>(stop_at + 1)) << threads;
      for (std::size_t i = 0; i < seen.size(); ++i) {
        ASSERT_EQ(seen[i], std::make_pair(static_cast<std::int64_t>(i), hits[i])) << threads;
      }
    }
  }
}

// Every search of the fixture bank reports the same calls and results on one thread and on
// Memory that runs out in a worker, or a visit that fails, ends the scan with the exception for
// the caller, every worker joined (a thread left running would end the program).
TEST(OrderedScanTest, AnExceptionInAWorkerOrAVisitReachesTheCaller) {
  const auto tester = [](std::int64_t item, std::string&) -> std::optional<int> {
    if (item == 3000) throw std::bad_alloc();
    return static_cast<int>(item);
  };
  const auto visit_all = [](std::int64_t, const std::optional<int>&, std::string_view) {
    return true;
  };
  for (int threads : {1, 2, 8}) {
    SCOPED_TRACE(threads);
    EXPECT_THROW(OrderedScan<int>(0, 5000, threads, 64, tester, visit_all), std::bad_alloc);
    const auto plain = [](std::int64_t item, std::string&) -> std::optional<int> {
      return static_cast<int>(item);
    };
    EXPECT_THROW(OrderedScan<int>(
                     0, 5000, threads, 64, plain,
                     [](std::int64_t item, const std::optional<int>&, std::string_view) -> bool {
                       if (item == 100) throw std::runtime_error("visit failed");
                       return true;
                     }),
                 std::runtime_error);
  }
}

// several.
class ThreadsTest : public ::testing::Test {
 protected:
  template <typename Run>
  void ExpectSameOnEveryThreadCount(Run run) {
    std::vector<std::string> single;
    {
      ScopedEnvironment one("VELMORANDET_THREADS", "1");
      single = run();
    }
    for (const char* threads : {"2", "4", "8"}) {
      ScopedEnvironment many("VELMORANDET_THREADS", threads);
      EXPECT_EQ(run(), single) << threads << " threads";
    }
  }

  FixtureBank fixture_{MixedCaseReferences()};
  EngineBank bank_{fixture_.dir()};
};

TEST_F(ThreadsTest, DictionarySearchesAgree) {
  struct Progress : Recording<ObjectSearchProgress> {
    using Recording::Recording;
    void Found(int count, ObjectNumber object, std::string_view text) override {
      calls.push_back("F" + std::to_string(count) + ":" + std::to_string(object) + ":" +
                      std::string(text));
    }
  };
  for (FieldKind kind : {kIndexNames, kTitles, kJournalReferences, kAuthors, kKeywords}) {
    for (const char* context : {"A", "KINASE", "-", "T-C", "1", ""}) {
      for (int capacity : {1998, 2}) {
        for (std::int64_t cancel_at : {-1, 5}) {
          ExpectSameOnEveryThreadCount([&] {
            Progress progress(cancel_at);
            const ObjectSearchResult result = SearchDictionaryObjects(
                bank_.bank, kind, ContextMatcher(context, ContextRule::kWildcard), capacity,
                progress);
            progress.calls.push_back("objects " + std::to_string(result.objects.size()));
            return progress.calls;
          });
        }
      }
    }
  }
}

// A search of a field whose dictionary is kept (the second and later searches) reports what the
// search that expands the texts reports, with or without the cache.
TEST_F(ThreadsTest, SearchesOverKeptDictionariesAgree) {
  for (FieldKind kind : {kTitles, kAuthors, kKeywords}) {
    for (const char* context : {"A", "KINASE", "T-C"}) {
      const auto calls = [&] {
        Recording<ObjectSearchProgress> progress;
        const ObjectSearchResult result = SearchDictionaryObjects(
            bank_.bank, kind, ContextMatcher(context, ContextRule::kSubstring), 1998, progress);
        progress.calls.push_back("objects " + std::to_string(result.objects.size()));
        return progress.calls;
      };
      bank_.bank.dictionary_cache.SetBound(0);
      const std::vector<std::string> without_cache = calls();
      bank_.bank.dictionary_cache.SetBound(DictionaryCache::kDefaultMegabytes << 20);
      EXPECT_EQ(calls(), without_cache) << "the first search keeps the texts";
      ASSERT_NE(bank_.bank.dictionary_cache.Find(kind), nullptr) << kind;
      EXPECT_EQ(calls(), without_cache) << "a repeated search reads the kept texts";
      ExpectSameOnEveryThreadCount(calls);
    }
  }
}

TEST_F(ThreadsTest, AbstractSearchesAgree) {
  struct Progress : Recording<AbstractSearchProgress> {
    using Recording::Recording;
    bool Found(const AbstractHit& hit) override {
      calls.push_back("F" + std::to_string(hit.reference) + "@" + std::to_string(hit.position) +
                      ":" + std::string(hit.text) + ":" + std::string(hit.marks));
      return ++hits != stop_after;
    }
    int hits = 0, stop_after = -1;
  };
  for (const char* context : {"GATC", "A-C", "G", "THE", "ZZ"}) {
    for (bool mismatches : {false, true}) {
      for (int stop_after : {-1, 2}) {
        for (std::int64_t cancel_at : {-1, 6}) {
          ExpectSameOnEveryThreadCount([&] {
            Progress progress(cancel_at);
            progress.stop_after = stop_after;
            SearchAbstracts(bank_.bank, {.context = context, .mismatches = mismatches}, progress);
            return progress.calls;
          });
        }
      }
    }
  }
}

}  // namespace
}  // namespace velmorandet::testing
