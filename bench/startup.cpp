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
    // KSWRITE_BENCH_BAR names another build's kswrite to measure instead of this one;
    // KSWRITE_BENCH_EXTRA=label=path[:label=path...] adds programs (another build's bar or
    // yardstick, say) measured in the same turns.
    const char* bar = std::getenv("KSWRITE_BENCH_BAR");
    fs::copy_file(bar && *bar ? bar : KS_BAR, lone / "kswrite");
    std::vector<std::string> programs = {(lone / "kswrite").string(), KS_MINIMAL};
    std::vector<std::string> names = {"kswrite", "minimal Qt window"};
    // NOLINTNEXTLINE(concurrency-mt-unsafe): read before any thread starts
    if (const char* extra = std::getenv("KSWRITE_BENCH_EXTRA")) {
        std::string rest = extra;
        int n = 0;
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            const std::string item = rest.substr(0, colon);
            rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
            const std::size_t eq = item.find('=');
            if (eq == std::string::npos) continue;
            // Each bar alone in its own directory too.
            const fs::path dir = lone / std::to_string(n++);
            fs::create_directory(dir);
            fs::copy_file(item.substr(eq + 1), dir / fs::path(item.substr(eq + 1)).filename());
            programs.push_back((dir / fs::path(item.substr(eq + 1)).filename()).string());
            names.push_back(item.substr(0, eq));
        }
    }
    const std::size_t count = programs.size();

    std::vector<std::vector<double>> start(count), peak(count), wake(count);
    for (int r = 0; r < runs; ++r) {
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t i = (k + static_cast<std::size_t>(r)) % count;  // taking turns first
            const Sample s = measure(server, probe, programs[i], idleSeconds, elsewhere);
            start[i].push_back(s.startMs);
            peak[i].push_back(static_cast<double>(s.peakKiB));
            wake[i].push_back(s.wakeupsPerSecond);
        }
    }
    fs::remove_all(lone);
    xcb_disconnect(probe);

    std::printf("%d runs, %d s idle each, medians (first frame: min too)\n", runs, idleSeconds);
    std::printf("%-24s %14s %10s %12s %14s\n", "program", "first frame", "min", "peak RSS",
                "idle wake-ups");
    for (std::size_t i = 0; i < count; ++i)
        std::printf("%-24s %11.1f ms %7.1f ms %8.0f KiB %11.2f /s\n", names[i].c_str(),
                    median(start[i]), *std::min_element(start[i].begin(), start[i].end()),
                    median(peak[i]), median(wake[i]));
    for (std::size_t i = 0; i < count; ++i) {
        if (i == 1) continue;
        std::printf("ratio %s/minimal: first frame %.2f (min %.2f), peak RSS %.2f, idle wake-ups ",
                    names[i].c_str(), median(start[i]) / median(start[1]),
                    *std::min_element(start[i].begin(), start[i].end()) /
                        *std::min_element(start[1].begin(), start[1].end()),
                    median(peak[i]) / median(peak[1]));
        if (median(wake[1]) > 0)
            std::printf("%.2f\n", median(wake[i]) / median(wake[1]));
        else
            std::printf("n/a (the minimal window does not wake up at all)\n");
    }
    return 0;
}
