// The same set of ten Word files converted to PDF three ways, through the office runner as an export does:
// one office run of its own (one-shot), the warm worker's first job including its start, and the warm worker
// once loaded, each time with as many helpers as the program makes on the processors the bench may use
// (further ones only for a long set, as in the program). Prints one line ending "ratio <one-shot ÷ warm>",
// then the workers' resident memory.
//   bench_office_worker WORKER_PROGRAM [WARM_RUNS] [--table] [--name NAME] [DOCX...]
// Given Word files, it converts those instead of its own ten. With --table it also times LibreOffice alone on
// the same files (soffice --headless --convert-to pdf, its profile kept from a first run), in turn with the
// warm worker's runs, and prints both medians as lines "table<TAB>pdf.NAME.program|baseline<TAB>ms<TAB>runs".
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../tests/integration/support/docx_fixture.h"
#include "common/file_uri.h"
#include "common/process.h"
#include "office/office_runner.h"
#include "office/warm_worker.h"

using namespace quenlar;

namespace {

// The first worker and its helpers, each with a folder of its own in `dir`.
struct Workers {
  std::unique_ptr<office::WarmWorker> worker;
  std::vector<std::unique_ptr<office::WarmWorker>> helpers;
};

double seconds_for(const std::vector<output_files::ConversionPair>& pairs, Workers* workers) {
  office::OfficeRunOptions options;
  options.worker = workers ? workers->worker.get() : nullptr;
  options.helper = workers && !workers->helpers.empty() ? workers->helpers[0].get() : nullptr;
  options.long_set_helpers.clear();
  if (workers)
    for (std::size_t k = 1; k < workers->helpers.size(); ++k)
      options.long_set_helpers.push_back(workers->helpers[k].get());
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

// LibreOffice by itself, as one would run it by hand, on the same files.
double soffice_seconds(const std::vector<output_files::ConversionPair>& pairs, const std::string& dir) {
  std::vector<std::string> argv = {"soffice",
                                   "-env:UserInstallation=" + file_uri(dir + "/baseline-profile"),
                                   "--headless",
                                   "--convert-to",
                                   "pdf",
                                   "--outdir",
                                   dir + "/baseline-out"};
  for (const auto& pair : pairs) argv.push_back(pair.docx);
  const auto start = std::chrono::steady_clock::now();
  auto ran = process::run(argv);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!ran || ran->exit_code != 0) {
    std::fprintf(stderr, "soffice failed: %s\n", ran ? ran->err.c_str() : ran.error().c_str());
    std::exit(1);
  }
  // Every PDF must be there, or a failed run would pass for a quick one; each run makes them anew.
  for (const auto& pair : pairs) {
    const auto pdf = std::filesystem::path(dir) / "baseline-out" / std::filesystem::path(pair.docx).stem();
    if (!std::filesystem::remove(pdf.string() + ".pdf")) {
      std::fprintf(stderr, "soffice made no %s.pdf\n", pdf.c_str());
      std::exit(1);
    }
  }
  return s;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

office::WarmWorkerOptions worker_options(const std::string& program, const std::string& folder) {
  office::WarmWorkerOptions options;
  options.program = program;
  options.folder = folder;
  std::filesystem::create_directories(folder);
  return options;
}

Workers make_workers(const std::string& program, const std::string& dir) {
  Workers workers;
  workers.worker = std::make_unique<office::WarmWorker>(worker_options(program, dir + "/worker"));
  for (std::size_t k = 0; k < office::helper_count(office::usable_processors()); ++k)
    workers.helpers.push_back(std::make_unique<office::WarmWorker>(
        worker_options(program, dir + "/helper" + std::to_string(k + 1))));
  return workers;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: bench_office_worker WORKER_PROGRAM [WARM_RUNS] [--table] [--name NAME] [DOCX...]\n");
    return 2;
  }
  const std::string program = argv[1];
  int warm_runs = 5;
  bool table = false;
  std::string name = "set";
  std::vector<std::string> files;
  for (int k = 2; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg == "--table") {
      table = true;
    } else if (arg == "--name" && k + 1 < argc) {
      name = argv[++k];
    } else if (k == 2 && arg.find_first_not_of("0123456789") == std::string::npos) {
      warm_runs = std::max(1, std::atoi(arg.c_str()));
    } else {
      files.push_back(std::filesystem::absolute(arg).string());
    }
  }
  std::string tmpl = (std::filesystem::temp_directory_path() / "quenlar-bench-XXXXXX").string();
  const std::string dir = ::mkdtemp(tmpl.data());
  std::vector<output_files::ConversionPair> pairs;
  if (files.empty()) {
    for (const auto& [docx, pdf] : quenlar::tests::write_benchmark_set(dir, 10)) pairs.push_back({docx, pdf});
  } else {
    std::filesystem::create_directories(dir + "/out");
    for (const auto& docx : files)
      pairs.push_back({docx, dir + "/out/" + std::filesystem::path(docx).stem().string() + ".pdf"});
  }
  const double one_shot = seconds_for(pairs, nullptr);
  double first_new_profile = 0, first = 0;
  std::vector<double> warm, alone;
  std::vector<long> rss_kb;
  {
    // The very first start makes the profiles; every later start finds them.
    Workers workers = make_workers(program, dir);
    first_new_profile = seconds_for(pairs, &workers);
  }
  if (table) soffice_seconds(pairs, dir);  // its first run makes its profile
  {
    Workers workers = make_workers(program, dir);
    first = seconds_for(pairs, &workers);
    for (int r = 0; r < warm_runs; ++r) {
      warm.push_back(seconds_for(pairs, &workers));
      if (table) alone.push_back(soffice_seconds(pairs, dir));
    }
    rss_kb.push_back(resident_kb(workers.worker->pid()));
    for (const auto& helper : workers.helpers)
      rss_kb.push_back(helper->pid() ? resident_kb(helper->pid()) : 0);
  }
  const double warm_median = median(warm);
  std::printf(
      "%zu DOCX to PDF: one-shot %.2f s, worker first job with its start %.2f s (%.2f s with a new profile), "
      "worker warm %.2f s (median of %d), ratio %.1f\n",
      pairs.size(), one_shot, first, first_new_profile, warm_median, warm_runs, one_shot / warm_median);
  std::printf(
      "office workers' resident memory after the runs (the first, then its helpers; 0: not started):");
  for (const long kb : rss_kb) std::printf(" %.0f MB", double(kb) / 1024.0);
  std::printf("\n");
  if (table) {
    std::printf("LibreOffice alone (soffice --convert-to pdf): median %.2f s\n", median(alone));
    std::printf("table\tpdf.%s.program\t%.0f\t%d\n", name.c_str(), warm_median * 1000, warm_runs);
    std::printf("table\tpdf.%s.baseline\t%.0f\t%d\n", name.c_str(), median(alone) * 1000, warm_runs);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
