/*
 * Runs a separate worker process that keeps LibreOffice loaded, and feeds it documents one line at
 * a time over a pair of pipes. A WarmWorker owns at most one such process. A supervisor thread per
 * instance starts it in the background on request and ends it after idle_limit without work, while
 * serve_with hands it documents taken from a JobList that several workers may share. Every state
 * change goes through mutex_ and changed_: starting marks a launch running without the lock, ready
 * means process_ holds an idle worker, and busy means a caller has taken it out. A failed launch
 * turns the instance off for good; a failed document ends the worker and leaves it stopped for the
 * next call.
 */
#include "office/warm_worker.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <numeric>

#include "common/file_uri.h"
#include "common/fs_seam.h"
#include "common/process.h"
#include "common/scratch_folder.h"
#include "office/office_profile.h"
#include "office/word_package.h"
#include "office/worker_protocol.h"

namespace quenlar::office {

using Clock = std::chrono::steady_clock;

// A started worker: `to` is the write end of its channel and `from` the read end; -1 marks a
// closed end or no process.
struct WarmWorker::Process {
  pid_t pid = -1;
  int to = -1;
  int from = -1;
  std::string pending;  // what was read after the last whole line
};

namespace {

// A worker never says more than a line of an error text; anything longer is not the worker talking.
constexpr std::size_t kMaxLine = 64 * 1024;

// Closes both ends of the channel, then ends the worker's whole process group, and resets the
// fields so the struct no longer names a live worker.
void end(WarmWorker::Process& p) {
  if (p.to >= 0) ::close(p.to);
  if (p.from >= 0) ::close(p.from);
  p.to = p.from = -1;
  process::end_process_group(p.pid);
  p.pid = -1;
}

// One line from the worker, without its "\n". Fails when the worker closes its side, when `deadline` passes,
// or as soon as `stopping` turns true.
Result<std::string> read_line(WarmWorker::Process& p, Clock::time_point deadline,
                              const std::atomic<bool>* stopping) {
  char buffer[4096];
  while (true) {
    // Lines already buffered are handed out before anything new is read, so one read holding two
    // replies yields both, one per call.
    if (const std::size_t end = p.pending.find('\n'); end != std::string::npos) {
      std::string line = p.pending.substr(0, end);
      p.pending.erase(0, end + 1);
      return line;
    }
    // Checked only after no newline was found, so more than kMaxLine bytes without one fail
    // instead of growing the buffer without bound.
    if (p.pending.size() > kMaxLine) return fail("the office worker sent an over-long line");
    if (stopping && stopping->load()) return fail("the office worker was stopped");
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return fail("the office worker did not answer within its time limit");
    pollfd fd{p.from, POLLIN, 0};
    // With a stop flag the wait is cut into slices of at most 100 ms so a set flag is seen soon:
    // with 250 ms left the polls last 100, 100 and 50 ms. Without one, only the deadline bounds
    // it.
    const int ready = ::poll(&fd, 1, int(std::min<long long>(left, stopping ? 100 : INT_MAX)));
    if (ready < 0 && errno != EINTR) return fail(fs::error_text(errno));
    // A timeout or an interrupted poll goes back to the top, where the stop flag and the deadline
    // are checked again.
    if (ready <= 0) continue;
    const ssize_t n = ::read(p.from, buffer, sizeof buffer);
    if (n > 0) {
      p.pending.append(buffer, std::size_t(n));
    } else if (n == 0) {
      return fail("the office worker ended");
    } else if (errno != EINTR && errno != EAGAIN) {
      return fail(fs::error_text(errno));
    }
  }
}

// Writes the whole line; a worker that is gone makes this fail instead of ending the program with SIGPIPE.
Status write_line(WarmWorker::Process& p, std::string_view line) {
  // SIGPIPE is blocked for this thread only, so a write to a closed pipe returns EPIPE instead of
  // delivering the signal.
  sigset_t pipe_signal, previous;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
  int error = 0;
  while (!line.empty()) {
    const ssize_t n = ::write(p.to, line.data(), line.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      break;
    }
    // A short write drops what was written and loops for the rest.
    line.remove_prefix(std::size_t(n));
  }
  // Restoring the previous mask with the signal still pending would deliver it; the zero timeout
  // keeps sigtimedwait from waiting when none is pending.
  if (error == EPIPE) {
    const timespec now{};
    sigtimedwait(&pipe_signal, nullptr,
                 &now);  // take back the signal the failed write raised for this thread
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (error == EPIPE) return fail("the office worker ended");
  if (error) return fail(fs::error_text(error));
  return ok_status();
}

// True when a worker that sat idle has ended meanwhile (killed, out of memory): it has exited, which is
// looked at without reaping it, or its side of the channel is closed.
bool has_ended(const WarmWorker::Process& p) {
  // With WNOHANG and no exited child, waitid still returns 0 but leaves si_pid zero, hence the
  // comparison with the worker's id; WNOWAIT leaves the child waitable.
  siginfo_t info{};
  if (::waitid(P_PID, id_t(p.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == p.pid)
    return true;
  pollfd fd{p.from, POLLIN, 0};
  // Only a hang-up or an error counts; a channel that is merely readable does not mean the worker
  // ended.
  return ::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR)) != 0;
}

// One document through a ready worker: empty when it wrote its PDF, else the reason it gave. Fails as soon as
// the worker does not answer as it should.
Result<std::string> run_job(WarmWorker::Process& p, const WorkerJob& job, std::size_t index,
                            Clock::time_point deadline, const WarmWorkerOptions& options) {
  // A file that is no Word package gets kNotLoaded without being sent, so the worker is not handed
  // it and stays usable for the rest of the list.
  if (!is_word_package(job.docx)) return std::string(kNotLoaded);
  const std::string request = protocol::convert_request(file_uri(job.docx), file_uri(job.pdf));
  if (auto sent = write_line(p, request); !sent) return Error{sent.error()};
  if (options.on_document_sent) options.on_document_sent(p.pid, index);
  // The reply must come before the job's deadline and this document's own limit, whichever is
  // earlier; no stop flag is passed, so only those bound the wait.
  auto line = read_line(p, std::min(deadline, Clock::now() + options.document_limit), nullptr);
  // An Error here, unlike a refusal text from the worker, means the worker did not answer as
  // expected; serve_with then ends it and gives the document back.
  if (!line) return Error{line.error()};
  const auto reply = protocol::parse_reply(*line, protocol::kOk);
  if (!reply) return fail("the office worker gave an unexpected answer");
  if (reply->success) return std::string();
  // A refusal without a text still yields a non-empty reason, because an empty string means the
  // PDF was written.
  return reply->text.empty() ? "Error: the document could not be converted" : reply->text;
}

// Removes what a run of the program that ended without stopping its worker left in `folder`: the temporary
// folder ("tmp-<pid>") and the profile of its own ("profile-<pid>") of every process that no longer exists.
void sweep_leftovers(const std::string& folder) {
  // A folder that cannot be opened yields no entries and nothing is removed.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    const std::size_t dash = name.find('-');
    if (dash == std::string::npos || (name.substr(0, dash) != "tmp" && name.substr(0, dash) != "profile"))
      continue;
    const std::string digits = name.substr(dash + 1);
    // At most nine digits keeps std::stol and the cast to pid_t from overflowing; "profile" and
    // "profile.lock" have no dash and are skipped, so the shared profile is never swept.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
      continue;
    const pid_t owner = pid_t(std::stol(digits));
    // Only ESRCH proves the owner is gone; EPERM means the process exists under another user, and
    // this run's own folders are skipped. For example "tmp-4821" is removed only when no process
    // 4821 exists.
    if (owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH) {
      std::error_code ignored;
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }
}

}  // namespace

std::string default_worker_program() { return process::beside_program("quenlar-office-worker"); }

std::optional<std::string> office_program_folder() {
  // soffice is tried first; a name found on PATH that realpath cannot resolve is passed over for
  // the next one.
  for (const char* name : {"soffice", "libreoffice"}) {
    const auto found = process::find_on_path(name);
    if (!found) continue;
    // realpath follows symbolic links, so the folder is the one that holds the real executable
    // rather than the one PATH points into.
    char* real = ::realpath(found->c_str(), nullptr);
    if (!real) continue;
    std::string folder = fs::parent_of(real);
    std::free(real);
    return folder;
  }
  return std::nullopt;
}

JobList::JobList(std::vector<std::size_t> order) : left_(order.begin(), order.end()) {}

std::optional<std::size_t> JobList::take() {
  std::unique_lock lock(mutex_);
  // Waits only while nothing is left but some documents are out, since one of those may come back
  // through give_back. Example: two workers and one document; B waits while A converts it, and if
  // A gives it back, B wakes and takes it.
  changed_.wait(lock, [this] { return closed_ || !left_.empty() || out_ == 0; });
  // Once left_ is empty and out_ is zero every document is done; each take must be matched by one
  // finished or give_back, or other takers wait for ever.
  if (closed_ || left_.empty()) return std::nullopt;
  const std::size_t index = left_.front();
  left_.pop_front();
  ++out_;
  return index;
}

void JobList::finished() {
  std::lock_guard lock(mutex_);
  --out_;
  changed_.notify_all();
}

void JobList::give_back(std::size_t index) {
  std::lock_guard lock(mutex_);
  --out_;
  // Pushed to the front, so the document that failed is the next one handed out and the given
  // order holds.
  left_.push_front(index);
  changed_.notify_all();
}

void JobList::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  // Every take waiting inside wakes and returns none.
  changed_.notify_all();
}

bool JobList::closed() {
  std::lock_guard lock(mutex_);
  return closed_;
}

WarmWorker::WarmWorker(WarmWorkerOptions options) : options_(std::move(options)) {
  // The supervisor runs for the object's whole life; shutdown() joins it.
  supervisor_ = std::thread([this] { supervise(); });
}

WarmWorker::~WarmWorker() { shutdown(); }

void WarmWorker::prestart() {
  std::lock_guard lock(mutex_);
  // Only a stopped worker is started; when it is running, starting or off the call does nothing.
  if (state_ != State::stopped) return;
  prestart_wanted_ = true;
  prestart_low_priority_ = true;
  changed_.notify_all();
}

pid_t WarmWorker::pid() {
  std::lock_guard lock(mutex_);
  return running_pid_;
}

bool WarmWorker::available() {
  std::lock_guard lock(mutex_);
  return state_ != State::off;
}

void WarmWorker::supervise() {
  std::unique_lock lock(mutex_);
  // The loop ends when a failed start turns the instance off or shutdown sets stopping_.
  while (state_ != State::off && !stopping_) {
    if (prestart_wanted_ && state_ == State::stopped) {
      prestart_wanted_ = false;
      state_ = State::starting;
      // The launch runs without the lock so pid() and the others can answer meanwhile; the
      // starting state makes serve_with and shutdown wait for its end.
      lock.unlock();
      auto started = launch(prestart_low_priority_, Clock::now() + options_.start_limit);
      lock.lock();
      if (started && !stopping_) {
        process_ = std::make_unique<Process>(std::move(*started));
        state_ = State::ready;
        last_job_ = Clock::now();
      } else {
        // A process that started after shutdown began is ended at once and left stopped for
        // shutdown to turn off; a real failure turns the instance off.
        if (started) end(*started);
        state_ = stopping_ ? State::stopped : State::off;
        running_pid_ = 0;
      }
      changed_.notify_all();
      continue;
    }
    // A request that arrives while the worker runs, is busy or is off is dropped here.
    prestart_wanted_ = false;
    if (state_ != State::ready) {
      changed_.wait(lock);
      continue;
    }
    // Recomputed after every wake, because a job that finishes meanwhile moves last_job_: with a
    // ten-minute limit, a start at minute 0 and a job ending at minute 7, the worker stops at
    // minute 17, not 10.
    const auto due = last_job_ + options_.idle_limit;
    if (Clock::now() < due) {
      changed_.wait_until(lock, due);
      continue;
    }
    // Ended under the lock, so that no one sees the worker gone before it is.
    end(*process_);
    process_.reset();
    state_ = State::stopped;
    running_pid_ = 0;
    changed_.notify_all();
  }
}

Result<std::string> WarmWorker::profile_folder() {
  // The choice is made once and cached; later calls return it unchanged.
  if (!profile_.empty()) return profile_;
  if (options_.folder.empty()) {
    auto folder = scratch::sub_folder(kWorkerFolder);
    if (!folder) return folder;
    folder_ = *folder;
    if (!options_.sub_folder.empty()) {
      folder_ = fs::join(folder_, options_.sub_folder);
      if (const int err = fs::create_directories(fs::real_file_system(), folder_, 0700))
        return fail("the office worker's folder could not be made: " + fs::error_text(err));
    }
  } else {
    folder_ = options_.folder;
  }
  // Leftovers of runs that ended are swept once per instance, since the folder choice is cached
  // after this.
  sweep_leftovers(folder_);
  // One profile serves every run of the program, so that only the first start pays for making it; a second
  // copy of the program running at the same time makes one of its own.
  const int lock = ::open(fs::join(folder_, "profile.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // The descriptor stays open in profile_lock_ for the instance's life, which keeps the flock
  // held; O_CLOEXEC closes it in any program exec'd from here, so the worker cannot inherit the
  // lock and keep it held after shutdown.
  if (lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0) {
    profile_lock_ = lock;
    profile_ = fs::join(folder_, "profile");
  } else {
    if (lock >= 0) ::close(lock);
    // A per-process profile is removed at shutdown through own_profile_, or by a later run's sweep
    // if this one ends without shutdown.
    profile_ = fs::join(folder_, "profile-" + std::to_string(::getpid()));
    own_profile_ = true;
  }
  return profile_;
}

std::string WarmWorker::temporary_folder() const {
  // The process id in the name keeps copies of the program that share a folder from emptying each
  // other's temporary folder, and lets sweep_leftovers tell whose it is.
  return fs::join(folder_, "tmp-" + std::to_string(::getpid()));
}

Result<WarmWorker::Process> WarmWorker::launch(bool low_priority, Clock::time_point deadline) {
  auto profile = profile_folder();
  if (!profile) return Error{profile.error()};
  std::error_code ec;
  // Whether the profile existed before this start decides whether a failure may be blamed on it.
  const bool had_profile = std::filesystem::exists(*profile, ec);
  bool loaded = false;
  auto started = launch_once(*profile, low_priority, deadline, loaded);
  // A profile left damaged by an earlier run is made afresh, once, when LibreOffice itself would not start.
  if (!started && loaded && had_profile && !stopping_ && Clock::now() < deadline) {
    std::filesystem::remove_all(*profile, ec);
    started = launch_once(*profile, low_priority, deadline, loaded);
  }
  // A failed start leaves no temporary folder behind.
  if (!started) std::filesystem::remove_all(temporary_folder(), ec);
  return started;
}

Result<WarmWorker::Process> WarmWorker::launch_once(const std::string& profile, bool low_priority,
                                                    Clock::time_point deadline, bool& loading) {
  loading = false;
  const auto office = office_program_folder();
  if (!office) return fail("LibreOffice is not installed");
  // The office program keeps temporary files of its own, which a worker that is ended cannot clear: they go
  // in a folder of this run's worker, with the warm-up document, emptied before each start and removed at
  // shutdown.
  const std::string tmp = temporary_folder();
  std::error_code ec;
  std::filesystem::remove_all(tmp, ec);
  // mkdir fails if the folder still exists, for instance when remove_all could not empty it.
  if (::mkdir(tmp.c_str(), 0700) != 0) {
    return fail("the office worker's temporary folder could not be made: " + fs::error_text(errno));
  }
  const std::string warm_docx = fs::join(tmp, "warm-up.docx");
  if (auto written = write_warm_up_document(warm_docx); !written) return Error{written.error()};
  std::vector<std::string> argv = {options_.program,
                                   "--program-dir",
                                   *office,
                                   "--profile",
                                   file_uri(profile),
                                   "--warm-up",
                                   file_uri(warm_docx),
                                   file_uri(fs::join(tmp, "warm-up.pdf"))};
  if (low_priority) argv.push_back("--low-priority");
  auto environment = office_environment();
  environment.emplace_back("TMPDIR", tmp);
  auto child = process::start_piped(argv, environment);
  if (!child) return fail("the office worker could not be started: " + child.error());
  // From here on the worker process was running, so a failure may be due to the profile.
  loading = true;
  Process p{child->pid, child->to_child, child->from_child, {}};
  {
    // Published during the warm-up so pid() reports the process before it is ready.
    std::lock_guard lock(mutex_);
    running_pid_ = p.pid;
  }
  // The stop flag lets shutdown interrupt a start within about 100 ms instead of waiting up to the
  // start deadline.
  auto line = read_line(p, deadline, &stopping_);
  std::optional<protocol::Reply> reply;
  if (line) reply = protocol::parse_reply(*line, protocol::kReady);
  if (reply && reply->success) return p;
  end(p);
  {
    std::lock_guard lock(mutex_);
    running_pid_ = 0;
  }
  if (!line) return Error{line.error()};
  // A reply starting with kNoLibrary clears `loading`, so launch neither deletes the profile nor
  // retries for that failure.
  if (reply && reply->text.rfind(protocol::kNoLibrary, 0) == 0) loading = false;
  return fail(reply ? "the office worker could not start: " + reply->text
                    : "the office worker gave an unexpected answer");
}

Result<std::vector<std::string>> WarmWorker::convert(const std::vector<WorkerJob>& jobs,
                                                     std::chrono::milliseconds time_limit) {
  // Indices 0..n-1 in order, served by this worker alone; a failure returns the error and drops
  // the reasons gathered so far.
  std::vector<std::size_t> order(jobs.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  JobList list(std::move(order));
  std::vector<std::string> reasons(jobs.size());
  if (auto served = serve(jobs, list, reasons, Clock::now() + time_limit); !served)
    return Error{served.error()};
  return reasons;
}

Status WarmWorker::serve(const std::vector<WorkerJob>& jobs, JobList& list, std::vector<std::string>& reasons,
                         Clock::time_point deadline) {
  return serve_with(jobs, list, reasons, deadline, true);
}

Status WarmWorker::serve_with(const std::vector<WorkerJob>& jobs, JobList& list,
                              std::vector<std::string>& reasons, Clock::time_point deadline, bool may_start) {
  // Held for the whole list, so a second serve on this worker, or shutdown, waits until this one
  // ends.
  std::lock_guard job(job_mutex_);
  std::unique_lock lock(mutex_);
  // A start already in progress, by the supervisor or another caller, is awaited rather than
  // doubled.
  changed_.wait(lock, [this] { return state_ != State::starting; });
  if (state_ == State::off) return fail("the office worker is off");
  std::unique_ptr<Process> p;
  if (state_ == State::ready) {
    // Taken out of process_ while converting, so the supervisor's idle stop, which acts only when
    // ready, cannot reach it.
    p = std::move(process_);
    // A worker that died while idle is ended and treated as not running, rather than failing on
    // the first document.
    if (has_ended(*p)) {
      end(*p);
      p.reset();
      running_pid_ = 0;
      state_ = State::stopped;
    }
  }
  if (!p && !may_start) {
    // A helper whose worker went meanwhile leaves the list to the others and starts again in the background.
    if (state_ == State::stopped) start_for_a_conversion();
    return ok_status();
  }
  if (!p) {
    state_ = State::starting;
    lock.unlock();
    // Runs at normal priority, bounded by both the job deadline and start_limit; its failure turns
    // the instance off for good.
    auto started = launch(false, std::min(deadline, Clock::now() + options_.start_limit));
    lock.lock();
    if (!started) {
      state_ = State::off;
      changed_.notify_all();
      return Error{started.error()};
    }
    p = std::make_unique<Process>(std::move(*started));
  }
  state_ = State::busy;
  lock.unlock();

  Status served = ok_status();
  // take() returns none once the list is done or closed, and may block while other workers hold
  // the last documents.
  while (const auto k = list.take()) {
    auto reason = run_job(*p, jobs[*k], *k, deadline, options_);
    if (!reason) {
      // The failed document goes back to the list so another worker can take it; this worker takes
      // no more.
      list.give_back(*k);
      served = Error{reason.error()};
      break;
    }
    reasons[*k] = std::move(*reason);
    list.finished();
  }

  lock.lock();
  if (served) {
    process_ = std::move(p);
    state_ = State::ready;
  } else {
    // A failed worker is ended, not kept, so the next call starts a fresh one.
    end(*p);
    state_ = State::stopped;
    running_pid_ = 0;
  }
  // The idle timer restarts from the end of the list; the notify wakes the supervisor to recompute
  // its due time, and anyone waiting on the state.
  last_job_ = Clock::now();
  changed_.notify_all();
  return served;
}

Status WarmWorker::help(const std::vector<WorkerJob>& jobs, JobList& list, std::vector<std::string>& reasons,
                        Clock::time_point deadline) {
  {
    std::unique_lock lock(mutex_);
    // Every state change and wake() end a wait so these conditions are checked again.
    while (!stopping_ && !list.closed() && state_ != State::ready && state_ != State::off) {
      // The start is requested once: prestart_wanted_ stays set until the supervisor picks it up.
      if (state_ == State::stopped && !prestart_wanted_) start_for_a_conversion();
      changed_.wait(lock);
    }
    // A helper that could not start, or whose list closed first, returns success with nothing
    // converted, leaving the documents in the list.
    if (stopping_ || list.closed() || state_ != State::ready) return ok_status();
  }
  return serve_with(jobs, list, reasons, deadline, false);
}

void WarmWorker::start_for_a_conversion() {
  prestart_wanted_ = true;
  prestart_low_priority_ = false;
  changed_.notify_all();
}

void WarmWorker::wake() {
  std::lock_guard lock(mutex_);
  changed_.notify_all();
}

void WarmWorker::shutdown() {
  std::lock_guard job(job_mutex_);
  std::unique_ptr<Process> p;
  {
    std::unique_lock lock(mutex_);
    // Set first so a launch in progress abandons its wait for ready within about 100 ms, and the
    // supervisor leaves its loop.
    stopping_ = true;
    changed_.notify_all();
    // A start still running is awaited, so its process is either in process_ by now or already
    // ended by the supervisor.
    changed_.wait(lock, [this] { return state_ != State::starting; });
    p = std::move(process_);
    state_ = State::off;
    running_pid_ = 0;
    changed_.notify_all();
  }
  if (p) end(*p);
  if (supervisor_.joinable()) supervisor_.join();
  std::error_code ec;
  // Only a per-process profile is deleted; the shared one stays for the next run.
  if (own_profile_) std::filesystem::remove_all(profile_, ec);
  own_profile_ = false;
  if (!folder_.empty()) std::filesystem::remove_all(temporary_folder(), ec);
  // Closing the descriptor releases the flock, so a later instance can take the shared profile.
  if (profile_lock_ >= 0) ::close(profile_lock_);
  profile_lock_ = -1;
}

WarmWorker& shared_worker() {
  // Allocated with new and never deleted, so no destructor runs during static destruction;
  // shutdown_shared_workers is what ends it.
  static WarmWorker* worker = [] {
    WarmWorkerOptions options;
    options.program = default_worker_program();
    return new WarmWorker(std::move(options));
  }();
  return *worker;
}

// One processor gives 0, two give 1, eight give 3.
std::size_t helper_count(int processors) { return std::size_t(std::clamp(processors - 1, 0, 3)); }

int usable_processors() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  return ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 2;
}

namespace {

// Set once the helpers exist, so shutdown_shared_workers can skip them without creating them.
std::atomic<bool> helpers_made{false};

// Made once, when first asked for: as many as the processors the program may use call for.
const std::vector<WarmWorker*>& shared_helpers() {
  static const std::vector<WarmWorker*> helpers = [] {
    std::vector<WarmWorker*> made;
    for (std::size_t k = 0; k < helper_count(usable_processors()); ++k) {
      WarmWorkerOptions options;
      options.program = default_worker_program();
      // Each helper gets its own sub folder ("helper", "helper2", "helper3"), and so its own
      // profile lock, profile and temporary folder, apart from the main worker's.
      options.sub_folder = k == 0 ? "helper" : "helper" + std::to_string(k + 1);
      if (k > 0) options.idle_limit = kLongSetHelperIdle;
      made.push_back(new WarmWorker(std::move(options)));
    }
    helpers_made = true;
    return made;
  }();
  return helpers;
}

}  // namespace

WarmWorker* shared_helper() {
  const auto& helpers = shared_helpers();
  // Null when helper_count gave zero.
  return helpers.empty() ? nullptr : helpers.front();
}

std::vector<WarmWorker*> shared_long_set_helpers() {
  const auto& helpers = shared_helpers();
  // Every helper after the first; empty with fewer than two.
  return helpers.size() < 2 ? std::vector<WarmWorker*>{}
                            : std::vector<WarmWorker*>(helpers.begin() + 1, helpers.end());
}

void shutdown_shared_workers() {
  shared_worker().shutdown();
  // Helpers that were never asked for are not created just to be shut down.
  if (!helpers_made) return;
  for (WarmWorker* helper : shared_helpers()) helper->shutdown();
}

}  // namespace quenlar::office
