#pragma once
// The PowerShell scripts of the Windows build, exactly as PowerShell receives them: Word detection and the
// printer list. On this platform the PATH and CUPS answer instead; the texts stay here for the Windows
// runner.
#include <string>
#include <string_view>

namespace quenlar::windows_scripts {

std::string_view word_detection_script();
std::string_view printer_script();
// The script as UTF-16LE code units (no byte-order mark) in standard Base64, for "-EncodedCommand".
std::string encode_powershell_command(std::string_view script);

}  // namespace quenlar::windows_scripts
