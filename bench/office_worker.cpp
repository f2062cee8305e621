// The same set of ten Word files converted to PDF three ways, through the office runner as an export does:
// one office run of its own (one-shot), the warm worker's first job including its start, and the warm worker
// once loaded. Prints one line ending "ratio <one-shot ÷ warm>", then the worker's resident memory.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/integration/support/docx_fixture.h"
#include "office/office_runner.h"
#include "office/warm_worker.h"

using namespace quenlar;

namespace {

double seconds_for(const std::vector<output_files::ConversionPair>& pairs, office::WarmWorker* worker) {
  office::OfficeRunOptions options;
  options.worker = worker;
  const auto start = std::chrono::steady_clock::now();
  auto converted = office::run_office_conversion(pairs, options);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!converted.ok()) {
    std::fprintf(stderr, "conversion failed: %s\n", converted.error().c_str());
    std::exit(1);
  }
  return s;
}

long resident_kb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

office::WarmWorkerOptions worker_options(const std::string& program, const std::string& folder) {
  office::WarmWorkerOptions options;
  options.program = program;
  options.folder = folder;
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_office_worker WORKER_PROGRAM [WARM_RUNS]\n");
    return 2;
  }
  const std::string program = argv[1];
  const int warm_runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  std::string tmpl = (std::filesystem::temp_directory_path() / "quenlar-bench-XXXXXX").string();
  const std::string dir = ::mkdtemp(tmpl.data());
  std::vector<output_files::ConversionPair> pairs;
  for (const auto& [docx, pdf] : quenlar::tests::write_benchmark_set(dir, 10)) pairs.push_back({docx, pdf});
  const std::string folder = dir + "/worker";
  std::filesystem::create_directories(folder);

  const double one_shot = seconds_for(pairs, nullptr);
  double first_new_profile = 0, first = 0;
  std::vector<double> warm;
  long rss_kb = -1;
  {
    // The very first start makes the profile; every later start finds it.
    office::WarmWorker worker(worker_options(program, folder));
    first_new_profile = seconds_for(pairs, &worker);
  }
  {
    office::WarmWorker worker(worker_options(program, folder));
    first = seconds_for(pairs, &worker);
    for (int r = 0; r < warm_runs; ++r) warm.push_back(seconds_for(pairs, &worker));
    rss_kb = resident_kb(worker.pid());
  }
  std::sort(warm.begin(), warm.end());
  const double warm_median = warm[warm.size() / 2];
  std::printf(
      "ten DOCX to PDF: one-shot %.2f s, worker first job with its start %.2f s (%.2f s with a new profile), "
      "worker warm %.2f s (median of %d), ratio %.1f\n",
      one_shot, first, first_new_profile, warm_median, warm_runs, one_shot / warm_median);
  std::printf("office worker resident memory after the runs: %.0f MB\n", double(rss_kb) / 1024.0);
  std::filesystem::remove_all(dir);
  return 0;
}
