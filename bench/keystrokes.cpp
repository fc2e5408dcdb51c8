// Keystroke sender against xdotool, side by side in one run, typing into the stand-in editor.
// Usage: keystrokes [runs]   (own Xvfb + openbox unless DISPLAY is set)

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "editor_link/keystroke_script.h"
#include "platform/cp1252.h"
#include "platform/x11/x11_platform.h"
#include "tests/support/key_log.h"
#include "tests/support/xserver.h"

namespace {

using Clock = std::chrono::steady_clock;
using ks::test::LoggedKey;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string utf8(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u32string unicode(const std::string& cp1252) {
    std::u32string out;
    for (unsigned char b : cp1252) out.push_back(ks::cp1252::toUnicode(b));
    return out;
}

pid_t run(const std::vector<std::string>& argv) {
    std::vector<std::string> a = argv;
    std::vector<char*> args;
    args.reserve(a.size() + 1);
    for (auto& s : a) args.push_back(s.data());
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("LC_ALL", "C.UTF-8", 1);  // xdotool reads its text argument as multibyte
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

// What one case expects: typed text, or for a script the "<key> <mods>" of its key presses.
struct Case {
    std::string name;
    std::u32string text;                 // (a), (b)
    std::vector<std::string> presses;    // (c)
    ks::platform::KeyEvents ours;
    std::vector<std::string> xdotool;
};

std::vector<std::string> pressesOf(const std::vector<LoggedKey>& keys) {
    std::vector<std::string> out;
    for (const auto& k : keys)
        if (k.press && k.key != "Alt" && k.key != "Control" && k.key != "Shift")
            out.push_back(k.key + " " + k.mods);
    return out;
}

struct Result {
    std::size_t right = 0, total = 0;
    double deliveredMs = -1;  // -1: never complete
    double sendMs = 0;        // our Send call only
};

class Bench {
public:
    Bench(std::string log, ks::platform::x11::X11& x) : log_(std::move(log)), x_(x) {}

    Result measure(const Case& c, bool ours) {
        const std::size_t before = ks::test::readKeyLog(log_).size();
        Result r;
        const auto t0 = Clock::now();
        if (ours) {
            x_.keys().Send(c.ours);
            r.sendMs = ms(Clock::now() - t0);
        } else {
            const pid_t pid = run(c.xdotool);
            ::waitpid(pid, nullptr, 0);
        }
        // Until everything is there, or nothing new has come for half a second.
        std::size_t lastCount = 0;
        auto lastChange = Clock::now();
        std::vector<LoggedKey> keys;
        while (true) {
            keys = ks::test::readKeyLog(log_);
            keys.erase(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(before));
            const bool complete = c.presses.empty()
                                      ? ks::test::typedText(keys).size() >= c.text.size()
                                      : pressesOf(keys).size() >= c.presses.size();
            // The last release ends delivery.
            if (complete && !keys.empty() && !keys.back().press) {
                r.deliveredMs = ms(Clock::now() - t0);
                break;
            }
            if (keys.size() != lastCount) {
                lastCount = keys.size();
                lastChange = Clock::now();
            } else if (Clock::now() - lastChange > std::chrono::milliseconds(500)) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (c.presses.empty()) {
            const std::u32string got = ks::test::typedText(keys);
            r.total = c.text.size();
            for (std::size_t i = 0; i < r.total && i < got.size(); ++i) r.right += got[i] == c.text[i];
            if (got.size() != c.text.size() && r.deliveredMs >= 0) r.deliveredMs = -1;
        } else {
            const auto got = pressesOf(keys);
            r.total = c.presses.size();
            for (std::size_t i = 0; i < r.total && i < got.size(); ++i) r.right += got[i] == c.presses[i];
            if (std::getenv("KS_BENCH_DEBUG"))
                for (const auto& g : got) std::fprintf(stderr, "  got %s\n", g.c_str());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let the receiver idle
        return r;
    }

private:
    std::string log_;
    ks::platform::x11::X11& x_;
};

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::unique_ptr<ks::test::XServer> server;
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
        server = std::make_unique<ks::test::XServer>(true);
        if (!server->ok()) {
            std::fprintf(stderr, "keystrokes: %s\n", server->error().c_str());
            return 2;
        }
        ::setenv("DISPLAY", server->display().c_str(), 1);
    }
    std::string error;
    auto x = ks::platform::x11::X11::open(&error);
    if (!x) {
        std::fprintf(stderr, "keystrokes: %s\n", error.c_str());
        return 2;
    }
    char dir[] = "/tmp/ks-bench-XXXXXX";
    if (!::mkdtemp(dir)) return 2;
    const std::string log = std::string(dir) + "/keys.log";
    // The stand-in editor is the receiver: it logs every key event it gets.
    ::setenv("KSWRITE_EDITOR_LOG", log.c_str(), 1);
    const pid_t receiver = run({KS_EDITOR});
    ks::platform::Hwnd window = 0;
    for (int i = 0; i < 500 && window == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        window = x->user().FindWindow("MSWRITE_MENU", 0);
    }
    if (window == 0) {
        std::fprintf(stderr, "keystrokes: the stand-in editor did not come up\n");
        ::kill(receiver, SIGTERM);
        return 2;
    }
    x->user().SetActiveWindow(window);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    std::vector<Case> cases;
    {
        std::string path = "C:\\Docs~%^+(){}\\";
        const std::string piece = "Reports (2024) {final}~draft+50%^x\\";
        while (path.size() < 256) path += piece;
        path.resize(255);
        path += "i";
        Case a{"(a) 256-char ASCII path", unicode(path), {},
               ks::editor_link::literalEvents(path), {"xdotool", "type", "--delay", "0", path}};
        cases.push_back(a);
    }
    {
        std::string upper;
        for (int b = 0x80; b <= 0xFF; ++b)
            if (ks::cp1252::toUnicode(static_cast<unsigned char>(b)) != 0)
                upper.push_back(static_cast<char>(b));
        Case b{"(b) 123 cp1252 upper-half chars", unicode(upper), {},
               ks::editor_link::literalEvents(upper),
               {"xdotool", "type", "--delay", "0", utf8(unicode(upper))}};
        cases.push_back(b);
    }
    {
        const char* script = "%(FO)%(T){DOWN}{DOWN}{DOWN}%(N){HOME}{DEL}";
        Case c{"(c) %(FO)%(T){DOWN}x3%(N){HOME}{DEL}",
               {},
               {"F Alt+Shift", "O Alt+Shift", "T Alt+Shift", "Down -", "Down -", "Down -",
                "N Alt+Shift", "Home -", "Del -"},
               ks::editor_link::parseScript(script).events,
               {"xdotool", "key", "--delay", "0", "alt+shift+f", "alt+shift+o", "alt+shift+t",
                "Down", "Down", "Down", "alt+shift+n", "Home", "Delete"}};
        cases.push_back(c);
    }

    Bench bench(log, *x);
    std::printf("keystrokes: %d runs each, display %s, receiver write.exe (Qt %s)\n\n",
                runs, std::getenv("DISPLAY"), qVersion());
    std::printf("%-38s %-8s %9s %12s %10s\n", "case", "tool", "right", "delivered", "Send call");
    for (const Case& c : cases) {
        std::vector<double> t[2], send;
        std::size_t worst[2] = {SIZE_MAX, SIZE_MAX}, total = 0;
        for (int i = 0; i < runs; ++i) {
            for (int tool = 0; tool < 2; ++tool) {
                const Result r = bench.measure(c, tool == 0);
                total = r.total;
                worst[tool] = std::min(worst[tool], r.right);
                if (r.deliveredMs >= 0) t[tool].push_back(r.deliveredMs);
                if (tool == 0) send.push_back(r.sendMs);
            }
        }
        for (int tool = 0; tool < 2; ++tool) {
            char right[32], delivered[32], call[32] = "";
            std::snprintf(right, sizeof right, "%zu/%zu", worst[tool], total);
            if (t[tool].size() == static_cast<std::size_t>(runs))
                std::snprintf(delivered, sizeof delivered, "%.2f ms", median(t[tool]));
            else
                std::snprintf(delivered, sizeof delivered, "incomplete");
            if (tool == 0) std::snprintf(call, sizeof call, "%.3f ms", median(send));
            std::printf("%-38s %-8s %9s %12s %10s\n", tool == 0 ? c.name.c_str() : "",
                        tool == 0 ? "ours" : "xdotool", right, delivered, call);
        }
        if (t[0].size() == static_cast<std::size_t>(runs) &&
            t[1].size() == static_cast<std::size_t>(runs))
            std::printf("%-38s ratio ours/xdotool: %.2f\n", "", median(t[0]) / median(t[1]));
        else
            std::printf("%-38s ratio ours/xdotool: n/a (a tool did not deliver everything)\n", "");
    }
    std::printf("\n(right = the worst run's characters right and in order; delivered = median time "
                "from the start of the send to the receiver's last key event)\n");
    ::kill(receiver, SIGTERM);
    ::waitpid(receiver, nullptr, 0);
    ::unlink(log.c_str());
    ::rmdir(dir);
    return 0;
}
