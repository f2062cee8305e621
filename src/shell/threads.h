#pragma once
// The host's threads, without a display: the one command thread, the inbox that hands work to the main thread
// in arrival order, and a thread with a stack of a chosen size that is joined at once.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "common/result.h"

namespace quenlar {

// Runs jobs one at a time, in the order they were posted, on one thread of its own.
class CommandQueue {
 public:
  explicit CommandQueue(std::string thread_name = "quenlar-command");
  ~CommandQueue();
  CommandQueue(const CommandQueue&) = delete;
  CommandQueue& operator=(const CommandQueue&) = delete;

  // False once the queue is stopping; the job is then not run.
  bool post(std::function<void()> job);
  // Refuses further jobs, lets every job already posted run, then ends the thread.
  void drain_and_stop();
  // True when no job is running or waiting.
  bool idle();
  // How many jobs were accepted so far: a change tells that work arrived in between.
  std::uint64_t accepted();

 private:
  void loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  bool running_ = false;
  std::uint64_t accepted_ = 0;
  std::string name_;
  std::thread thread_;
};

// The program's commands on two lanes, each one at a time in arrival order: workspace storage on a lane of
// its own, so that a save or the flush on closing never waits behind a long command such as a PDF conversion.
class CommandLanes {
 public:
  enum class Lane { commands, storage };

  bool post(Lane lane, std::function<void()> job) { return queue(lane).post(std::move(job)); }
  // True when no job runs or waits on either lane.
  bool idle() { return commands_.idle() && storage_.idle(); }
  // Jobs accepted on both lanes so far.
  std::uint64_t accepted() { return commands_.accepted() + storage_.accepted(); }
  // Refuses further jobs, lets every job already posted on both lanes run, then ends both threads.
  void drain_and_stop() {
    storage_.drain_and_stop();
    commands_.drain_and_stop();
  }

 private:
  CommandQueue& queue(Lane lane) { return lane == Lane::storage ? storage_ : commands_; }

  CommandQueue commands_{"quenlar-command"};
  CommandQueue storage_{"quenlar-storage"};
};

// Work handed from any thread to the main thread. push() says whether the caller must schedule a drain (the
// inbox was idle); drain() runs everything queued, in order, including what is pushed while it runs.
class Inbox {
 public:
  bool push(std::function<void()> task);
  void drain();

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool scheduled_ = false;
};

// Runs fn on a new thread with the given stack size and name and waits for it. The error is the system's text
// when the thread cannot be started.
Status run_on_thread(std::size_t stack_size, const std::string& name, const std::function<void()>& fn);

}  // namespace quenlar
