#pragma once
// The settings every LibreOffice run of the program starts with, written into its private profile before the
// start: a document is converted as it stands, so no link in it is updated and nothing it refers to outside
// itself is loaded; and no start is taken for the first of a new version, whose extra work a converter never
// needs. Also the environment those runs get: the memory allocator LibreOffice works quickest with.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/result.h"

namespace quenlar::office {

// Writes the settings into the profile folder `profile` (the folder the UserInstallation address names),
// creating it as needed and replacing any settings an earlier run left there.
Status write_profile_settings(const std::string& profile);

// The variables every LibreOffice run of the program (the warm workers and the one-shot conversion) gets
// beside those it inherits: where the system has jemalloc beside the C library, LibreOffice allocates its
// memory with it (LD_PRELOAD), which lays out and converts a long document about a third quicker than the C
// library's own allocator does and leaves the worker no larger. Nothing when the library is missing or
// something is preloaded already.
std::vector<std::pair<std::string, std::string>> office_environment();

// The allocator to preload for a program whose C library is the file `libc`: jemalloc's library in the C
// library's folder or its /usr twin (a system whose /lib is /usr/lib names either), when `exists` says it is
// there; empty when `preloaded` (the LD_PRELOAD the program was started with, null when unset) names
// anything.
std::string allocator_preload(const std::string& libc, const std::function<bool(const std::string&)>& exists,
                              const char* preloaded);

}  // namespace quenlar::office
