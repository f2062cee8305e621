/*
 * Tests the shell's thread helpers. CommandQueue runs posted jobs one at a time, in post order, on
 * a single worker thread; it drains and then refuses posts once stopped, and reports idle only
 * when nothing runs or waits. Inbox collects jobs from any thread, and its push returns true only
 * when the inbox was idle, which tells the caller to schedule one drain. run_on_thread starts a
 * named thread with the stack size asked for and joins it. CommandLanes gives storage jobs a lane
 * of their own, so they do not queue behind long commands.
 */
#include "shell/threads.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <vector>

using namespace quenlar;
using namespace std::chrono_literals;

TEST(CommandQueue, OneAtATimeInArrivalOrderOnOneThread) {
  std::vector<int> order;
  std::set<std::thread::id> threads;
  // running counts jobs that are inside their body at the same moment, and most keeps the highest
  // count seen. Any value above 1 means two jobs overlapped.
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  {
    CommandQueue queue;
    for (int i = 0; i < 40; ++i) {
      ASSERT_TRUE(queue.post([&, i] {
        const int now = ++running;
        most = std::max(most.load(), now);
        // Every tenth job sleeps, giving a second runner time to overtake it and break the order.
        if (i % 10 == 0) std::this_thread::sleep_for(5ms);
        order.push_back(i);
        threads.insert(std::this_thread::get_id());
        --running;
      }));
    }
    // drain_and_stop returns only after all forty jobs have run, so the checks below read order
    // and threads without a lock.
    queue.drain_and_stop();
  }
  ASSERT_EQ(order.size(), 40u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(most.load(), 1);
  ASSERT_EQ(threads.size(), 1u);
  // All jobs ran on one thread, and that thread is not the test's own.
  EXPECT_NE(*threads.begin(), std::this_thread::get_id());
}

TEST(CommandQueue, StoppingFinishesWhatWasAskedAndRefusesMore) {
  CommandQueue queue;
  std::atomic<int> done{0};
  queue.post([&] {
    std::this_thread::sleep_for(50ms);
    ++done;
  });
  queue.post([&] { ++done; });
  queue.drain_and_stop();
  EXPECT_EQ(done.load(), 2);
  // Once stopped, post returns false and the refused job never runs.
  EXPECT_FALSE(queue.post([&] { ++done; }));
  queue.drain_and_stop();  // a second stop is harmless
  EXPECT_EQ(done.load(), 2);
}

TEST(CommandQueue, IdleOnlyWhenNothingRunsOrWaits) {
  CommandQueue queue;
  EXPECT_TRUE(queue.idle());
  std::promise<void> started, release;
  std::shared_future<void> released = release.get_future().share();
  // The first job signals that it has started and then blocks on released. The second job
  // therefore stays queued, and idle must report false.
  queue.post([&started, released] {
    started.set_value();
    released.wait();
  });
  queue.post([] {});
  started.get_future().wait();
  EXPECT_FALSE(queue.idle()) << "a job runs and one waits";
  release.set_value();
  // Polls for up to 200 times 5 ms, about one second, until the worker has finished both jobs.
  for (int i = 0; i < 200 && !queue.idle(); ++i) std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(queue.idle());
  std::promise<void> blocked;
  std::shared_future<void> unblock = blocked.get_future().share();
  std::promise<void> began;
  // A single running job with an empty queue behind it must still count as busy.
  queue.post([&began, unblock] {
    began.set_value();
    unblock.wait();
  });
  began.get_future().wait();
  EXPECT_FALSE(queue.idle()) << "a running job with nothing behind it";
  blocked.set_value();
  queue.drain_and_stop();
  EXPECT_TRUE(queue.idle());
}

TEST(Inbox, SchedulesOnceAndRunsEverythingInOrder) {
  Inbox inbox;
  std::vector<int> seen;
  // The first push into an idle inbox returns true, asking for a drain; every later push before
  // that drain returns false.
  EXPECT_TRUE(inbox.push([&] { seen.push_back(1); }));
  EXPECT_FALSE(inbox.push([&] {
    seen.push_back(2);
    // Pushed while draining: runs in the same drain, after what came before it.
    EXPECT_FALSE(inbox.push([&] { seen.push_back(4); }));
  }));
  EXPECT_FALSE(inbox.push([&] { seen.push_back(3); }));
  inbox.drain();
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(inbox.push([&] { seen.push_back(5); })) << "an idle inbox asks for a new drain";
  inbox.drain();
  EXPECT_EQ(seen.back(), 5);
}

TEST(Inbox, KeepsEachThreadsOrderAndLosesNothing) {
  Inbox inbox;
  std::vector<std::vector<int>> seen(4);
  std::atomic<int> schedules{0};
  std::vector<std::thread> producers;
  for (int t = 0; t < 4; ++t)
    producers.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i)
        if (inbox.push([&, t, i] { seen[t].push_back(i); })) ++schedules;
    });
  // The consumer drains whenever asked, like the main loop would.
  std::atomic<bool> stop{false};
  // Four producers push 500 numbered jobs each while this consumer drains in a loop. Every job
  // must run exactly once, and in its own thread's order.
  std::thread consumer([&] {
    while (!stop) inbox.drain();
  });
  for (auto& p : producers) p.join();
  stop = true;
  consumer.join();
  // A final drain after the consumer stops runs whatever arrived after the consumer's last pass.
  inbox.drain();
  for (int t = 0; t < 4; ++t) {
    ASSERT_EQ(seen[t].size(), 500u);
    for (int i = 0; i < 500; ++i) ASSERT_EQ(seen[t][i], i);
  }
  EXPECT_GE(schedules.load(), 1);
}

TEST(ThreadWithStack, RunsWithTheStackAndNameAskedForAndJoins) {
  std::size_t stack = 0;
  char name[16] = {};
  bool ran = false;
  const Status status = run_on_thread(8u * 1024u * 1024u, "generate-context", [&] {
    pthread_attr_t attr;
    // pthread_getattr_np reports the running thread's own stack size. The check below is at-least
    // because the system may give more than was asked.
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    pthread_getname_np(pthread_self(), name, sizeof name);
    ran = true;
  });
  ASSERT_TRUE(status) << status.error();
  EXPECT_TRUE(ran);
  EXPECT_GE(stack, 8u * 1024u * 1024u);
  EXPECT_STREQ(name, "generate-contex");  // the system keeps 15 characters
}

TEST(ThreadWithStack, ReportsTheSystemErrorWhenTheThreadCannotStart) {
  bool ran = false;
  // A stack of 2 to the 62nd bytes cannot be allocated, so the thread fails to start and the
  // status carries the system's os error text.
  const Status status = run_on_thread(std::size_t{1} << 62, "too-big", [&] { ran = true; });
  ASSERT_FALSE(status);
  EXPECT_FALSE(ran);
  EXPECT_NE(status.error().find("os error"), std::string::npos) << status.error();
}

TEST(CommandLanes, AStorageJobDoesNotWaitBehindALongCommand) {
  CommandLanes lanes;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> saved;
  ASSERT_TRUE(
      lanes.post(CommandLanes::Lane::commands, [released] { released.wait(); }));         // a long conversion
  ASSERT_TRUE(lanes.post(CommandLanes::Lane::storage, [&saved] { saved.set_value(); }));  // the autosave
  EXPECT_EQ(saved.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_FALSE(lanes.idle()) << "the long command still runs";
  release.set_value();
  lanes.drain_and_stop();
  EXPECT_TRUE(lanes.idle());
  // accepted counts the posts that were taken, so the post refused after stopping leaves it at 2.
  EXPECT_EQ(lanes.accepted(), 2u) << "closing tells from this count that commands still arrive";
  EXPECT_FALSE(lanes.post(CommandLanes::Lane::storage, [] {})) << "stopped lanes take nothing more";
  EXPECT_EQ(lanes.accepted(), 2u);
}
