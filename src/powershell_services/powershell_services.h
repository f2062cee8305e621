#pragma once
// Facts about the machine: whether an office program for Word files is there, and which printers exist.
// The Windows build asks PowerShell with the two scripts below; here the PATH and CUPS (`lpstat`) answer.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace quenlar::powershell_services {

struct WindowsPrinterInfo {
  std::string name;
  bool isDefault = false;
  std::string status;  // "Sẵn sàng" or "Ngoại tuyến"
};

// The reply form: name, isDefault, status, in this order.
nlohmann::ordered_json to_json(const WindowsPrinterInfo& printer);
nlohmann::ordered_json to_json(const std::vector<WindowsPrinterInfo>& printers);

// The Windows scripts, exactly as PowerShell receives them.
std::string_view word_detection_script();
std::string_view printer_script();
// The script as UTF-16LE code units (no byte-order mark) in standard Base64, for "-EncodedCommand".
std::string encode_powershell_command(std::string_view script);

// True when `soffice` or `libreoffice` is on PATH. Never fails.
bool detect_word_available();

// Reads the output of `lpstat -p -d` (C locale): every "printer" line in order, the system default marked,
// a disabled printer "Ngoại tuyến", any other "Sẵn sàng".
std::vector<WindowsPrinterInfo> parse_lpstat(std::string_view output);

// The printers of CUPS. Fails with "Không thể đọc danh sách máy in Windows: …" when `lpstat` cannot be
// started or CUPS does not answer.
Result<std::vector<WindowsPrinterInfo>> list_windows_printers();

}  // namespace quenlar::powershell_services
