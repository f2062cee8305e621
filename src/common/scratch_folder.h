#pragma once
// Scratch files (office job files, print copies, preview copies, downloads) live in one private folder of the
// current user under the temporary folder, never in shared names that another user could take first.
#include <string>
#include <string_view>

#include "common/result.h"

namespace quenlar::scratch {

inline constexpr std::string_view kScriptsFolder = "QuenlarStudioScripts";
inline constexpr std::string_view kPrintFolder = "QuenlarStudioPrint";
inline constexpr std::string_view kPreviewFolder = "QuenlarStudioPreview";

// "<temporary folder>/quenlar-studio-<uid>" (the temporary folder from TMPDIR, else /tmp), created with mode
// 0700 when missing. Refused, with a description, when the name is taken by anything but a folder that
// belongs to the current user and that no one else may enter.
Result<std::string> private_folder();

// The folder `name` inside the private folder, created (mode 0700) when missing.
Result<std::string> sub_folder(std::string_view name);

}  // namespace quenlar::scratch
