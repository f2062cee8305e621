#pragma once
// The Word files the office worker is given: a check that a file is a Word package at all, and the small
// document with which the worker warms up.
#include <string>

#include "common/result.h"

namespace quenlar::office {

// True when `path` is a ZIP package with a content-type list, as every Word file is. The office program's
// Word import refuses anything else; its type detection, left to itself, would take such a file for plain
// text.
bool is_word_package(const std::string& path);

// Writes a one-page Word file with what an exported document uses (Times New Roman, Vietnamese letters, bold
// text, a table), whose conversion loads the Word import, the fonts and the PDF export before the first real
// job.
Status write_warm_up_document(const std::string& path);

}  // namespace quenlar::office
