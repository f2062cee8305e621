#pragma once
// Runs part of a test as a user whose file modes bind, as they do for a clerk: a folder of mode 0555 cannot
// be written, a file of mode 000 cannot be read. Root passes by such modes, so as root the part runs in a
// child process that first hands the test's folder to the user "nobody" and then becomes that user; as any
// other user it runs here.
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace quenlar::tests {

// Where a test folder that as_plain_user hands over is made: as root, the system's shared scratch folder,
// which any user can enter (the build folder, and with it the tests' own scratch folder, may lie in a home
// that others cannot enter); otherwise the usual scratch folder.
inline std::filesystem::path plain_user_base() {
  return ::geteuid() == 0 ? std::filesystem::path("/tmp") : std::filesystem::temp_directory_path();
}

// Gives what `body` gives; a text beginning "plain user:" when the child could not run it. `body` reports
// what it found as text: in a child, gtest's checks would not reach the test.
inline std::string as_plain_user(const std::string& tree, const std::function<std::string()>& body) {
  if (::geteuid() != 0) return body();
  constexpr uid_t kNobody = 65534;
  int fds[2];
  if (::pipe(fds) != 0) return "plain user: no pipe";
  const pid_t child = ::fork();
  if (child < 0) return "plain user: no child process";
  if (child == 0) {
    ::close(fds[0]);
    std::string out;
    std::error_code ec;
    bool handed = ::lchown(tree.c_str(), kNobody, kNobody) == 0;
    for (auto it = std::filesystem::recursive_directory_iterator(tree, ec);
         handed && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      handed = ::lchown(it->path().c_str(), kNobody, kNobody) == 0;
    }
    if (!handed || ::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0) {
      out = "plain user: could not become nobody";
    } else {
      out = body();
    }
    for (std::size_t at = 0; at < out.size();) {
      const ssize_t n = ::write(fds[1], out.data() + at, out.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "plain user: the child process failed";
  return out;
}

}  // namespace quenlar::tests
