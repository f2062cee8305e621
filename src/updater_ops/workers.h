#pragma once
// The threads of the update commands, owned by whoever owns this object (the app): each call runs on a thread
// of its own with a stop token; stop_and_join() asks every running call to end (a download ends within about
// a second) and waits for it, so no thread outlives the objects it uses.
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

#include "updater_ops/updater.h"

namespace quenlar::updater_ops {

class UpdateWorkers {
 public:
  using Job = std::function<void(const UpdateHost& host, std::stop_token stop)>;

  explicit UpdateWorkers(UpdateHost host);
  ~UpdateWorkers();
  UpdateWorkers(const UpdateWorkers&) = delete;
  UpdateWorkers& operator=(const UpdateWorkers&) = delete;

  // Runs the job on a new thread. False, without running it, once stopping or when no thread can be started.
  bool start(Job job);
  // Asks every running job to stop and waits for all of them; later starts are refused. Not from a job.
  void stop_and_join();

  const UpdateHost& host() const { return host_; }

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  const UpdateHost host_;
  std::mutex mutex_;
  bool stopping_ = false;
  std::stop_source stop_;
  std::list<Worker> workers_;
};

// The workers of a process that has no app of its own (command-line tools, tests): compiled-in settings,
// stopped and joined when the process ends normally.
UpdateWorkers& process_workers();

}  // namespace quenlar::updater_ops
