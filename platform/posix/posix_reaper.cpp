// SPDX-License-Identifier: GPL-3.0-or-later
// Children started here are recorded in a fixed table that the SIGCHLD handler sweeps, so each
// is reaped as soon as it ends, without a thread, and children that other code waits for (Qt,
// libraries, tests) are left to their owners. A slot is 0 when free, -1 while a start is under
// way, and the pid while the child is not yet reaped.

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>

#include "platform/posix/posix_internal.h"

namespace ks::platform::posix {

namespace {

constexpr std::size_t kChildSlots = 1024;
std::atomic<pid_t> gChildren[kChildSlots];
static_assert(std::atomic<pid_t>::is_always_lock_free, "used from a signal handler");
struct sigaction gPreviousAction {};

void onChildEnded(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    reapEndedChildren();
    errno = savedErrno;
    if (gPreviousAction.sa_flags & SA_SIGINFO) {
        if (gPreviousAction.sa_sigaction) gPreviousAction.sa_sigaction(signal, info, context);
    } else if (gPreviousAction.sa_handler != SIG_DFL && gPreviousAction.sa_handler != SIG_IGN) {
        gPreviousAction.sa_handler(signal);
    }
}

}  // namespace

// Whoever clears a slot reaps its child, so no pid is waited for twice.
void reapEndedChildren() {
    for (auto& slot : gChildren) {
        const pid_t pid = slot.load();
        if (pid <= 0) continue;
        siginfo_t info{};
        const int rc = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if (rc == 0 && info.si_pid == 0) continue;  // still running
        if (rc != 0 && errno != ECHILD) continue;   // interrupted: the next sweep has it
        pid_t expected = pid;
        if (!slot.compare_exchange_strong(expected, 0)) continue;
        if (rc == 0) waitpid(pid, nullptr, WNOHANG);
    }
}

void installReaper() {
    static const bool installed = [] {
        struct sigaction previous {};
        sigaction(SIGCHLD, nullptr, &previous);
        const bool autoReaped =
            (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) ||
            (previous.sa_flags & SA_NOCLDWAIT);
        if (autoReaped) return true;  // the kernel already leaves no zombies
        gPreviousAction = previous;
        struct sigaction action {};
        action.sa_sigaction = onChildEnded;
        sigemptyset(&action.sa_mask);
        const bool previousHandles =
            (previous.sa_flags & SA_SIGINFO) || previous.sa_handler != SIG_DFL;
        action.sa_flags = SA_SIGINFO | SA_RESTART |
                          (previousHandles ? (previous.sa_flags & SA_NOCLDSTOP) : SA_NOCLDSTOP);
        return sigaction(SIGCHLD, &action, nullptr) == 0;
    }();
    (void)installed;
}

std::atomic<pid_t>* reserveChildSlot() {
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (auto& slot : gChildren) {
            pid_t expected = 0;
            if (slot.compare_exchange_strong(expected, -1)) return &slot;
        }
        reapEndedChildren();
    }
    return nullptr;
}

}  // namespace ks::platform::posix
