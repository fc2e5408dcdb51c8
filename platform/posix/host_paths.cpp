// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/host_paths.h"

#include <sys/stat.h>

namespace ks::platform::posix {

// Asks stat whether a path leads to a directory; a failed stat counts as no.
bool isHostDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace ks::platform::posix
