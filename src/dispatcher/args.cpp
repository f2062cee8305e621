/*
 * Turns the page's JSON arguments into typed values, with one ArgReader call per key. Each reader
 * looks the key up with find, checks its JSON type, then either fills the output and returns true
 * or records one error text through refuse and returns false. missing and wrong_type build the
 * reason, and argument_error_text wraps it with the key and the command. Optional readers treat
 * null like absence, while required ones refuse both absence and a wrong type.
 */
#include "dispatcher/args.h"

#include <limits>

namespace quenlar::dispatcher {

using nlohmann::json;

namespace {

// How a JSON value that was not what we expected is named in an argument error.
std::string describe(const json& v) {
  // Names integers by their value and arrays by their size (for example "an array of 1 element"),
  // so the error shows what was sent without quoting strings.
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return v.get<bool>() ? "boolean true" : "boolean false";
    case json::value_t::number_unsigned:
    case json::value_t::number_integer:
      return "integer " + v.dump();
    case json::value_t::number_float:
      return "number " + v.dump();
    case json::value_t::string:
      return "a string";
    case json::value_t::array:
      return "an array of " + std::to_string(v.size()) + (v.size() == 1 ? " element" : " elements");
    case json::value_t::object:
      return "an object";
    default:
      return "an unsupported value";
  }
}

// The record name shown in refusals about elements of a files list.
constexpr std::string_view kBundleFileInput = "struct BundleFileInput";

// Reads one element of a `files` list in either of its two forms; returns the reason of a refusal.
std::optional<std::string> read_bundle_file(const json& element, BundleFileInput& out) {
  // Object form: both keys are required and must hold strings; other members are ignored.
  if (element.is_object()) {
    for (const auto& [key, target] : {std::pair<const char*, std::string*>{"fileName", &out.fileName},
                                      std::pair<const char*, std::string*>{"base64Data", &out.base64Data}}) {
      const auto it = element.find(key);
      if (it == element.end()) {
        return "missing field \"" + std::string(key) + "\" of " + std::string(kBundleFileInput);
      }
      if (!it->is_string()) return "field \"" + std::string(key) + "\": " + wrong_type(*it, "a string");
      *target = it->get<std::string>();
    }
    return std::nullopt;
  }
  // Array form: exactly two strings, fileName first, then base64Data; any other length falls
  // through to the type refusal.
  if (element.is_array() && element.size() == 2) {
    for (std::size_t i = 0; i < 2; ++i) {
      if (!element[i].is_string()) {
        return "item " + std::to_string(i) + " of " + std::string(kBundleFileInput) + ": " +
               wrong_type(element[i], "a string");
      }
    }
    out.fileName = element[0].get<std::string>();
    out.base64Data = element[1].get<std::string>();
    return std::nullopt;
  }
  return wrong_type(element, kBundleFileInput);
}

// Whole numbers without fraction or exponent (the JSON reader keeps such numbers as integers) up to 2^32 - 1.
std::optional<std::uint32_t> as_u32(const json& v) {
  // The reader stores negative whole numbers as number_integer, so the sign is checked before the
  // value is read as unsigned. 3.0 is number_float and is refused, and 4294967296 fails the upper
  // bound.
  const bool whole = v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0);
  if (!whole || v.get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(v.get<std::uint64_t>());
}

constexpr std::string_view kU32 = "an unsigned 32-bit integer";

}  // namespace

std::string argument_error_text(std::string_view command, std::string_view key, std::string_view reason) {
  // For example, key "path", command "c" and reason "r" give: invalid argument "path" of command
  // "c": r.
  return "invalid argument \"" + std::string(key) + "\" of command \"" + std::string(command) +
         "\": " + std::string(reason);
}

std::string wrong_type(const json& found, std::string_view expected) {
  return "invalid type: found " + describe(found) + ", expected " + std::string(expected);
}

const json* ArgReader::find(std::string_view key) const {
  // Arguments that are not an object make every key absent.
  if (!args_.is_object()) return nullptr;
  const auto it = args_.find(key);
  return it == args_.end() ? nullptr : &*it;
}

bool ArgReader::missing(std::string_view key) {
  return refuse(key, "command " + std::string(command_) + " is missing required key " + std::string(key));
}

// Overwrites any earlier text; the && chains stop at the first false, so the text kept is the
// first refusal.
bool ArgReader::refuse(std::string_view key, const std::string& reason) {
  error_ = argument_error_text(command_, key, reason);
  return false;
}

bool ArgReader::full_path(std::string_view key, const std::string& path) {
  // The NUL test comes first, so a path that both holds a NUL and is not absolute is reported for
  // the NUL.
  if (path.find('\0') != std::string::npos) return refuse(key, "the path holds a NUL character");
  if (path.empty() || path.front() != '/') return refuse(key, "the path is not absolute");
  return true;
}

bool ArgReader::text(std::string_view key, std::string& out) {
  const json* v = find(key);
  if (v == nullptr) return missing(key);
  if (!v->is_string()) return refuse(key, wrong_type(*v, "a string"));
  out = v->get<std::string>();
  return true;
}

bool ArgReader::optional_text(std::string_view key, std::optional<std::string>& out) {
  const json* v = find(key);
  // Null is treated like absence and clears any earlier value.
  if (v == nullptr || v->is_null()) {
    out.reset();
    return true;
  }
  if (!v->is_string()) return refuse(key, wrong_type(*v, "a string or null"));
  out = v->get<std::string>();
  return true;
}

bool ArgReader::boolean(std::string_view key, bool& out) {
  const json* v = find(key);
  if (v == nullptr) return missing(key);
  if (!v->is_boolean()) return refuse(key, wrong_type(*v, "a boolean"));
  out = v->get<bool>();
  return true;
}

bool ArgReader::flag(std::string_view key, Flag& out) {
  const json* v = find(key);
  if (v == nullptr || v->is_null()) {
    out.on = false;
    return true;
  }
  if (!v->is_boolean()) return refuse(key, wrong_type(*v, "a boolean or null"));
  out.on = v->get<bool>();
  return true;
}

bool ArgReader::count(std::string_view key, std::uint32_t& out) {
  const json* v = find(key);
  if (v == nullptr) return missing(key);
  const auto n = as_u32(*v);
  // A fractional, negative or too large value gets the same type refusal.
  if (!n) return refuse(key, wrong_type(*v, kU32));
  out = *n;
  return true;
}

bool ArgReader::optional_count(std::string_view key, std::optional<std::uint32_t>& out) {
  const json* v = find(key);
  if (v == nullptr || v->is_null()) {
    out.reset();
    return true;
  }
  const auto n = as_u32(*v);
  if (!n) return refuse(key, wrong_type(*v, kU32));
  out = *n;
  return true;
}

bool ArgReader::bundle_files(std::string_view key, std::vector<BundleFileInput>& out) {
  const json* v = find(key);
  if (v == nullptr) return missing(key);
  if (!v->is_array()) return refuse(key, wrong_type(*v, "a list of " + std::string(kBundleFileInput)));
  // Cleared first, so the list holds only this call's elements. A bad element stops the loop, and
  // its reason is prefixed with the element's index, e.g. invalid argument "files" of command "c":
  // element 2: missing field "fileName" of struct BundleFileInput.
  out.clear();
  out.reserve(v->size());
  for (std::size_t i = 0; i < v->size(); ++i) {
    BundleFileInput file;
    if (auto reason = read_bundle_file((*v)[i], file))
      return refuse(key, "element " + std::to_string(i) + ": " + *reason);
    out.push_back(std::move(file));
  }
  return true;
}

}  // namespace quenlar::dispatcher
