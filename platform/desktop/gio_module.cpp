// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/gio_module.h"

#include <type_traits>

#include "platform/desktop/gio_desktop.h"

extern "C" __attribute__((visibility("default"))) ks::platform::Desktop* ks_new_gio_desktop(
    const std::function<void(int pid)>* maximize) {
    return new ks::platform::desktop::GioDesktop(*maximize);
}

// Checked here, where both are seen: the loader calls it through this type.
static_assert(std::is_same_v<decltype(ks_new_gio_desktop), ks::platform::desktop::NewGioDesktop>);
