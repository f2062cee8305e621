/*
 * Tests JobList, which hands document indices to conversion workers, and the helper counts from
 * office/warm_worker.h. take returns indices in construction order. give_back puts one first
 * again, and finished records one as done. take waits while documents are out, and returns nullopt
 * once every document is finished or the list is closed.
 */
#include <gtest/gtest.h>
#include <sched.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <optional>
#include <tuple>
#include <vector>

#include "office/warm_worker.h"

using quenlar::office::JobList;
using namespace std::chrono_literals;

TEST(JobList, HandsOutInOrderAndADocumentGivenBackGoesNext) {
  // Indices come out in the order given, unsorted.
  JobList list({2, 0, 1});
  EXPECT_EQ(list.take(), std::optional<std::size_t>(2));
  EXPECT_EQ(list.take(), std::optional<std::size_t>(0));
  list.give_back(2);
  EXPECT_EQ(list.take(), std::optional<std::size_t>(2));
  EXPECT_EQ(list.take(), std::optional<std::size_t>(1));
  // Document 2 was taken twice but finished once, so three calls end a list of three.
  for (int k = 0; k < 3; ++k) list.finished();
  EXPECT_EQ(list.take(), std::nullopt);
}

// A worker that runs out waits while another still converts: the document may come back to it.
TEST(JobList, WithNothingLeftTakeWaitsForTheDocumentsStillOut) {
  for (const bool comes_back : {true, false}) {
    JobList list({0, 1});
    ASSERT_EQ(list.take(), std::optional<std::size_t>(0));
    ASSERT_EQ(list.take(), std::optional<std::size_t>(1));
    list.finished();
    auto waiting = std::async(std::launch::async, [&list] { return list.take(); });
    // With document 1 still out, take blocks rather than returning nullopt, because a give_back
    // could still hand 1 to this caller.
    EXPECT_EQ(waiting.wait_for(100ms), std::future_status::timeout) << "document 1 is still out";
    if (comes_back) {
      list.give_back(1);
      EXPECT_EQ(waiting.get(), std::optional<std::size_t>(1));
    } else {
      list.finished();
      EXPECT_EQ(waiting.get(), std::nullopt);
    }
  }
}

TEST(JobList, AClosedListHandsOutNothingAndFreesAWaitingTaker) {
  JobList list({0, 1, 2});
  ASSERT_EQ(list.take(), std::optional<std::size_t>(0));
  ASSERT_EQ(list.take(), std::optional<std::size_t>(1));
  ASSERT_EQ(list.take(), std::optional<std::size_t>(2));
  auto waiting = std::async(std::launch::async, [&list] { return list.take(); });
  list.close();
  EXPECT_EQ(waiting.get(), std::nullopt);
  list.give_back(1);
  // After close, a document given back is not handed out again.
  EXPECT_EQ(list.take(), std::nullopt);
  EXPECT_TRUE(list.closed());
}

TEST(JobList, OneHelperConvertsBesideTheWorkerPerFurtherProcessorAtMostThree) {
  // The helper count is processors minus one, floored at zero and capped at three: 2 gives 1, 4
  // gives 3, and 8 and 64 also give 3.
  const std::pair<int, std::size_t> cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {8, 3}, {64, 3}};
  for (const auto& [processors, helpers] : cases)
    EXPECT_EQ(quenlar::office::helper_count(processors), helpers) << processors << " processors";
}

// The program's own helpers follow the processors it may use: none on one, the helper alone on two, and two
// further ones for long sets on four. Each case runs in a process of its own, since the helpers are made
// once.
TEST(SharedWorkers, TheHelpersFollowTheProcessorsTheProgramMayUse) {
  // The "threadsafe" death test style re-runs the test binary for each child, so the once-made
  // shared helpers start fresh in every case.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  cpu_set_t all;
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  std::vector<int> cpus;
  // This collects the processors this process may use, so each child can pin itself to the first
  // few.
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &all)) cpus.push_back(c);
  for (const auto& [processors, helper, further] :
       {std::tuple{1, false, std::size_t{0}}, std::tuple{2, true, std::size_t{0}},
        std::tuple{4, true, std::size_t{2}}}) {
    // Cases needing more processors than are available are skipped.
    if (cpus.size() < std::size_t(processors)) continue;
    // The child narrows its affinity before the first call creates the helpers. std::_Exit ends it
    // without static destructors, so only the exit code reports the result.
    EXPECT_EXIT(
        {
          cpu_set_t set;
          CPU_ZERO(&set);
          for (int k = 0; k < processors; ++k) CPU_SET(cpus[k], &set);
          ::sched_setaffinity(0, sizeof set, &set);
          const bool made = (quenlar::office::shared_helper() != nullptr) == helper &&
                            quenlar::office::shared_long_set_helpers().size() == further;
          std::_Exit(made ? 0 : 1);
        },
        testing::ExitedWithCode(0), "")
        << processors << " processors";
  }
}
