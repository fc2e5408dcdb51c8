// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one entry point of the GIO module: a new GioDesktop, owned by the caller.

#include <functional>

#include "platform/desktop.h"

namespace ks::platform::desktop {

using NewGioDesktop = Desktop*(const std::function<void(int pid)>* maximize);
inline constexpr const char* kNewGioDesktop = "ks_new_gio_desktop";

}  // namespace ks::platform::desktop
