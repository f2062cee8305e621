// Times the host's side of a Word-folder import: `scan_docx_folder` through the dispatcher, from the call to
// the reply envelope the page receives, over a folder of FILES Word files of about three pages each. Prints
// each run and the median, and writes the last envelope to OUT.json for the page-side parse benchmark.
//   bench_scan_docx_folder OUT.json [FILES] [RUNS]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "../tests/integration/support/docx_fixture.h"
#include "dispatcher/dispatcher.h"

namespace {

const char* const kFiller =
    "Căn cứ Luật Đấu thầu và các văn bản hướng dẫn thi hành, hai bên thống nhất ký kết hợp đồng với các điều "
    "khoản "
    "về phạm vi công việc, thời gian thực hiện, giá trị hợp đồng, phương thức thanh toán và trách nhiệm của "
    "mỗi bên.";

// A contract (two files in three) or a firm's quotation, 120 paragraphs: about three printed pages.
std::vector<std::string> document_paragraphs(int n) {
  const std::string firm = std::to_string(n % 150);
  std::vector<std::string> p;
  if (n % 3 == 2) {
    p = {"CÔNG TY TNHH GIẢI PHÁP SỐ " + firm,
         "Địa chỉ: Số " + firm + " Đường Láng, Hà Nội",
         "Mã số thuế: 0100000" + firm,
         "Tài khoản: 1900" + firm + "77 Ngân hàng TMCP Ví Dụ",
         "Đại diện: Ông Nguyễn Văn " + firm + " Chức vụ: Giám đốc",
         "BẢNG BÁO GIÁ"};
  } else {
    p = {"CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM",
         "HỢP ĐỒNG KINH TẾ Số: " + std::to_string(n) + "/2025/HĐKT",
         "Tên Chủ đầu tư: Trung tâm Văn hóa Thông tin Tỉnh",
         "Địa chỉ: 1 Quảng trường Trung tâm",
         "Mã số thuế: 0101234567",
         "Tài khoản: 3713.0.10" + std::to_string(n % 7) + " Tại: Kho bạc Nhà nước Tỉnh",
         "Đại diện: Bà Trần Thị " + std::to_string(n % 5),
         "Chức vụ: Giám đốc",
         "Tên nhà thầu: Công ty TNHH Giải pháp số " + firm,
         "Địa chỉ: Số " + firm + " Đường Láng, Hà Nội",
         "Mã số thuế: 0100000" + firm,
         "Đại diện: Ông Nguyễn Văn " + firm + ". Chức vụ: Giám đốc",
         "Tài khoản: 1900 " + firm + " 77 tại Ngân hàng TMCP Ví Dụ – CN Hà Nội",
         "Hai bên thống nhất ký kết hợp đồng với các điều khoản sau:"};
  }
  while (p.size() < 117) p.push_back(std::to_string(p.size()) + ". " + kFiller);
  p.push_back("Đại diện bà Lê Thị Thu Chức vụ: Chuyên viên");
  p.push_back("Họ và tên người thanh toán: Ngô Văn Phúc");
  p.push_back("Bộ phận công tác: Phòng Hành chính – Tổng hợp");
  return p;
}

// One call of the command as the page makes it; gives the reply envelope.
std::string scan(const std::string& dir) {
  using quenlar::dispatcher::Reply;
  std::mutex lock;
  std::condition_variable answered;
  std::optional<std::string> envelope;
  quenlar::dispatcher::dispatch_command(
      "scan_docx_folder", {{"dirPath", dir}},
      [&](Reply r) {
        std::lock_guard<std::mutex> guard(lock);
        envelope = r.envelope();
        answered.notify_all();
      },
      [](const std::string&, const nlohmann::json&) {});
  std::unique_lock<std::mutex> guard(lock);
  answered.wait(guard, [&] { return envelope.has_value(); });
  return *envelope;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_scan_docx_folder OUT.json [FILES] [RUNS]\n");
    return 2;
  }
  const int files = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  std::string tmpl = (std::filesystem::temp_directory_path() / "quenlar-scan-bench-XXXXXX").string();
  const std::string dir = ::mkdtemp(tmpl.data());
  std::uintmax_t bytes = 0;
  for (int n = 0; n < files; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/HopDong_%04d.docx", n);
    quenlar::tests::write_docx(dir + name, document_paragraphs(n));
    bytes += std::filesystem::file_size(dir + name);
  }

  std::string envelope = scan(dir);  // warm the file cache, as a folder the user just looked at
  std::vector<double> ms;
  for (int r = 0; r < runs; ++r) {
    const auto start = std::chrono::steady_clock::now();
    envelope = scan(dir);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::filesystem::remove_all(dir);
  if (envelope.rfind("{\"ok\":true", 0) != 0) {
    std::fprintf(stderr, "scan failed: %.200s\n", envelope.c_str());
    return 1;
  }
  std::ofstream(argv[1], std::ios::binary) << envelope;
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  std::printf(
      "host scan: %d Word files (%.1f MB on disk), reply %.1f MB: median %.1f ms (min %.1f, max %.1f, %d "
      "runs)\n",
      files, double(bytes) / 1e6, double(envelope.size()) / 1e6, sorted[sorted.size() / 2], sorted.front(),
      sorted.back(), runs);
  return 0;
}
