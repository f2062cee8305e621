// Times what the host adds to a save of a large workspace: the check that the text is one complete JSON
// object, on the text as it comes (a whole save) and on the file written by a save in parts; beside it the
// whole save and the whole save in parts, on a workspace of SIZE MiB whose bulk is picture data, as a
// workspace with signatures has. Prints each run and the median of each.
//   bench_workspace_save [SIZE_MIB] [RUNS]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/storage.h"

namespace {

// A pretty-printed workspace of about `bytes`: contracts with Vietnamese text, and signatures whose pictures
// (base64) are most of the size.
std::string workspace_of(std::size_t bytes) {
  std::string out = "{\n  \"schemaVersion\": 2,\n  \"theme\": \"light\",\n  \"contracts\": [";
  for (int i = 0; i < 2000; ++i) {
    out += (i ? ",\n    {" : "\n    {");
    out += "\n      \"id\": \"contract_" + std::to_string(i) +
           "\",\n      \"subjectName\": \"Gói thầu thiết kế và thi công hạng mục số " + std::to_string(i) +
           " – “trích dẫn”\",\n      \"items\": [{\"id\": \"i1\", \"quantity\": 12.5, \"price\": 1500000}]\n "
           "   }";
  }
  out += "\n  ],\n  \"signatures\": [";
  const std::string chunk =
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg";
  for (int i = 0; out.size() < bytes; ++i) {
    out += (i ? ",\n    {" : "\n    {");
    out += "\"id\": \"sig_" + std::to_string(i) + "\", \"dataUrl\": \"data:image/png;base64,";
    for (int k = 0; k < 40000; ++k) out += chunk;
    out += "\"}";
  }
  out += "\n  ]\n}";
  return out;
}

double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quenlar;
  const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  const std::string tmp =
      std::filesystem::temp_directory_path() / ("bench-workspace-save-" + std::to_string(::getpid()));
  std::filesystem::create_directories(tmp);
  ::setenv("XDG_DATA_HOME", tmp.c_str(), 1);
  const std::string text = workspace_of(mib * fs::kMiB);
  std::printf("workspace text: %.1f MiB\n", double(text.size()) / double(fs::kMiB));

  std::vector<double> check, whole, parted;
  for (int r = 0; r < runs; ++r) {
    auto start = std::chrono::steady_clock::now();
    const bool ok = storage::is_workspace_text(text);
    check.push_back(ms_since(start));
    if (!ok) return 1;

    start = std::chrono::steady_clock::now();
    if (!storage::save_workspace_data(text)) return 1;
    whole.push_back(ms_since(start));

    start = std::chrono::steady_clock::now();
    storage::PartedSave save;
    const auto id = save.begin();
    if (!id) return 1;
    std::uint32_t parts = 0;
    for (std::size_t at = 0; at < text.size(); at += storage::kLoadPartBytes, ++parts) {
      if (!save.append(*id, parts, std::string_view(text).substr(at, storage::kLoadPartBytes))) return 1;
    }
    if (!save.commit(*id, parts)) return 1;
    parted.push_back(ms_since(start));
    std::printf("run %d: check %.0f ms, whole save %.0f ms, save in %u parts %.0f ms\n", r + 1, check.back(),
                whole.back(), parts, parted.back());
  }
  std::printf("median: check %.0f ms (%.0f MiB/s), whole save %.0f ms, save in parts %.0f ms\n",
              median(check), double(text.size()) / double(fs::kMiB) / (median(check) / 1000.0), median(whole),
              median(parted));
  std::filesystem::remove_all(tmp);
  return 0;
}
