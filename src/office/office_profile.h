#pragma once
// The settings every LibreOffice run of the program starts with, written into its private profile before the
// start: a document is converted as it stands, so no link in it is updated and nothing it refers to outside
// itself is loaded; and no start is taken for the first of a new version, whose extra work a converter never
// needs.
#include <string>

#include "common/result.h"

namespace quenlar::office {

// Writes the settings into the profile folder `profile` (the folder the UserInstallation address names),
// creating it as needed and replacing any settings an earlier run left there.
Status write_profile_settings(const std::string& profile);

}  // namespace quenlar::office
