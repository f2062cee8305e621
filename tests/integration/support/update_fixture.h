#pragma once
// Test set-up for the update commands: a minisign key pair made with Debian's minisign in a temporary folder
// (the secret key never leaves it), and the loopback https server of update_server.py with a certificate
// authority made by make_test_ca.sh.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "../../unit/common/temp_dir.h"
#include "common/base64.h"
#include "common/process.h"

#ifndef QUENLAR_TEST_SOURCE_DIR
#error "QUENLAR_TEST_SOURCE_DIR must name the source folder"
#endif

namespace quenlar::tests {

inline std::string support_path(const std::string& name) {
  return std::string(QUENLAR_TEST_SOURCE_DIR) + "/tests/integration/support/" + name;
}

inline void must_run(const std::vector<std::string>& argv) {
  auto outcome = process::run(argv);
  if (!outcome || outcome->exit_code != 0)
    throw std::runtime_error("failed: " + argv[0] + " " + (outcome ? outcome->err : outcome.error()));
}

// A minisign key pair without a password.
class SigningKey {
 public:
  SigningKey() { must_run({"minisign", "-G", "-W", "-p", dir_ / "key.pub", "-s", dir_ / "key.sec"}); }

  // Base64 of the public key file, the form the program compiles in.
  std::string public_key() const { return base64::encode(read_all(dir_ / "key.pub")); }

  // Base64 of the signature file of `bytes`, prehashed or in the legacy form.
  std::string sign(const std::string& bytes, const std::string& trusted_comment = "timestamp:1 file:setup",
                   bool legacy = false) const {
    const std::string file = dir_ / "payload";
    write_all(file, bytes);
    return sign_file(file, trusted_comment, legacy);
  }

  // The same for a file on disk.
  std::string sign_file(const std::string& file,
                        const std::string& trusted_comment = "timestamp:1 file:setup",
                        bool legacy = false) const {
    const std::string signature = dir_ / "payload.minisig";
    std::vector<std::string> argv = {"minisign", "-S",      "-s", dir_ / "key.sec", "-m", file,
                                     "-x",       signature, "-t", trusted_comment};
    if (legacy) argv.push_back("-l");
    must_run(argv);
    return base64::encode(read_all(signature));
  }

 private:
  TempDir dir_;
};

// The https server on 127.0.0.1, serving files put into root().
class UpdateServer {
 public:
  UpdateServer() {
    must_run({support_path("make_test_ca.sh"), certs_.path()});
    const std::string script = support_path("update_server.py"), cert = certs_ / "server.pem",
                      key = certs_ / "server.key";
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      ::execl("/usr/bin/python3", "python3", script.c_str(), root_.path().c_str(), cert.c_str(), key.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    FILE* in = ::fdopen(out[0], "r");
    if (in == nullptr || std::fscanf(in, "PORT %d", &port_) != 1) {
      if (in) std::fclose(in);
      stop();
      throw std::runtime_error("the update test server did not start");
    }
    std::fclose(in);
  }
  ~UpdateServer() { stop(); }
  UpdateServer(const UpdateServer&) = delete;
  UpdateServer& operator=(const UpdateServer&) = delete;

  std::string ca_file() const { return certs_ / "ca.pem"; }
  std::string base() const { return "https://127.0.0.1:" + std::to_string(port_); }
  std::string url(const std::string& path) const { return base() + "/" + path; }
  int port() const { return port_; }
  // The folder the server serves files from.
  const std::string& root() const { return root_.path(); }
  // Puts a file where the server finds it.
  void put(const std::string& name, const std::string& bytes) const { write_all(root_ / name, bytes); }

 private:
  void stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

  TempDir certs_;
  TempDir root_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace quenlar::tests
