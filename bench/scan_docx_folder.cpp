// Scans a generated folder of Word files made of many tiny paragraphs, as a folder picked by mistake might
// hold, and prints the time, the peak memory of the process and how the scan ended.
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/integration/support/docx_fixture.h"
#include "docx_scanner/docx_scanner.h"

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const int paragraphs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 60000;
  std::string tmpl = (std::filesystem::temp_directory_path() / "quenlar-bench-XXXXXX").string();
  const std::string dir = ::mkdtemp(tmpl.data());
  // "empty" as a fourth argument makes every paragraph empty: nothing of it is text, yet all of it is read.
  const bool empty = argc > 4 && std::string(argv[4]) == "empty";
  const std::vector<std::string> tiny(static_cast<std::size_t>(paragraphs), empty ? "" : "a");
  for (int k = 0; k < files; ++k) quenlar::tests::write_docx(dir + "/f" + std::to_string(k) + ".docx", tiny);
  std::uintmax_t bytes = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) bytes += e.file_size();

  const auto start = std::chrono::steady_clock::now();
  // "unlimited" as a third argument scans without the folder budget, for comparison.
  quenlar::docx_scanner::ScanBudget budget;
  if (argc > 3 && std::string(argv[3]) == "unlimited") budget = {SIZE_MAX, SIZE_MAX, UINT64_MAX};
  auto scanned = quenlar::docx_scanner::scan_docx_folder(dir, budget);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf(
      "scan_docx_folder: %d files of %d paragraphs (%.1f MB on disk): %.2f s, peak memory %.0f MB, %s\n",
      files, paragraphs, bytes / 1e6, seconds, usage.ru_maxrss / 1024.0,
      scanned ? ("ok, " + std::to_string(scanned->size()) + " documents").c_str() : scanned.error().c_str());
  std::filesystem::remove_all(dir);
  return 0;
}
