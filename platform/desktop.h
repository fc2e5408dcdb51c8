// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop's own programs, found through their menu entries the freedesktop way: the
// default application of a file type, the entries of a menu category, or known entries.

#include <span>

namespace ks::platform {

struct DesktopProgram {
    const char* defaultFor = nullptr;      // a MIME type whose default application does the job
    std::span<const char* const> entries;  // desktop ids that do it, in order of preference
    const char* category = nullptr;        // a menu category whose entries do it
};

class Desktop {
public:
    virtual ~Desktop() = default;
    // Starts the first program found: the default for the type, then the first installed
    // entry, then an entry of the category. >= 32 when one started, 2 when none is installed,
    // other numbers below 32 when it would not start, as WinExec counts. Show code 3 maximizes
    // its first window.
    virtual int StartProgramFor(const DesktopProgram& program, int showCode) = 0;
};

// A desktop without menu entries: finds nothing.
Desktop& noDesktop();

}  // namespace ks::platform
