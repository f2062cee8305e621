/*
 * Provides the host's worker and hand-off primitives. Each CommandQueue starts its thread in its
 * constructor; post appends a job under the mutex and wakes the loop. The loop runs jobs one at a
 * time outside the lock, with running_ set so idle() sees a job in flight. After drain_and_stop
 * sets stopping_, the loop runs what remains and then returns. Inbox batches tasks for the main
 * thread, and its scheduled_ flag keeps a single drain pending at a time. run_on_thread starts a
 * pthread with a chosen stack size and joins it.
 */
#include "shell/threads.h"

#include <pthread.h>

#include <cstring>

namespace quenlar {

CommandQueue::CommandQueue(std::string thread_name) : name_(std::move(thread_name)) {
  thread_ = std::thread([this] { loop(); });
}

CommandQueue::~CommandQueue() { drain_and_stop(); }

bool CommandQueue::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    jobs_.push_back(std::move(job));
    ++accepted_;
  }
  wake_.notify_one();
  return true;
}

void CommandQueue::drain_and_stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  // The joinable check makes a second call a no-op. The id check keeps a job that stops its own
  // queue from waiting for itself.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

bool CommandQueue::idle() {
  std::lock_guard lock(mutex_);
  return !running_ && jobs_.empty();
}

std::uint64_t CommandQueue::accepted() {
  std::lock_guard lock(mutex_);
  return accepted_;
}

void CommandQueue::loop() {
  pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // The wait ends with an empty deque only once stopping_ is set, so every posted job runs
      // before the thread returns.
      if (jobs_.empty()) return;  // stopping and drained
      job = std::move(jobs_.front());
      jobs_.pop_front();
      running_ = true;
    }
    job();
    job = nullptr;  // what the job holds goes before the queue counts as idle
    std::lock_guard lock(mutex_);
    running_ = false;
  }
}

bool Inbox::push(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  // Only the first push after a finished drain returns true; later pushes join the drain already
  // scheduled.
  const bool must_schedule = !scheduled_;
  scheduled_ = true;
  return must_schedule;
}

void Inbox::drain() {
  for (;;) {
    std::deque<std::function<void()>> batch;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) {
        // scheduled_ is cleared only under the lock while tasks_ is empty. A racing push therefore
        // either lands in the next batch or sees the flag false and schedules a new drain.
        scheduled_ = false;
        return;
      }
      // Tasks run outside the lock, so a task may push more work, which the next round picks up.
      batch.swap(tasks_);
    }
    for (auto& task : batch) task();
  }
}

namespace {

struct ThreadStart {
  const std::function<void()>* fn;
  std::string name;
};

void* thread_main(void* arg) {
  auto* start = static_cast<ThreadStart*>(arg);
  // Thread names are cut to 15 bytes, the length pthread_setname_np accepts on Linux.
  pthread_setname_np(pthread_self(), start->name.substr(0, 15).c_str());
  (*start->fn)();
  return nullptr;
}

}  // namespace

Status run_on_thread(std::size_t stack_size, const std::string& name, const std::function<void()>& fn) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, stack_size);
  pthread_t thread{};
  // start and fn are borrowed by pointer; the join before returning keeps them alive for as long
  // as the thread uses them.
  ThreadStart start{&fn, name};
  if (rc == 0) rc = pthread_create(&thread, &attr, thread_main, &start);
  pthread_attr_destroy(&attr);
  // A stack size that pthread_attr_setstacksize refuses skips thread creation, and its code is
  // reported the same way as a failed create.
  if (rc != 0) return fail(std::strerror(rc) + std::string(" (os error ") + std::to_string(rc) + ")");
  pthread_join(thread, nullptr);
  return ok_status();
}

}  // namespace quenlar
