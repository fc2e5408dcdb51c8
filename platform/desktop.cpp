// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop.h"

namespace ks::platform {

namespace {

class NoDesktop : public Desktop {
public:
    int StartProgramFor(const DesktopProgram& /*program*/, int /*showCode*/) override { return 2; }
};

}  // namespace

Desktop& noDesktop() {
    static NoDesktop none;
    return none;
}

}  // namespace ks::platform
