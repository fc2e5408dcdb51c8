// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The walk of a File Finder search over the host's directories.

#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/posix/posix_dirs.h"

namespace ks::platform::posix {

// How many reader threads a walk uses on this machine besides the caller's.
int defaultReaders();

// A walk from the directory open on start (for reading), found as names below the drive's
// root, listing the files that match mask, with that many reader threads reading ahead (0:
// the caller's thread reads every directory).
std::unique_ptr<DirectoryWalk> walkFrom(Fd start, char drive, std::vector<std::string> names,
                                        std::string mask, int readers = defaultReaders());

}  // namespace ks::platform::posix
