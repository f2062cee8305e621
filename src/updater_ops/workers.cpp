/*
 * Runs each job on its own thread with the shared host and a token from one stop source. Finished
 * threads are joined lazily on the next start. stop_and_join takes the whole list under the lock,
 * then requests stop and joins outside the lock.
 */
#include "updater_ops/workers.h"

#include <system_error>

namespace quenlar::updater_ops {

UpdateWorkers::UpdateWorkers(UpdateHost host) : host_(std::move(host)) {}

UpdateWorkers::~UpdateWorkers() { stop_and_join(); }

bool UpdateWorkers::start(Job job) {
  std::lock_guard lock(mutex_);
  if (stopping_) return false;
  // Threads that have finished are joined here, so the list holds only running ones and a few just done.
  for (auto it = workers_.begin(); it != workers_.end();) {
    // done is set only after the job returns, so this join waits at most for the thread to exit.
    if (it->done->load()) {
      it->thread.join();
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
  auto done = std::make_shared<std::atomic<bool>>(false);
  try {
    std::thread thread([this, job = std::move(job), done, stop = stop_.get_token()] {
      job(host_, stop);
      done->store(true);
    });
    workers_.push_back(Worker{std::move(thread), std::move(done)});
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void UpdateWorkers::stop_and_join() {
  std::list<Worker> running;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    running.swap(workers_);
  }
  stop_.request_stop();
  for (auto& w : running)
    if (w.thread.joinable()) w.thread.join();
}

UpdateWorkers& process_workers() {
  // Built on the first call and destroyed at normal exit, when its destructor joins every thread.
  static UpdateWorkers workers{UpdateHost{}};
  return workers;
}

}  // namespace quenlar::updater_ops
