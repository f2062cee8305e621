#pragma once
// The office job scripts of the Windows build, generated to the letter: VBScript for the Windows Script Host,
// saved as UTF-16LE with a byte-order mark, driving "Word.Application". On this platform the LibreOffice
// runner does the work; the texts stay here so that the Windows runner uses exactly the same scripts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output_files/output_files.h"

namespace quenlar::windows_scripts {

// Doubles every double quote; nothing else changes.
std::string escape_vbs_string(std::string_view text);

// One Word instance exports every pair to PDF, in order; lines joined by CR LF, no line end after the last.
std::string pdf_conversion_script(const std::vector<output_files::ConversionPair>& pairs);

// `word.ActivePrinter = "<name>"` with the trimmed, escaped name; "" when no name or a blank one is given.
std::string printer_line(const std::optional<std::string>& printer_name);

// Prints `copy_path` `copies` times; every line, the last included, ends with CR LF.
std::string print_script(std::string_view printer_line, std::string_view copy_path, std::uint32_t copies);

// "word_job_<pid>_<nanoseconds since 1970>.vbs".
std::string job_script_name(long pid, std::uint64_t nanoseconds);

// The bytes of a job script file: FF FE, then the script as UTF-16LE.
std::string job_script_bytes(std::string_view script);

}  // namespace quenlar::windows_scripts
