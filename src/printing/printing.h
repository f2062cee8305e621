#pragma once
// Printers: the list that CUPS knows (`lpstat`), and printing a document through its PDF (`lp`).
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace quenlar::printing {

struct WindowsPrinterInfo {
  std::string name;
  bool isDefault = false;
  std::string status;  // "Sẵn sàng" or "Ngoại tuyến"
};

// The reply form: name, isDefault, status, in this order.
nlohmann::ordered_json to_json(const WindowsPrinterInfo& printer);
nlohmann::ordered_json to_json(const std::vector<WindowsPrinterInfo>& printers);

// Reads the output of `lpstat -p -d` (C locale): every "printer" line in order, the system default marked,
// a disabled printer "Ngoại tuyến", any other "Sẵn sàng".
std::vector<WindowsPrinterInfo> parse_lpstat(std::string_view output);

// The printers of CUPS. Fails with "Không thể đọc danh sách máy in Windows: …" when `lpstat` cannot be
// started or CUPS does not answer.
Result<std::vector<WindowsPrinterInfo>> list_windows_printers();

// The number of copies actually asked for: none or 0 → 1, at most 50.
std::uint32_t clamp_copies(std::optional<std::uint32_t> copies);

// The argument vector of `lp` for a PDF: the named printer (else the default destination) and the copies.
std::vector<std::string> lp_arguments(const std::optional<std::string>& printerName, std::uint32_t copies,
                                      const std::string& pdf_path);

// Converts a copy to PDF and hands it to `lp`; replies the confirmation with the number of copies used.
Result<std::string> print_docx_with_word(std::string_view base64Data, const std::string& fileName,
                                         const std::optional<std::string>& printerName,
                                         std::optional<std::uint32_t> copies);

}  // namespace quenlar::printing
