#pragma once
// Semantic versions (MAJOR.MINOR.PATCH, optional pre-release after "-", optional build after "+") and their
// precedence, and the release date of a manifest in the form the page shows.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace quenlar::updater_ops {

struct SemVer {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;  // pre-release identifiers; empty for a release
  std::string build;             // build metadata; never counts for precedence
};

// Parses a version strictly: no leading "v", no blanks, no leading zeros in numbers, identifiers of
// [0-9A-Za-z-] that are not empty. Fails with an English reason.
Result<SemVer> parse_semver(std::string_view text);

// Precedence: negative when a < b, 0 when equal (build metadata ignored), positive when a > b.
int compare_precedence(const SemVer& a, const SemVer& b);

// An RFC 3339 date and time with offset ("2026-03-01T08:05:09.250+07:00") written as
// "2026-03-01 8:05:09.25 +07:00:00": the hour without a leading zero, the fraction of the second without its
// trailing zeros (at least one digit), the offset as hours, minutes and seconds. Fails with an English reason
// when the text is not such a date or names a day, hour, minute or second that does not exist.
Result<std::string> format_release_date(std::string_view rfc3339);

}  // namespace quenlar::updater_ops
