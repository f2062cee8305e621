#pragma once
// The Word files the office worker is given: a check that a file is a Word package at all, and the small
// document with which the worker warms up.
#include <optional>
#include <string>

#include "common/result.h"

namespace quenlar::office {

// True when `path` is a ZIP package with a content-type list, as every Word file is. The office program's
// Word import refuses anything else; its type detection, left to itself, would take such a file for plain
// text.
bool is_word_package(const std::string& path);

// Why a Word package links to something outside itself other than by hyperlinks (a picture, a template or a
// frame by address or by path), or none when it does not. The office program would fetch such a target while
// converting, so a package with one is not converted.
std::optional<std::string> external_link_in(const std::string& path);

// The failure text of a Word file that external_link_in() refuses.
inline constexpr const char* kExternalLinkRefused =
    "Tệp Word có liên kết tới tệp hoặc địa chỉ bên ngoài (không phải siêu liên kết) nên không được chuyển "
    "sang PDF";

// Writes a one-page Word file with what an exported document uses (Times New Roman, Vietnamese letters, bold
// text, a table), whose conversion loads the Word import, the fonts and the PDF export before the first real
// job.
Status write_warm_up_document(const std::string& path);

}  // namespace quenlar::office
