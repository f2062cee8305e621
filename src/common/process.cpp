/*
 * Starts child programs with posix_spawnp in three ways. run collects both outputs through pipes
 * with poll and then waits; start_detached leaves the child in a new session and reaps it on a
 * background thread; start_piped hands the caller the pipe ends. run and start_piped share
 * spawn_in_own_group, which resets signals, starts a new process group and maps descriptors onto
 * 0, 1 and 2. Fd objects own the descriptors, so every early return closes what was opened.
 */
#include "common/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>

#include "common/fs_seam.h"

extern char** environ;

namespace quenlar::process {

namespace {

// A file descriptor closed when it goes out of scope.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read, write;
  int open() {
    int fds[2];
    // Both ends close on exec; a child receives only the copies that the spawn file actions map
    // onto 0, 1 or 2.
    if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
    read.reset(fds[0]);
    write.reset(fds[1]);
    return 0;
  }
};

// The parent's environment with `overrides` set or replaced.
std::vector<std::string> child_environment(
    const std::vector<std::pair<std::string, std::string>>& overrides) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    const std::string_view entry(*e);
    bool replaced = false;
    for (const auto& [name, value] : overrides) {
      // An entry matches only when the name is followed directly by '='. Overriding "PATH"
      // therefore drops "PATH=/bin" but keeps "PATHEXT=x".
      if (entry.size() > name.size() && entry.substr(0, name.size()) == name && entry[name.size()] == '=') {
        replaced = true;
        break;
      }
    }
    if (!replaced) env.emplace_back(entry);
  }
  for (const auto& [name, value] : overrides) env.push_back(name + "=" + value);
  return env;
}

// The pointers point into `strings`, which must outlive the result unchanged; the trailing null
// ends the array as the spawn call expects.
std::vector<char*> c_strings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Spawn attributes and file actions, released on every path.
struct SpawnSetup {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  SpawnSetup() {
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // Default signal handling and an empty signal mask for the child, whatever the parent has set up.
  void reset_signals(short extra_flags) {
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | extra_flags);
  }
};

int wait_for(pid_t pid, int& status) {
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// Starts argv[0] (looked up on PATH) in a process group of its own, with default signal handling, `env` as
// its environment and the given descriptors as its standard input, output and error (-1: /dev/null).
Result<pid_t> spawn_in_own_group(const std::vector<std::string>& argv, int in, int out, int err,
                                 std::vector<std::string> env) {
  SpawnSetup setup;
  setup.reset_signals(POSIX_SPAWN_SETPGROUP);
  // Group 0 makes the child the leader of a new group whose id is its own pid. The time limit and
  // end_process_group rely on this to signal the whole group.
  posix_spawnattr_setpgroup(&setup.attr, 0);
  const int fds[3] = {in, out, err};
  for (int target = 0; target < 3; ++target) {
    if (fds[target] >= 0) {
      posix_spawn_file_actions_adddup2(&setup.actions, fds[target], target);
    } else {
      posix_spawn_file_actions_addopen(&setup.actions, target, "/dev/null", target == 0 ? O_RDONLY : O_WRONLY,
                                       0);
    }
  }
  // Copied because posix_spawnp takes non-const char pointers.
  std::vector<std::string> args = argv;
  std::vector<char*> c_args = c_strings(args);
  std::vector<char*> c_env = c_strings(env);
  pid_t pid = 0;
  if (const int e =
          ::posix_spawnp(&pid, c_args[0], &setup.actions, &setup.attr, c_args.data(), c_env.data())) {
    return fail(fs::error_text(e));
  }
  return pid;
}

}  // namespace

Result<Outcome> run(const std::vector<std::string>& argv, const Options& options) {
  if (argv.empty()) return fail(fs::error_text(EINVAL));
  Pipe out, err;
  if (const int e = out.open()) return fail(fs::error_text(e));
  if (const int e = err.open()) return fail(fs::error_text(e));

  auto pid = spawn_in_own_group(argv, -1, out.write.get(), err.write.get(), child_environment(options.env));
  if (!pid) return Error{pid.error()};
  // The parent's write ends are closed at once, so each read end reports end of file once the
  // child and its descendants have closed theirs. Otherwise the loop below would never see an end.
  out.write.reset();
  err.write.reset();

  Outcome outcome;
  const pid_t child = *pid;
  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> deadline;
  if (options.time_limit) deadline = Clock::now() + *options.time_limit;

  pollfd fds[2] = {{out.read.get(), POLLIN, 0}, {err.read.get(), POLLIN, 0}};
  std::string* sinks[2] = {&outcome.out, &outcome.err};
  int open_count = 2;
  char buffer[65536];
  while (open_count > 0) {
    int timeout_ms = -1;
    if (deadline) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      // The milliseconds left to the deadline, capped at 2^30 to fit poll's int and 0 once passed,
      // so poll returns at once.
      timeout_ms = left > 0 ? int(std::min<long long>(left, 1 << 30)) : 0;
    }
    const int ready = ::poll(fds, 2, timeout_ms);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (ready == 0) {
      if (outcome.timed_out) break;  // even the killed group left a pipe open: stop listening
      ::kill(-child, SIGKILL);
      outcome.timed_out = true;
      deadline = Clock::now() + std::chrono::seconds(2);
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, std::size_t(n));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        fds[i].fd = -1;
        --open_count;
      }
    }
  }

  int status = 0;
  // The child is reaped even after a timeout, and the read ends are closed by their Fd destructors
  // when run returns.
  if (const int e = wait_for(child, status)) return fail(fs::error_text(e));
  if (WIFEXITED(status)) {
    outcome.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    outcome.signal = WTERMSIG(status);
  }
  return outcome;
}

Status start_detached(const std::vector<std::string>& argv) {
  if (argv.empty()) return fail(fs::error_text(EINVAL));
  SpawnSetup setup;
  // The new session separates the child from the parent's terminal and process group; unlike run,
  // it inherits the environment unchanged.
  setup.reset_signals(POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = argv;
  std::vector<char*> c_args = c_strings(args);
  pid_t pid = 0;
  if (const int e = ::posix_spawnp(&pid, c_args[0], &setup.actions, &setup.attr, c_args.data(), environ)) {
    return fail(fs::error_text(e));
  }
  // The detached thread waits only to reap the child and drops its status.
  std::thread([pid] {
    int status = 0;
    wait_for(pid, status);
  }).detach();
  return ok_status();
}

Result<PipedChild> start_piped(const std::vector<std::string>& argv,
                               const std::vector<std::pair<std::string, std::string>>& env) {
  if (argv.empty()) return fail(fs::error_text(EINVAL));
  Pipe in, out;
  if (const int e = in.open()) return fail(fs::error_text(e));
  if (const int e = out.open()) return fail(fs::error_text(e));

  auto pid = spawn_in_own_group(argv, in.read.get(), out.write.get(), -1, child_environment(env));
  if (!pid) return Error{pid.error()};
  PipedChild child;
  child.pid = *pid;
  // release hands these two ends to the caller. The child's ends, in.read and out.write, are still
  // closed by their Fd destructors on return.
  child.to_child = in.write.release();
  child.from_child = out.read.release();
  return child;
}

void end_process_group(pid_t pid) {
  // A pid of 0 or less is refused: kill with -0 would signal the caller's own group.
  if (pid <= 0) return;
  ::kill(-pid, SIGKILL);  // the leader, reaped only below, keeps the group's id from being reused meanwhile
  int status = 0;
  wait_for(pid, status);
}

std::string own_folder() {
  std::error_code ec;
  // On Linux, /proc/self/exe links to the running executable; any error gives an empty folder.
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.parent_path().string();
}

std::string beside_program(std::string_view name) {
  const std::string folder = own_folder();
  return folder.empty() ? std::string() : (std::filesystem::path(folder) / name).string();
}

std::optional<std::string> find_on_path(std::string_view name) {
  // A name with a '/' is a path, not something to search for.
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  const char* path = std::getenv("PATH");
  if (!path) return std::nullopt;
  std::string_view rest(path);
  while (true) {
    const std::size_t colon = rest.find(':');
    std::string_view dir = rest.substr(0, colon);
    // An empty element of PATH, as in "/bin::/usr/bin", stands for the current folder, so the bare
    // name is tried as a relative path.
    std::string candidate = dir.empty() ? std::string(name) : fs::join(std::string(dir), name);
    struct stat st {};
    // Only a regular file that the process may execute counts; a folder of that name is passed
    // over.
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

}  // namespace quenlar::process
