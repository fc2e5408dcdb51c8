// SPDX-License-Identifier: GPL-3.0-or-later
// The bar's start-up and idle cost against a minimal Qt Widgets window, side by side on one
// private X server (Xvfb + openbox). Usage: startup [runs] [idle seconds]
//
// For each program and run: the time from exec to its first window shown (managed by the
// window manager and viewable), its peak RSS once it has settled, and how often its threads
// wake up per second while idle (context switches of all threads over the idle period, with
// the keyboard in another window, as it is when the bar has handed it to the editor). The
// bar runs alone in a directory of its own, so it starts no editor and measures only itself.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/xserver.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Sample {
    double startMs = -1;
    long peakKiB = 0;
    double wakeupsPerSecond = 0;
};

long statusField(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    return 0;
}

// Context switches of every thread of pid so far.
long switches(pid_t pid) {
    long n = 0;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                n += std::stol(line.substr(line.find(':') + 1));
    }
    return n;
}

bool viewable(xcb_connection_t* c, std::uint32_t w) {
    auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool v = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return v;
}

pid_t start(const std::string& program, const std::string& display, const std::string& runtime) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("DISPLAY", display.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::setenv("PATH", "/usr/bin:/bin", 1);
        // Neither program gets a session bus: nothing is started on their behalf, the same
        // for both.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus", 1);
        ::unsetenv("QT_QPA_PLATFORM");
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

Sample measure(ks::test::XServer& server, xcb_connection_t* probe, const std::string& program,
               int idleSeconds, std::uint32_t elsewhere) {
    char pattern[] = "/tmp/ks-startup-XXXXXX";
    const std::string runtime = ::mkdtemp(pattern);
    Sample s;
    const auto t0 = Clock::now();
    const pid_t pid = start(program, server.display(), runtime);
    while (Clock::now() - t0 < std::chrono::seconds(30)) {
        const std::uint32_t w = server.windowOfPid(pid);
        if (w != 0 && viewable(probe, w)) {
            s.startMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));  // settle: first paints, timers set
    // Idle as on a desktop: another window has the keyboard (the bar hands it to the editor),
    // so no caret blinks in the measured program.
    server.tool("xdotool windowactivate --sync " + std::to_string(elsewhere));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long before = switches(pid);
    const auto idleFrom = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    const double idle = std::chrono::duration<double>(Clock::now() - idleFrom).count();
    s.wakeupsPerSecond = static_cast<double>(switches(pid) - before) / idle;
    s.peakKiB = statusField(pid, "VmHWM");
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    fs::remove_all(runtime);
    return s;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int idleSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
    ks::test::XServer server(true);
    if (!server.ok()) {
        std::fprintf(stderr, "startup: %s\n", server.error().c_str());
        return 1;
    }
    xcb_connection_t* probe = xcb_connect(server.display().c_str(), nullptr);
    const std::uint32_t elsewhere = server.createWindow("elsewhere", "Elsewhere");

    // The bar alone in a directory: no write.exe beside it, none on the PATH it gets.
    char pattern[] = "/tmp/ks-startup-bar-XXXXXX";
    const fs::path lone = ::mkdtemp(pattern);
    // KSWRITE_BENCH_BAR names another build's kswrite to compare with.
    const char* bar = std::getenv("KSWRITE_BENCH_BAR");
    fs::copy_file(bar && *bar ? bar : KS_BAR, lone / "kswrite");
    const std::string programs[2] = {(lone / "kswrite").string(), KS_MINIMAL};
    const char* names[2] = {"kswrite", "minimal Qt window"};

    std::vector<double> start[2], peak[2], wake[2];
    for (int r = 0; r < runs; ++r) {
        for (int k = 0; k < 2; ++k) {
            const int i = (r % 2 == 0) ? k : 1 - k;  // the two take turns at going first
            const Sample s = measure(server, probe, programs[i], idleSeconds, elsewhere);
            start[i].push_back(s.startMs);
            peak[i].push_back(static_cast<double>(s.peakKiB));
            wake[i].push_back(s.wakeupsPerSecond);
        }
    }
    fs::remove_all(lone);
    xcb_disconnect(probe);

    std::printf("%d runs, %d s idle each, medians\n", runs, idleSeconds);
    std::printf("%-20s %14s %12s %14s\n", "program", "first frame", "peak RSS", "idle wake-ups");
    for (int i = 0; i < 2; ++i)
        std::printf("%-20s %11.1f ms %8.0f KiB %11.2f /s\n", names[i], median(start[i]),
                    median(peak[i]), median(wake[i]));
    std::printf("ratio kswrite/minimal: first frame %.2f, peak RSS %.2f, idle wake-ups ",
                median(start[0]) / median(start[1]), median(peak[0]) / median(peak[1]));
    if (median(wake[1]) > 0)
        std::printf("%.2f\n", median(wake[0]) / median(wake[1]));
    else
        std::printf("n/a (the minimal window does not wake up at all)\n");
    return 0;
}
