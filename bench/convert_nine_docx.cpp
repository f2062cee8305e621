// Times the conversion of a set of nine Word files to PDF in one office run, as an export of a full set does.
// Prints each run and the median.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/integration/support/docx_fixture.h"
#include "office/office_runner.h"

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::string tmpl = (std::filesystem::temp_directory_path() / "quenlar-bench-XXXXXX").string();
  const std::string dir = ::mkdtemp(tmpl.data());
  std::vector<quenlar::output_files::ConversionPair> pairs;
  for (const auto& [docx, pdf] : quenlar::tests::write_benchmark_set(dir, 9)) pairs.push_back({docx, pdf});
  std::vector<double> seconds;
  for (int r = 0; r < runs; ++r) {
    const auto start = std::chrono::steady_clock::now();
    auto converted = quenlar::office::run_office_conversion(pairs);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!converted.ok()) {
      std::fprintf(stderr, "conversion failed: %s\n", converted.error().c_str());
      std::filesystem::remove_all(dir);
      return 1;
    }
    seconds.push_back(s);
    std::printf("run %d: %.2f s\n", r + 1, s);
  }
  std::sort(seconds.begin(), seconds.end());
  std::printf("nine DOCX to PDF in one office run: median %.2f s over %d runs (min %.2f, max %.2f)\n",
              seconds[seconds.size() / 2], runs, seconds.front(), seconds.back());
  std::filesystem::remove_all(dir);
  return 0;
}
