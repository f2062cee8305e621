/*
 * Builds and reads the one-line messages of the worker protocol. The host uses convert_request and
 * parse_reply, and the worker uses parse_request, refusal and error_reply. Both parsers first drop
 * one trailing "\n" and then one trailing "\r", so a line parses the same whether it ends in LF,
 * CRLF or nothing.
 */
#include "office/worker_protocol.h"

#include "common/file_uri.h"
#include "common/fs_seam.h"

namespace quenlar::office::protocol {

namespace {

constexpr std::string_view kConvert = "convert ";
constexpr std::string_view kError = "error ";

std::string_view without_line_end(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

std::string convert_request(std::string_view docx_url, std::string_view pdf_url) {
  return std::string(kConvert) + std::string(docx_url) + " " + std::string(pdf_url) + "\n";
}

std::optional<Request> parse_request(std::string_view line) {
  line = without_line_end(line);
  if (line.substr(0, kConvert.size()) != kConvert) return std::nullopt;
  line.remove_prefix(kConvert.size());
  const std::size_t space = line.find(' ');
  // Exactly one space must split two non-empty URLs: "convert a b" gives {a, b}, while "convert  a
  // b" (space first), "convert a" (no space) and "convert a " (space last) give none.
  if (space == 0 || space == std::string_view::npos || space + 1 == line.size()) return std::nullopt;
  // A second space is refused rather than guessed at, because percent-encoded URLs never hold one.
  if (line.find(' ', space + 1) != std::string_view::npos) return std::nullopt;
  return Request{std::string(line.substr(0, space)), std::string(line.substr(space + 1))};
}

std::optional<std::string> refusal(const Request& job) {
  const auto docx = local_path_of_file_uri(job.docx_url);
  const auto pdf = local_path_of_file_uri(job.pdf_url);
  if (!docx || !pdf) return std::string("Error: only local files are converted");
  if (*docx == *pdf) return std::string("Error: the PDF would replace the Word file");
  // Equal paths are caught as text first. The file ids then catch two different paths to one file,
  // such as a link, by device and inode. When either file does not exist yet, this check is
  // skipped.
  const auto source = fs::file_id(*docx);
  const auto target = fs::file_id(*pdf);
  if (source && target && source->device == target->device && source->inode == target->inode)
    return std::string("Error: the PDF would replace the Word file");
  return std::nullopt;
}

std::string error_reply(std::string_view text) {
  std::string line(kError);
  // Line breaks become spaces so that an error text can neither end the reply early nor start a
  // second message.
  for (const char c : text) line += (c == '\n' || c == '\r') ? ' ' : c;
  return line + "\n";
}

std::optional<Reply> parse_reply(std::string_view line, std::string_view success_word) {
  line = without_line_end(line);
  if (line == success_word) return Reply{true, {}};
  if (line.substr(0, kError.size()) == kError) return Reply{false, std::string(line.substr(kError.size()))};
  return std::nullopt;
}

}  // namespace quenlar::office::protocol
