// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop's programs through GIO's application lookup (GAppInfo): default applications
// from mimeapps.list, menu entries from the XDG data directories.

#include <functional>

#include "platform/desktop.h"

namespace ks::platform::desktop {

class GioDesktop : public Desktop {
public:
    // maximize asks for the first window of a started process to be maximized.
    explicit GioDesktop(std::function<void(int pid)> maximize);
    int StartProgramFor(const DesktopProgram& program, int showCode) override;

private:
    std::function<void(int pid)> maximize_;
};

}  // namespace ks::platform::desktop
