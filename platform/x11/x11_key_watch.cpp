// SPDX-License-Identifier: GPL-3.0-or-later
// The key watch (key_watch.h): started by the bar, and run in a process of its own.

#include "platform/x11/x11_key_watch.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/x11/key_watch.h"
#include "platform/x11/x11_keys.h"

namespace ks::platform::x11 {

void startKeyWatch(Conn& x) {
    if (!x.ok()) return;
    // The window the watch waits on: it exists on the server before the watch asks for it.
    const xcb_window_t window = x.ownWindow();
    x.sync();
    // Everything the children use is made here: between fork and exec a process with threads
    // may only make the async-signal-safe calls.
    char id[16];
    std::snprintf(id, sizeof id, "%u", static_cast<unsigned>(window));
    char name[sizeof kWatchName];
    std::memcpy(name, kWatchName, sizeof kWatchName);
    char* const argv[] = {name, id, nullptr};
    // Of the bar's environment only what finds and opens the display (and a sanitizer's
    // settings): nothing the bar was told is handed on to a process that outlives it.
    std::vector<std::string> kept;
    for (const char* var :
         {"DISPLAY", "XAUTHORITY", "HOME", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* value = std::getenv(var)) kept.push_back(std::string(var) + '=' + value);
    std::vector<char*> envp;
    envp.reserve(kept.size() + 1);
    for (std::string& v : kept) envp.push_back(v.data());
    envp.push_back(nullptr);
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0) return;
    const pid_t child = ::fork();
    if (child == 0) {
        // Its own session, so a signal for the bar's terminal or process group spares it.
        ::setsid();
        const pid_t watch = ::fork();
        if (watch != 0) ::_exit(watch < 0 ? 1 : 0);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::syscall(SYS_close_range, 3u, ~0u, 0u);
        sigset_t none;
        ::sigemptyset(&none);
        ::pthread_sigmask(SIG_SETMASK, &none, nullptr);
        ::execve("/proc/self/exe", argv, envp.data());
        ::_exit(127);
    }
    ::close(null);
    if (child > 0)
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
}

bool isKeyWatch(int argc, char** argv) {
    return argc == 2 && std::strcmp(argv[0], kWatchName) == 0;
}

int runKeyWatch(int argc, char** argv) {
    if (argc != 2) return 2;
    ::prctl(PR_SET_NAME, kWatchName);
    char* end = nullptr;
    const unsigned long id = std::strtoul(argv[1], &end, 10);
    if (!end || *end != '\0' || id == 0 || id > 0xffffffffUL) return 2;
    const auto bar = static_cast<xcb_window_t>(id);

    Conn x;
    x.c = xcb_connect(nullptr, &x.screenNumber);
    if (!x.ok()) return 1;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(x.c));
    for (int i = 0; i < x.screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) return 1;
    x.root = it.data->root;

    // Watched first and looked for after: a bar gone before the watch asked is gone now.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_generic_error_t* error = xcb_request_check(
        x.c, xcb_change_window_attributes_checked(x.c, bar, XCB_CW_EVENT_MASK, &mask));
    bool gone = error != nullptr;
    std::free(error);
    while (!gone) {
        xcb_generic_event_t* e = xcb_wait_for_event(x.c);
        if (!e) return 0;  // the server is gone, and the keyboard with it
        gone = (e->response_type & 0x7f) == XCB_DESTROY_NOTIFY &&
               reinterpret_cast<xcb_destroy_notify_event_t*>(e)->window == bar;
        std::free(e);
    }
    XKeys keys(x);
    keys.recover();
    x.sync();
    return 0;
}

}  // namespace ks::platform::x11
