// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Starting the key watch (key_watch.h). Shared inside platform/x11/ only.

#include "platform/x11/x11_internal.h"

namespace ks::platform::x11 {

// Starts a watch for the bar whose connection is x, detached from it (its own session, no
// descriptor of the bar's), and reaped here: the watch itself is a grandchild.
void startKeyWatch(Conn& x);

}  // namespace ks::platform::x11
