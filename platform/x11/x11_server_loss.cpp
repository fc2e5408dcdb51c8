// The windowing toolkit talks to the server through Xlib as well; when the server goes away,
// Xlib's default handler prints a paragraph and exits. The bar says one line instead.

#include <X11/Xlib.h>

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
}

}  // namespace ks::platform::x11
