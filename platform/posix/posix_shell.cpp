// SPDX-License-Identifier: GPL-3.0-or-later
// The DOS session.
#include <cstdlib>

#include "platform/posix/posix_platform.h"

namespace ks::platform::posix {

// Runs the program when its first word resolves to one, with the kernel's bar directory given to
// the search, and otherwise opens a terminal; either way the caller gets WinExec's result.
int PosixShellService::Shell(const std::string& program, int showCode) {
    const std::vector<std::string> arguments = splitCommandLine(program);
    if (!arguments.empty() && findProgram(arguments.front(), kernel_.barDirectory()).error == 0) {
        return kernel_.WinExec(program, showCode);
    }
    std::string terminal = "x-terminal-emulator";
    // A value that splits into no words leaves the default in place.
    if (const char* chosen = std::getenv("KSWRITE_TERMINAL");
        chosen && !splitCommandLine(chosen).empty()) {
        terminal = chosen;
    }
    return kernel_.WinExec(terminal, showCode);
}

}  // namespace ks::platform::posix
