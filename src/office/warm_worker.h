#pragma once
// The warm office worker as the host sees it: a separate process (quenlar-office-worker) that keeps
// LibreOffice loaded, so that a document converts in a fraction of a second instead of a whole office start.
// The host starts it in the background or at the first conversion, sends it one document at a time, stops it
// after a while without work and when the program ends, and starts it again on the next need. Whenever the
// worker cannot serve a job — it cannot start, it ends, or it passes its time limit — it is ended with its
// whole process group and the caller converts the job another way. LibreOffice lays out a document on one
// processor, so a second worker (the helper) takes documents of the same job beside the first where the
// program may use more than one processor, and where it may use three or more, one or two further helpers
// join a long set.
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/result.h"

namespace quenlar::office {

// The folder of the private scratch folder that holds the worker's profile and warm-up files.
inline constexpr std::string_view kWorkerFolder = "QuenlarStudioOffice";
// What a document that is no Word file gets, as the office program's own converter says it.
inline constexpr std::string_view kNotLoaded = "Error: source file could not be loaded";

struct WarmWorkerOptions {
  std::string program;  // the worker executable
  // The folder for the profile and the warm-up document; empty: kWorkerFolder in the private scratch folder,
  // or `sub_folder` inside it when that is not empty.
  std::string folder;
  std::string sub_folder;
  // From the start to "ready": loading LibreOffice, a fresh profile and the warm-up document on a busy
  // machine.
  std::chrono::milliseconds start_limit = std::chrono::minutes(2);
  // One document; the job's own time limit bounds it too.
  std::chrono::milliseconds document_limit = std::chrono::seconds(90);
  // Stopped after this long without a job.
  std::chrono::milliseconds idle_limit = std::chrono::minutes(10);
  // Called after each document is handed to the worker, with the worker's process id and the document's
  // index.
  std::function<void(pid_t, std::size_t)> on_document_sent;
};

// One document: a Word file and the PDF file to write.
struct WorkerJob {
  std::string docx;
  std::string pdf;
};

// The worker's executable next to the running program's own.
std::string default_worker_program();

// LibreOffice's program folder: where `soffice` (else `libreoffice`) on PATH really lives. None without one.
std::optional<std::string> office_program_folder();

// The documents of one conversion, handed out to the workers that serve it: each goes to the first worker
// that asks, in the order given, and one that its worker could not finish goes back for another.
class JobList {
 public:
  explicit JobList(std::vector<std::size_t> order);
  // The next document's index. While none is left but others are being converted, waits until one of those
  // finishes or comes back. None once every document is done, or the list was closed.
  std::optional<std::size_t> take();
  void finished();
  void give_back(std::size_t index);
  // No document is handed out any more.
  void close();
  bool closed();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::size_t> left_;
  std::size_t out_ = 0;  // taken and neither finished nor given back
  bool closed_ = false;
};

class WarmWorker {
 public:
  explicit WarmWorker(WarmWorkerOptions options);
  ~WarmWorker();  // shutdown()
  WarmWorker(const WarmWorker&) = delete;
  WarmWorker& operator=(const WarmWorker&) = delete;

  // Starts the worker in the background, loading LibreOffice at low priority (the documents it converts
  // later run at normal priority), unless it runs, is starting or is off. Returns at once.
  void prestart();

  // Converts the documents in order, one at a time, starting the worker first when it does not run. Replies
  // one text per document: empty when the worker wrote its PDF, else the reason it gave. Fails when the
  // worker could not serve the whole list; it has then been ended, and is started again on the next call,
  // except after a failed start, which turns it off for good.
  Result<std::vector<std::string>> convert(const std::vector<WorkerJob>& jobs,
                                           std::chrono::milliseconds time_limit);

  // As convert(), for the documents of `jobs` that `list` hands to this worker; each one's reply goes to its
  // index in `reasons`. On a failure the document being converted goes back to the list.
  Status serve(const std::vector<WorkerJob>& jobs, JobList& list, std::vector<std::string>& reasons,
               std::chrono::steady_clock::time_point deadline);

  // As serve(), for a second worker beside the one that serves the list: when it does not run it is started
  // in the background at normal priority, and it joins once ready. Returns without converting when the list
  // is closed first, or when the worker cannot start (it is then off).
  Status help(const std::vector<WorkerJob>& jobs, JobList& list, std::vector<std::string>& reasons,
              std::chrono::steady_clock::time_point deadline);

  // Wakes a help() that waits for its worker's start, so that it sees its list closed.
  void wake();

  // Stops the worker, waits until it has ended and turns it off: every later call fails at once.
  void shutdown();

  // The running worker's process id, else 0.
  pid_t pid();
  // False once off: after shutdown() or a failed start.
  bool available();

  struct Process;  // a started worker: its id and both ends of its channel

 private:
  enum class State { stopped, starting, ready, busy, off };

  void supervise();
  // Called with `mutex_` held: the supervisor starts the worker in the background, at normal priority.
  void start_for_a_conversion();
  // serve(); without `may_start`, a worker that does not run converts nothing and is started in the
  // background instead.
  Status serve_with(const std::vector<WorkerJob>& jobs, JobList& list, std::vector<std::string>& reasons,
                    std::chrono::steady_clock::time_point deadline, bool may_start);
  Result<Process> launch(bool low_priority, std::chrono::steady_clock::time_point deadline);
  // `loading`: whether LibreOffice itself was being loaded when the start failed.
  Result<Process> launch_once(const std::string& profile, bool low_priority,
                              std::chrono::steady_clock::time_point deadline, bool& loading);
  Result<std::string> profile_folder();
  std::string temporary_folder() const;
  void stop(Process& process);

  WarmWorkerOptions options_;
  std::mutex job_mutex_;  // one job at a time
  std::mutex mutex_;      // guards everything below
  std::condition_variable changed_;
  State state_ = State::stopped;
  std::unique_ptr<Process> process_;  // while ready
  pid_t running_pid_ = 0;
  bool prestart_wanted_ = false;
  bool prestart_low_priority_ = true;  // false when a conversion waits for the start
  std::chrono::steady_clock::time_point last_job_;
  std::string folder_;
  std::string profile_;  // chosen at the first start
  int profile_lock_ = -1;
  bool own_profile_ = false;  // made for this run alone: removed at shutdown
  std::atomic<bool> stopping_{false};
  std::thread supervisor_;
};

// The program's worker, made with default_worker_program() the first time it is asked for; never destroyed
// (its shutdown() is what ends it).
WarmWorker& shared_worker();

// How many workers convert beside the first where the program may use `processors` processors: one for each
// further processor, at most three (each holds a loaded LibreOffice, a few hundred megabytes).
std::size_t helper_count(int processors);

// The processors the program may use (its CPU affinity); two when they cannot be told.
int usable_processors();

// Further helpers stop sooner than the first two workers when idle: only a long set calls them.
inline constexpr std::chrono::minutes kLongSetHelperIdle{2};

// The program's second worker, which converts beside the first when a conversion has more than one document
// (LibreOffice lays out one document on one processor); none when the program may use only one processor.
// Started at the first such conversion, never destroyed.
WarmWorker* shared_helper();

// The program's further helpers, which join the first two for a long set: helper_count() less one of them.
// Each is started at the first long set, never destroyed.
std::vector<WarmWorker*> shared_long_set_helpers();

// Ends all of the program's workers and waits for them; a helper that was never made is not made for it.
void shutdown_shared_workers();

}  // namespace quenlar::office
