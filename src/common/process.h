#pragma once
// Starting other programs: an argument vector handed to the program as it is (no shell, nothing is quoted or
// split), standard input empty, no console of its own.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.h"

namespace quenlar::process {

struct Options {
  // Ends the program (its whole process group) when it runs longer; none means wait as long as it takes.
  std::optional<std::chrono::milliseconds> time_limit;
  // Variables set or replaced in the program's environment; the rest is inherited.
  std::vector<std::pair<std::string, std::string>> env;
};

struct Outcome {
  int exit_code = -1;      // the exit status; -1 when the program was ended by a signal
  int signal = 0;          // the signal that ended it, else 0
  bool timed_out = false;  // ended by us after the time limit
  std::string out;         // standard output, as bytes
  std::string err;         // standard error, as bytes
};

// Runs argv[0] (looked up on PATH unless it holds a "/") with the remaining elements as its arguments,
// collects both outputs and waits for it to end. The program runs in a process group of its own, so that a
// time limit also ends what it started. Fails, with the system's error text, only when it cannot be started.
Result<Outcome> run(const std::vector<std::string>& argv, const Options& options = {});

// Starts the program without waiting for it: outputs go nowhere, it gets a session of its own, and it is
// reaped in the background when it ends. Fails, with the system's error text, only when it cannot be started.
Status start_detached(const std::vector<std::string>& argv);

// A program that stays running and talks over its standard input and output: it runs in a process group of
// its own (the group's id is its pid), its standard error is discarded, and the caller owns both pipe ends
// (closed on exec, so no other program started later holds them) and reaps it, for instance with
// end_process_group.
struct PipedChild {
  pid_t pid = -1;
  int to_child = -1;    // writes reach its standard input
  int from_child = -1;  // reads come from its standard output
};
// `env`: variables set or replaced in its environment, as in Options.
Result<PipedChild> start_piped(const std::vector<std::string>& argv,
                               const std::vector<std::pair<std::string, std::string>>& env = {});

// Ends every process of the group led by `pid` at once (SIGKILL) and reaps the leader.
void end_process_group(pid_t pid);

// The folder of the running program's executable file (empty if it cannot be told).
std::string own_folder();

// The path of `name` in the running program's folder; empty when that folder cannot be told, never the bare
// name, which a search of PATH or a join onto the root folder would then find somewhere else.
std::string beside_program(std::string_view name);

// The path of the executable file `name` in a folder of PATH, searched in order.
std::optional<std::string> find_on_path(std::string_view name);

}  // namespace quenlar::process
