#pragma once
// What the host and the office worker say to each other: one line of text per message, ending in "\n".
//   worker, once loaded:  "ready"  or  "error <text>" (and it ends)
//   host, per document:   "convert <Word file URL> <PDF file URL>"
//   worker, per document: "ok"  or  "error <text>"
// File URLs are percent-encoded and so hold no space or line break; an error text has its line breaks turned
// into spaces.
#include <optional>
#include <string>
#include <string_view>

namespace quenlar::office::protocol {

inline constexpr std::string_view kReady = "ready";
inline constexpr std::string_view kOk = "ok";
// How the worker's start-up error begins when LibreOffice's program folder holds no library to load.
inline constexpr std::string_view kNoLibrary = "no LibreOffice library in ";

struct Request {
  std::string docx_url;
  std::string pdf_url;
};

std::string convert_request(std::string_view docx_url, std::string_view pdf_url);
// None for anything but a convert request with two URLs.
std::optional<Request> parse_request(std::string_view line);

// Why the worker will not convert `job`, or none: both addresses must name local files ("file:///…"), and the
// PDF must not be the Word file itself.
std::optional<std::string> refusal(const Request& job);

std::string error_reply(std::string_view text);

// A reply: `success` for the expected word ("ready" or "ok"), else the text of an error reply; none when the
// line is neither.
struct Reply {
  bool success = false;
  std::string text;
};
std::optional<Reply> parse_reply(std::string_view line, std::string_view success_word);

}  // namespace quenlar::office::protocol
