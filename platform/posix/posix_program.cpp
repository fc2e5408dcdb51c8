// SPDX-License-Identifier: GPL-3.0-or-later
// Ending the program.
#include <unistd.h>

#include <cstdio>

#include "platform/posix/posix_platform.h"

namespace ks::platform::posix {

void PosixProgram::End() {
    std::fflush(nullptr);
    _exit(0);
}

}  // namespace ks::platform::posix
