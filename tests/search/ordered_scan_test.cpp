#include "search/ordered_scan.h"

#include <atomic>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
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

// A tester that counts its copies alive (one per worker, besides the caller's) and throws for one
// item, or from its copy made for the n-th worker.
class CountedTester {
 public:
  CountedTester(std::atomic<int>& alive, std::int64_t throw_at, int throw_on_copy = -1)
      : alive_(&alive), throw_at_(throw_at), throw_on_copy_(throw_on_copy), copies_(0) {
    ++*alive_;
  }
  CountedTester(const CountedTester& other)
      : alive_(other.alive_),
        throw_at_(other.throw_at_),
        throw_on_copy_(other.throw_on_copy_),
        copies_(other.copies_ + 1) {
    if (copies_ == throw_on_copy_) throw std::runtime_error("no room for a copy");
    ++*alive_;
  }
  ~CountedTester() { --*alive_; }
  CountedTester& operator=(const CountedTester&) = delete;

  std::optional<int> operator()(std::int64_t item, std::string&) const {
    if (item == throw_at_) throw std::runtime_error("tester failed at " + std::to_string(item));
    return item % 7 == 0 ? std::optional<int>(static_cast<int>(item)) : std::nullopt;
  }

 private:
  std::atomic<int>* alive_;
  std::int64_t throw_at_;
  int throw_on_copy_;
  int copies_;
};

// An exception of the tester or of the visit reaches the caller, after the visit has seen every
// item before the tester's failing one and none after, and once every worker has stopped (their
// copies of the tester are gone).
TEST(OrderedScanTest, ExceptionsReachTheCallerAfterEveryWorkerStopped) {
  struct Case {
    const char* what;
    std::int64_t tester_throws_at;
    std::int64_t visit_throws_at;
    std::int64_t visited;  // items visited before the exception
    const char* message;
  };
  const Case cases[] = {
      {"tester, first item", 0, -1, 0, "tester failed at 0"},
      {"tester, inside a block", 1234, -1, 1234, "tester failed at 1234"},
      {"tester, last item", 4999, -1, 4999, "tester failed at 4999"},
      {"visit", -1, 2500, 2501, "visit failed"},
  };
  for (const Case& c : cases) {
    for (int threads : {1, 2, 8}) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(threads) + " threads");
      std::atomic<int> alive{0};
      std::int64_t visited = 0;
      std::string caught;
      {
        const CountedTester tester(alive, c.tester_throws_at);
        try {
          OrderedScan<int>(
              0, 5000, threads, 64, tester,
              [&](std::int64_t item, const std::optional<int>& outcome, std::string_view) {
                EXPECT_EQ(item, visited);
                EXPECT_EQ(outcome.has_value(), item % 7 == 0);
                ++visited;
                if (item == c.visit_throws_at) throw std::runtime_error("visit failed");
                return true;
              });
        } catch (const std::runtime_error& error) {
          caught = error.what();
          EXPECT_EQ(alive.load(), 1) << "a worker's tester outlived the scan";
        }
      }
      EXPECT_EQ(caught, c.message);
      EXPECT_EQ(visited, c.visited);
      EXPECT_EQ(alive.load(), 0);
    }
  }
}

TEST(OrderedScanTest, WorkersThatCannotCopyTheTesterFailTheScan) {
  std::atomic<int> alive{0};
  std::string caught;
  {
    const CountedTester tester(alive, -1, /*throw_on_copy=*/1);
    try {
      OrderedScan<int>(
          0, 100000, 4, 64, tester,
          [](std::int64_t, const std::optional<int>&, std::string_view) { return true; });
    } catch (const std::runtime_error& error) {
      caught = error.what();
      EXPECT_EQ(alive.load(), 1);
    }
  }
  EXPECT_EQ(caught, "no room for a copy");
  EXPECT_EQ(alive.load(), 0);
}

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

// Memory that runs out on a worker only (a thread's own allocations meeting a limit) is not the
// scan's end: the calling thread tests the rest of that block, and the scan gives every outcome
// in order, as the plain loop would.
TEST(OrderedScanTest, AWorkerOutOfMemoryLeavesItsBlockToTheCallingThread) {
  struct Text {
    std::size_t start = 0;
    std::size_t size = 0;
  };
  const std::thread::id calling_thread = std::this_thread::get_id();
  const auto tester = [calling_thread](std::int64_t item,
                                       std::string& arena) -> std::optional<Text> {
    if (std::this_thread::get_id() != calling_thread && item % 100 == 37) throw std::bad_alloc();
    const std::size_t start = arena.size();
    arena += "item " + std::to_string(item);
    return Text{start, arena.size() - start};
  };
  for (int threads : {2, 8}) {
    SCOPED_TRACE(threads);
    std::int64_t visited = 0;
    OrderedScan<Text>(
        0, 5000, threads, 64, tester,
        [&](std::int64_t item, const std::optional<Text>& text, std::string_view arena) {
          EXPECT_EQ(item, visited);
          EXPECT_EQ(arena.substr(text->start, text->size), "item " + std::to_string(item));
          ++visited;
          return true;
        });
    EXPECT_EQ(visited, 5000);
  }
}

// Every search of the fixture bank reports the same calls and results on one thread and on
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
      bank_.bank.bank().dictionary_cache().SetBound(0);
      const std::vector<std::string> without_cache = calls();
      bank_.bank.bank().dictionary_cache().SetBound(DictionaryCache::kDefaultMegabytes << 20);
      EXPECT_EQ(calls(), without_cache) << "the first search has the texts gathered beside it";
      bank_.bank.bank().dictionary_cache().WaitForGathering();
      ASSERT_NE(bank_.bank.bank().dictionary_cache().Find(kind), nullptr) << kind;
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
