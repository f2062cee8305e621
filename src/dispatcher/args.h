#pragma once
// The one argument reader of every command the page can call, the program's and the web-view layer's alike.
// Each argument record lists its fields once, as (key, member) pairs in decoding order; the decoder walks
// that list and picks the reader by the member's type, and the same list gives the record's keys to the
// checks that compare both halves of the program.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "common/command_records.h"
#include "common/result.h"

namespace quenlar::dispatcher {

// One field of an argument record: the exact, case-sensitive key and the member it fills.
template <typename Record, typename T>
struct Field {
  std::string_view key;
  T Record::*member;
};

// A boolean that may be absent or null, which means false.
struct Flag {
  bool on = false;
  explicit operator bool() const { return on; }
};

// The refusal of an argument that cannot be decoded: names the key and the command, then the reason.
std::string argument_error_text(std::string_view command, std::string_view key, std::string_view reason);
// "invalid type: found <what was there>, expected <expected>".
std::string wrong_type(const nlohmann::json& found, std::string_view expected);

// Looks arguments up by exact key and remembers the first refusal. Each reader returns false once a refusal
// is recorded, so a chain of `&&` stops at the first bad argument. Members the command does not know are
// ignored; arguments that are not a JSON object count as an empty object.
class ArgReader {
 public:
  ArgReader(std::string_view command, const nlohmann::json& args) : command_(command), args_(args) {}

  bool text(std::string_view key, std::string& out);
  bool optional_text(std::string_view key, std::optional<std::string>& out);
  bool boolean(std::string_view key, bool& out);
  bool flag(std::string_view key, Flag& out);
  // A whole number from 0 to 4,294,967,295 written without fraction or exponent.
  bool count(std::string_view key, std::uint32_t& out);
  // The same; absent or null is none.
  bool optional_count(std::string_view key, std::optional<std::uint32_t>& out);
  bool bundle_files(std::string_view key, std::vector<BundleFileInput>& out);

  // A full path chosen in a native dialog: refused when it holds a NUL character (the system would see only
  // the part before it) or is not absolute. Always true for a path that passes.
  bool full_path(std::string_view key, const std::string& path);

  // The member, or nullptr when it is absent.
  const nlohmann::json* find(std::string_view key) const;
  bool missing(std::string_view key);
  // Records the refusal of `key` for `reason` and returns false.
  bool refuse(std::string_view key, const std::string& reason);
  Error error() const { return Error{error_}; }

 private:
  std::string_view command_;
  const nlohmann::json& args_;
  std::string error_;
};

// The reader for each member type. Records of other modules add their own overloads in their namespace, where
// the call below finds them by the member's type.
inline bool read_arg(ArgReader& r, std::string_view key, std::string& out) { return r.text(key, out); }
inline bool read_arg(ArgReader& r, std::string_view key, std::optional<std::string>& out) {
  return r.optional_text(key, out);
}
inline bool read_arg(ArgReader& r, std::string_view key, bool& out) { return r.boolean(key, out); }
inline bool read_arg(ArgReader& r, std::string_view key, Flag& out) { return r.flag(key, out); }
inline bool read_arg(ArgReader& r, std::string_view key, std::uint32_t& out) { return r.count(key, out); }
inline bool read_arg(ArgReader& r, std::string_view key, std::optional<std::uint32_t>& out) {
  return r.optional_count(key, out);
}
inline bool read_arg(ArgReader& r, std::string_view key, std::vector<BundleFileInput>& out) {
  return r.bundle_files(key, out);
}

// Decodes the arguments of `command` into its record, key by key in the record's order; a record with a
// `check(ArgReader&)` member then checks what a type alone cannot say. The first refusal is the error.
template <typename Args>
Result<Args> decode_args(std::string_view command, const nlohmann::json& args) {
  ArgReader r(command, args);
  Args out;
  const bool read =
      std::apply([&](const auto&... field) { return (read_arg(r, field.key, out.*(field.member)) && ...); },
                 Args::fields());
  if (!read) return r.error();
  if constexpr (requires { out.check(r); }) {
    if (!out.check(r)) return r.error();
  }
  return out;
}

// The keys of a record, in decoding order.
template <typename Args>
std::vector<std::string_view> keys_of() {
  return std::apply([](const auto&... field) { return std::vector<std::string_view>{field.key...}; },
                    Args::fields());
}

}  // namespace quenlar::dispatcher
