// SPDX-License-Identifier: GPL-3.0-or-later
// The windowing toolkit talks to the server through Xlib as well; when the server goes away,
// Xlib's default handler prints a paragraph and exits. The bar says one line instead.

#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/x11/x11_platform.h"

namespace ks::platform::x11 {

namespace {
const char* g_line = nullptr;

int onIoError(Display*) {
    if (g_line) std::fputs(g_line, stderr);
    std::fflush(stderr);
    std::_Exit(1);
}
}  // namespace

void endOnServerLoss(const char* line) {
    g_line = line;
    XSetIOErrorHandler(onIoError);
    // A request written after the server closed the socket, before any connection has read
    // the end of it, raises SIGPIPE, which would end the program without a word. Ignored, the
    // write fails instead and the connection reports the loss. Programs the bar starts get
    // every signal back at its default (the posix launcher resets them all).
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace ks::platform::x11
