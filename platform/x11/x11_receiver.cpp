// SPDX-License-Identifier: GPL-3.0-or-later
// The keystroke sender's wait for the receiver: a _NET_WM_PING to the focused window, whose
// answer tells it has read every key sent before.

#include <poll.h>
#include <unistd.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cstdlib>

#include "platform/x11/x11_keys.h"

namespace ks::platform::x11 {

// The top-level window that has the focus and answers _NET_WM_PING, or 0. Also 0 for a window
// of this program (a box of the bar): its loop answers only after Send has returned.
xcb_window_t XKeys::pingTarget() {
    xcb_connection_t* c = x_.c;
    auto* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    xcb_window_t w = focus ? focus->focus : XCB_NONE;
    std::free(focus);
    for (int depth = 0;
         w != XCB_NONE && w != XCB_INPUT_FOCUS_POINTER_ROOT && w != x_.root && depth < 8; ++depth) {
        xcb_icccm_get_wm_protocols_reply_t protocols;
        if (xcb_icccm_get_wm_protocols_reply(
                c, xcb_icccm_get_wm_protocols(c, w, x_.ewmh.WM_PROTOCOLS), &protocols, nullptr)) {
            const bool pings =
                std::find(protocols.atoms, protocols.atoms + protocols.atoms_len,
                          x_.ewmh._NET_WM_PING) != protocols.atoms + protocols.atoms_len;
            xcb_icccm_get_wm_protocols_reply_wipe(&protocols);
            if (pings) {
                std::uint32_t pid = 0;
                if (xcb_ewmh_get_wm_pid_reply(&x_.ewmh, xcb_ewmh_get_wm_pid(&x_.ewmh, w), &pid,
                                              nullptr) &&
                    pid == static_cast<std::uint32_t>(::getpid()))
                    return 0;
                return w;
            }
        }
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        w = tree ? tree->parent : XCB_NONE;
        std::free(tree);
    }
    return 0;
}

// The answers go to the root window for the window manager; we listen in only while we wait
// for them, or the desktop's every window move would queue up on our connection.
void XKeys::watchAnswers(bool on) {
    const std::uint32_t mask =
        on ? XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY : 0;
    xcb_change_window_attributes(x_.c, x_.root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x_.c);
}

std::uint32_t XKeys::sendPing(xcb_window_t target) {
    if (target != pinged_) {
        pinged_ = target;
        answered_ = pingSerial_;
    }
    xcb_client_message_event_t ping{};
    ping.response_type = XCB_CLIENT_MESSAGE;
    ping.format = 32;
    ping.window = target;
    ping.type = x_.ewmh.WM_PROTOCOLS;
    ping.data.data32[0] = x_.ewmh._NET_WM_PING;
    ping.data.data32[1] = ++pingSerial_;
    ping.data.data32[2] = target;
    xcb_send_event(x_.c, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ping));
    xcb_flush(x_.c);
    return pingSerial_;
}

// A client answers pings in the order it got them: an answer to a later one answers this too.
bool XKeys::awaitPing(std::uint32_t serial, Clock::time_point deadline) {
    xcb_connection_t* c = x_.c;
    while (x_.ok()) {
        if (static_cast<std::int32_t>(answered_ - serial) >= 0) return true;
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                if (m->type == x_.ewmh.WM_PROTOCOLS && m->data.data32[0] == x_.ewmh._NET_WM_PING &&
                    m->data.data32[2] == pinged_) {
                    if (static_cast<std::int32_t>(m->data.data32[1] - answered_) > 0)
                        answered_ = m->data.data32[1];
                    std::free(e);
                    continue;
                }
            }
            x_.dispatch(e);  // a keymap change, say, is handled as drain handles it
        }
        if (static_cast<std::int32_t>(answered_ - serial) >= 0) return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        // A receiver that has gone answers nothing: looked for now and then.
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(std::min<long long>(left.count() + 1, kGoneLook))) ==
                0 &&
            !x_.exists(pinged_))
            return false;
    }
    return false;
}

// Asks the focused window whether it has read every key sent so far: a client answers
// _NET_WM_PING in turn with the events before it, so the answer means it has. False when it
// cannot be asked or does not answer in time; unlessSilent: nor when it left the last ping
// unanswered, so a hung receiver costs one time-out, not one every Send.
bool XKeys::receiverCaughtUp(bool unlessSilent) {
    const xcb_window_t target = pingTarget();
    if (target == 0 || (unlessSilent && target == silent_)) return false;
    watchAnswers(true);
    const auto sentAt = Clock::now();
    const bool answered = awaitPing(sendPing(target), sentAt + kCatchUp);
    watchAnswers(false);
    if (!answered) {
        silent_ = target;
        return false;
    }
    receiver_.caughtUpAt = sentAt;
    silent_ = 0;
    return true;
}

// Before a Send, for the keys of the last one (see receiver_wait.h). Toolkits answer a ping as
// they read it, before they hand the keys read with it to their widgets: the answer to a
// second ping, read on a later turn of their loop, tells the keys were handled.
void XKeys::awaitReceiver() {
    if (!receiver_.awaitBeforeSend(Clock::now(), kCatchUp)) return;
    if (receiverCaughtUp(true)) receiverCaughtUp(true);
}

}  // namespace ks::platform::x11
