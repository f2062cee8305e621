// Download and verification of a large installer from the loopback https server: the host's throughput and
// peak memory, beside curl fetching the same file.   bench_update_download [MEGABYTES] [RUNS]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>

#include "../tests/integration/support/update_fixture.h"
#include "updater_ops/updater.h"

using namespace quenlar;
using Clock = std::chrono::steady_clock;

namespace {

// ru_maxrss is the peak resident size so far, in KiB on Linux; it never falls, so the reading
// before the download is the baseline and the final reading covers every run.
long peak_rss_kib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t megabytes = argc > 1 ? std::stoul(argv[1]) : 200;
  const int runs = argc > 2 ? std::stoi(argv[2]) : 3;
  // With the default of 200 this is 209715200 bytes, always a whole number of MiB.
  const std::size_t size = megabytes * 1024 * 1024;
  const long baseline_kib = peak_rss_kib();

  tests::UpdateServer server;
  tests::SigningKey key;
  tests::TempDir tmp;
  ::setenv("TMPDIR", tmp.path().c_str(), 1);
  const std::string installer = server.root() + "/setup.run";
  {
    // Written piece by piece, so this process never holds the installer.
    std::ofstream out(installer, std::ios::binary);
    // A fixed seed gives the same installer bytes each time the benchmark runs.
    std::mt19937_64 random(42);
    std::string block(1 << 20, '\0');
    // Each pass writes min(block, size - done) bytes, so exactly `size` bytes reach the file.
    for (std::size_t done = 0; done < size; done += block.size()) {
      // One 64-bit draw fills eight bytes; 1 << 20 is a multiple of eight, so the block fills with
      // no partial copy.
      for (std::size_t i = 0; i < block.size(); i += 8) {
        const std::uint64_t v = random();
        std::memcpy(block.data() + i, &v, 8);
      }
      out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), size - done)));
    }
  }
  // The signature is made over the installer as written, under the label string given here.
  const nlohmann::json manifest = {
      {"version", "1.4.0"},
      {"platforms",
       {{"linux-x86_64",
         {{"url", server.url("files/setup.run")},
          {"signature", key.sign_file(installer, "Quenlar Studio 1.4.0 linux-x86_64 setup.run")}}}}}};
  server.put("latest.json", manifest.dump());

  updater_ops::UpdateHost host;
  host.settings.endpoint = server.url("files/latest.json");
  host.settings.pubkey = key.public_key();
  host.settings.ca_file = server.ca_file();
  std::size_t started = 0;
  // Instead of running the installer, the hook counts the start and deletes the downloaded file,
  // so each run downloads anew.
  host.run_installer = [&](const std::string& path, const std::vector<std::string>&) {
    ++started;
    ::unlink(path.c_str());
    return ok_status();
  };

  std::printf("update download benchmark: %zu MiB installer from 127.0.0.1 over https, %d runs each\n",
              megabytes, runs);
  std::vector<double> host_times, curl_times;
  long curl_peak_kib = 0;
  for (int run = 0; run < runs; ++run) {
    std::size_t events = 0;
    const auto start = Clock::now();
    // Each progress event is serialized to JSON and counted, so that work is part of the host's
    // timing.
    const Status status = updater_ops::download_and_install_update(
        host, std::nullopt,
        [&](const updater_ops::UpdateProgress& p) { events += !updater_ops::to_json(p).dump().empty(); }, {});
    host_times.push_back(seconds_since(start));
    if (!status) {
      std::printf("host download failed: %s\n", status.error().c_str());
      return 1;
    }
    std::printf("  host run %d: %.2f s, %.0f MiB/s, %zu progress events\n", run + 1, host_times.back(),
                megabytes / host_times.back(), events);

    const std::string target = tmp / "curl-copy";
    const auto curl_start = Clock::now();
    // /usr/bin/time -f %M writes curl's peak resident size in KiB to stderr, after anything curl
    // writes there.
    auto curl = process::run({"/usr/bin/time", "-f", "%M", "curl", "-sS", "--fail", "--cacert",
                              server.ca_file(), "-o", target, server.url("files/setup.run")});
    curl_times.push_back(seconds_since(curl_start));
    ::unlink(target.c_str());
    if (!curl || curl->exit_code != 0) {
      std::printf("curl failed: %s\n", curl ? curl->err.c_str() : curl.error().c_str());
      return 1;
    }
    // The peak is the last line of stderr: the search starts before the final newline, so for
    // "...\n5120\n" it takes "5120\n" and stol gives 5120.
    curl_peak_kib = std::max(
        curl_peak_kib, std::stol(curl->err.substr(curl->err.find_last_of('\n', curl->err.size() - 2) + 1)));
    std::printf("  curl run %d: %.2f s, %.0f MiB/s\n", run + 1, curl_times.back(),
                megabytes / curl_times.back());
  }
  // After sorting, front() is the fastest run and the middle index is the median (the upper middle
  // when the count is even).
  for (auto* times : {&host_times, &curl_times}) std::sort(times->begin(), times->end());
  const auto report = [&](const char* label, double host_s, double curl_s) {
    std::printf(
        "%s: host %.2f s (%.0f MiB/s, download + signature check + write), curl %.2f s (%.0f MiB/s); "
        "host/curl time %.2f\n",
        label, host_s, megabytes / host_s, curl_s, megabytes / curl_s, host_s / curl_s);
  };
  report("best", host_times.front(), curl_times.front());
  report("median", host_times[host_times.size() / 2], curl_times[curl_times.size() / 2]);
  std::printf(
      "peak memory of the host process: %.1f MiB (%.1f MiB before the download, installer %zu MiB); "
      "curl: %.1f MiB\n",
      peak_rss_kib() / 1024.0, baseline_kib / 1024.0, megabytes, curl_peak_kib / 1024.0);
  // Fails unless the installer hook ran once for every run.
  return started == static_cast<std::size_t>(runs) ? 0 : 1;
}
