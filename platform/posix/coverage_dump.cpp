// SPDX-License-Identifier: GPL-3.0-or-later
// Coverage builds only (KS_COVERAGE): a program's gcov counts reach its .gcda files however it
// ends. gcov writes them at exit(); a program ended by SIGTERM, SIGINT or SIGHUP, or a forked
// child that leaves by _exit or _Exit, would lose them. The link wraps _exit and _Exit
// (--wrap), so every call of ours goes through here.
#include <signal.h>
#include <unistd.h>

#include <initializer_list>

// NOLINTBEGIN(bugprone-reserved-identifier,readability-identifier-naming): the names are
// gcov's and the linker's.
extern "C" {
void __gcov_dump();
[[noreturn]] void __real__exit(int status);
[[noreturn]] void __real__Exit(int status);

[[noreturn]] void __wrap__exit(int status) {
    __gcov_dump();
    __real__exit(status);
}
[[noreturn]] void __wrap__Exit(int status) {
    __gcov_dump();
    __real__Exit(status);
}
}
// NOLINTEND(bugprone-reserved-identifier,readability-identifier-naming)

namespace {

void dumpAndEnd(int signal) {
    __gcov_dump();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Before main: a signal the program was started to ignore stays ignored, and a program that
// sets a handler of its own later keeps its own.
const bool kInstalled = [] {
    for (const int s : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction now {};
        if (::sigaction(s, nullptr, &now) == 0 && now.sa_handler == SIG_DFL)
            ::signal(s, dumpAndEnd);
    }
    return true;
}();

}  // namespace
