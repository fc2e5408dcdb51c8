// SPDX-License-Identifier: GPL-3.0-or-later
// Telling a program's dialogs from its document windows, and waiting for a dialog to come.

#include <xcb/xcb_icccm.h>

#include <chrono>
#include <thread>

#include "platform/x11/x11_internal.h"

namespace ks::platform::x11 {

namespace {

// Judges a window by its transient-for hint, then by its EWMH type, and polls the top-level
// windows until one passes that test while holding the focus. The wait blocks the calling thread
// and drains events each round; it gives 0 on timeout, a lost connection or another process's
// focused dialog.
constexpr auto kDialogPoll = std::chrono::milliseconds(20);

// 0 means the process is unknown.
std::uint32_t pidOf(Conn& x, xcb_window_t w) {
    std::uint32_t pid = 0;
    if (!xcb_ewmh_get_wm_pid_reply(&x.ewmh, xcb_ewmh_get_wm_pid(&x.ewmh, w), &pid, nullptr))
        return 0;
    return pid;
}

}  // namespace

bool isDialog(Conn& x, xcb_window_t w) {
    if (!x.ok()) return false;
    xcb_window_t owner = XCB_NONE;
    if (xcb_icccm_get_wm_transient_for_reply(x.c, xcb_icccm_get_wm_transient_for(x.c, w), &owner,
                                             nullptr) &&
        owner != XCB_NONE)
        return true;
    if (!x.ewmhReady) return false;
    xcb_ewmh_get_atoms_reply_t types;
    if (!xcb_ewmh_get_wm_window_type_reply(&x.ewmh, xcb_ewmh_get_wm_window_type(&x.ewmh, w), &types,
                                           nullptr))
        return false;
    bool dialog = false;
    for (std::uint32_t i = 0; i < types.atoms_len; ++i)
        dialog = dialog || types.atoms[i] == x.ewmh._NET_WM_WINDOW_TYPE_DIALOG;
    // The reply owns the atoms, so it is released only after the loop has read them.
    xcb_ewmh_get_atoms_reply_wipe(&types);
    return dialog;
}

Hwnd XUser::WaitForDialog(Hwnd owner, int timeoutMs) {
    if (!x_.ok() || owner == 0) return 0;
    const std::uint32_t ownerPid = pidOf(x_, owner);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        x_.drain();
        for (const xcb_window_t w : x_.topLevels()) {
            if (w == owner || !x_.focusWithin(w) || !isDialog(x_, w)) continue;
            // Another program's dialog that took the focus is not the one the keys opened.
            const std::uint32_t pid = pidOf(x_, w);
            // Owner 100 and dialog 200 end the wait early; if either id is 0, the dialog is
            // accepted.
            if (ownerPid != 0 && pid != 0 && pid != ownerPid) return 0;
            return w;
        }
        // Tested after the look, so a timeout of 0 still checks the windows once.
        if (std::chrono::steady_clock::now() >= deadline || !x_.ok()) return 0;
        std::this_thread::sleep_for(kDialogPoll);
    }
}

}  // namespace ks::platform::x11
