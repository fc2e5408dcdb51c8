// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The X11 side of the platform: window lookup, activation, stacking and the XTest keystroke
// sender, on an xcb connection of its own (Qt keeps its connection to itself). No X11 header
// leaks out of this one.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace ks::platform::x11 {

class X11 {
public:
    // Connects to display (nullptr: $DISPLAY). On failure returns nullptr and sets *error to a
    // one-line reason.
    static std::unique_ptr<X11> open(std::string* error, const char* display = nullptr);
    ~X11();
    X11(const X11&) = delete;
    X11& operator=(const X11&) = delete;

    User& user();
    KeystrokeSender& keys();

    // Watches, without blocking, for up to ~10 s for the first managed top-level window whose
    // _NET_WM_PID is pid and asks the window manager to maximize it.
    void maximizeWindowOf(int pid);
    // True while such a watch still runs: a program that ends soon waits for it.
    bool maximizing() const;

    // Whether this copy is the bar of its X screen: it takes the selection _KSWRITE_S<screen>
    // (as a window manager takes WM_S<screen>) unless a running copy owns it. The selection
    // belongs to the server, so every spelling of the display finds it, and it goes with this
    // connection: when the program ends, however it ends, and never with a program it started.
    // Taken under a server grab, so of copies starting at once exactly one gets it.
    bool claimInstance();

    // Starts the key watch (key_watch.h) that mends the keyboard should this program end
    // mid-send.
    void watchKeys();

    // True once the X server has gone away; every call is then a quiet no-op.
    bool broken() const;
    // The same, asked of the server with a round trip: a connection notices the loss only
    // when it next talks to the server.
    bool serverGone();

    // For tests and benchmarks: events read from the connection so far, watches still
    // running, windows whose stacking is still watched.
    std::uint64_t eventsRead() const;
    std::size_t watchCount() const;
    std::size_t stackingWatchCount() const;

    struct Impl;

private:
    explicit X11(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// When the X server goes away, print line (with its newline) and end the process at once,
// whichever connection of the program notices first. Call it once the toolkit is up.
void endOnServerLoss(const char* line);

}  // namespace ks::platform::x11
