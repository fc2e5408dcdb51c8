// SPDX-License-Identifier: GPL-3.0-or-later
// Keystroke sender against xdotool and a raw XTest floor, side by side in one run, typing
// into the stand-in editor. Usage: keystrokes [runs]   (own Xvfb + openbox unless DISPLAY is set)

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "editor_link/keystroke_script.h"
#include "platform/cp1252.h"
#include "platform/x11/x11_platform.h"
#include "tests/support/key_log.h"
#include "tests/support/xserver.h"

namespace {

using Clock = std::chrono::steady_clock;
using ks::test::LoggedKey;

// Fractional milliseconds, so that sends well under 1 ms still show in the "%.3f ms" column.
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Encodes by range: U+00E9 takes the two-byte branch and gives C3 A9, U+20AC the three-byte one
// and gives E2 82 AC. Three bytes reach no further than U+FFFF, so the text of a case has to stay
// at or below that. The result is what xdotool gets as its text argument.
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

// One character for each byte. The loop variable is unsigned because a plain char may be negative
// for 0x80 and above, which would not index the upper half of the code page.
std::u32string unicode(const std::string& cp1252) {
    std::u32string out;
    for (unsigned char b : cp1252) out.push_back(ks::cp1252::toUnicode(b));
    return out;
}

// Starts a program and returns its pid without waiting; the caller has to wait for it. The
// argument array is built before the fork, leaving the child little to do before exec.
pid_t run(const std::vector<std::string>& argv) {
    // A copy, because execvp wants pointers to writable chars and argv is const. The pointers in
    // args point into these strings, so the copy must not change after they are taken.
    std::vector<std::string> a = argv;
    std::vector<char*> args;
    args.reserve(a.size() + 1);
    for (auto& s : a) args.push_back(s.data());
    // execvp finds the end of the arguments by this null.
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("LC_ALL", "C.UTF-8", 1);  // xdotool reads its text argument as multibyte
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    // Only the parent gets here. A child whose exec fails leaves through _exit(127), which skips
    // the exit handlers and stdio buffers it shares with the parent by copy.
    return pid;
}

// What one case expects: typed text, or for a script the "<key> <mods>" of its key presses.
struct Case {
    std::string name;
    std::u32string text;               // (a), (b)
    // Also the switch between the two kinds of case: when it is empty, the case is scored on text,
    // starts in a fresh paragraph and is run by the floor too; when it is filled, it is scored on
    // presses and the floor is left out.
    std::vector<std::string> presses;  // (c)
    ks::platform::KeyEvents ours;
    std::vector<std::string> xdotool;
    // When filled, these are sent in place of ours, which then stays empty.
    std::vector<ks::platform::KeyEvents> pieces;  // (e): one Send each, back to back
};

// The floor: raw XTest on a connection of its own. Before the clock starts it binds every
// keysym the text lacks (two a keycode, on multimedia keys the cases never use) and lets the
// receiver see the map; timed are only the key events and one sync. Afterwards it puts those
// keycodes back.
class Floor {
public:
    // Reads the whole keyboard map once. This snapshot serves both to look characters up and to
    // put rows back, so it has to be taken before prepare changes anything. The order of calls is
    // findShift once, then prepare, type and restore for each run.
    explicit Floor(xcb_connection_t* c) : c_(c) {
        const xcb_setup_t* setup = xcb_get_setup(c_);
        min_ = setup->min_keycode;
        // Both ends count: keycodes 8 to 255 make 248.
        count_ = setup->max_keycode - setup->min_keycode + 1;
        auto* map = xcb_get_keyboard_mapping_reply(
            c_, xcb_get_keyboard_mapping(c_, min_, static_cast<std::uint8_t>(count_)), nullptr);
        per_ = map->keysyms_per_keycode;
        const xcb_keysym_t* s = xcb_get_keyboard_mapping_keysyms(map);
        // The rows lie end to end: level l of keycode k is at (k - min_) * per_ + l. With min_ 8
        // and per_ 7, keycode 38 starts at 210.
        syms_.assign(s, s + static_cast<std::ptrdiff_t>(count_) * per_);
        std::free(map);
    }

    // Taps for the text; false when it cannot be bound.
    bool prepare(const std::u32string& text) {
        taps_.clear();
        spare_.clear();
        for (int i = 0; i < count_; ++i) {
            // A keycode is spare when its first keysym lies in 0x1008ff00 to 0x1008ffff; the mask
            // drops the low byte for the test.
            const xcb_keysym_t s0 = syms_[static_cast<std::size_t>(i) * per_];
            if ((s0 & 0xffffff00u) == 0x1008ff00u)
                spare_.push_back(static_cast<xcb_keycode_t>(min_ + i));
        }
        std::vector<std::pair<xcb_keysym_t, xcb_keysym_t>> bind;
        std::vector<xcb_keysym_t> pending;
        for (char32_t ch : text) {
            const xcb_keysym_t sym = keysymOf(ch);
            // Characters the layout already has at level 0 or 1 need no binding. Others are queued
            // once however often the text repeats them, since each takes up half a spare keycode.
            if (find(sym)) continue;
            if (std::find(pending.begin(), pending.end(), sym) == pending.end())
                pending.push_back(sym);
        }
        // Pairs the missing keysyms, the first unshifted and the second shifted: 38 of them take
        // 19 keycodes. With an odd number the last keycode gets 0, no symbol, at its shifted
        // level.
        for (std::size_t i = 0; i < pending.size(); i += 2) {
            // Gives up before the first change to the map, so a false return leaves nothing for
            // restore to undo.
            if (bind.size() >= spare_.size()) return false;
            bind.emplace_back(pending[i], i + 1 < pending.size() ? pending[i + 1] : 0);
        }
        for (std::size_t i = 0; i < bind.size(); ++i) {
            const xcb_keysym_t two[2] = {bind[i].first, bind[i].second};
            xcb_change_keyboard_mapping(c_, 1, spare_[i], 2, two);
            bound_.push_back(spare_[i]);
            // From here on find looks in extra_ first, giving the keycode and whether Shift is
            // needed: level 0 without, level 1 with.
            extra_[two[0]] = {spare_[i], 0};
            if (two[1]) extra_[two[1]] = {spare_[i], 1};
        }
        // By now every character is either in the layout or in extra_, so find has an answer for
        // each. The pair is copied, because a layout hit points to base_, which the next hit
        // overwrites.
        for (char32_t ch : text) taps_.push_back(*find(keysymOf(ch)));
        // The server handles a connection's requests in order, so the reply to this query shows
        // that the mapping changes before it have been carried out. The pause after it is for the
        // receiver, which learns of the new map by an event of its own.
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        if (!bound_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return true;
    }

    // Shift is pressed and released around each shifted character by itself, even when its
    // neighbour is shifted too. A lone level 1 tap is therefore four events, a level 0 tap two.
    void type() {
        for (const auto& [code, level] : taps_) {
            if (level)
                xcb_test_fake_input(c_, XCB_KEY_PRESS, shift_, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(c_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(c_, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            if (level)
                xcb_test_fake_input(c_, XCB_KEY_RELEASE, shift_, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                                    0);
        }
        // This round trip is inside the timed part: it flushes the queued events and waits until
        // the server has taken them all.
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }

    // Writes back the full row of per_ keysyms from the snapshot, not just the two that prepare
    // set. Clearing extra_ matters as much: a stale entry would make the next prepare take a
    // character for bound when its keycode no longer carries it.
    void restore() {
        for (xcb_keycode_t code : bound_)
            xcb_change_keyboard_mapping(c_, 1, code, static_cast<std::uint8_t>(per_),
                                        &syms_[static_cast<std::size_t>(code - min_) * per_]);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        if (!bound_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(300));
        bound_.clear();
        extra_.clear();
    }

private:
    // Line ends become Return. Up to U+00FF the keysym equals the character, and above that it is
    // the character with 0x01000000 added, so U+2200 becomes 0x01002200. A key that carries a
    // character only under an older keysym is thus not matched, and the character gets a spare
    // keycode.
    static xcb_keysym_t keysymOf(char32_t c) {
        if (c == '\n' || c == '\r') return 0xff0d;
        return c < 0x100 ? c : (0x01000000u | c);
    }
    // Looks at bindings made by prepare first, then at the snapshot, keycode by keycode and
    // unshifted before shifted. Levels past the second are ignored, since type can only hold
    // Shift. The pointer is good until the next call or the next change to extra_.
    const std::pair<xcb_keycode_t, int>* find(xcb_keysym_t sym) {
        if (auto it = extra_.find(sym); it != extra_.end()) return &it->second;
        for (int i = 0; i < count_; ++i)
            for (int level = 0; level < 2 && level < per_; ++level)
                if (syms_[static_cast<std::size_t>(i) * per_ + level] == sym) {
                    if (sym == 0xffe1) continue;
                    base_ = {static_cast<xcb_keycode_t>(min_ + i), level};
                    return &base_;
                }
        return nullptr;
    }

public:
    // Has to run before type, which presses shift_ for level 1 characters. If several keycodes
    // carry 0xffe1, the last one is kept.
    void findShift() {
        for (int i = 0; i < count_; ++i)
            if (syms_[static_cast<std::size_t>(i) * per_] == 0xffe1)
                shift_ = static_cast<xcb_keycode_t>(min_ + i);
    }

private:
    xcb_connection_t* c_;
    int min_ = 0, count_ = 0, per_ = 0;
    xcb_keycode_t shift_ = 0;
    std::vector<xcb_keysym_t> syms_;
    std::vector<xcb_keycode_t> spare_, bound_;
    std::map<xcb_keysym_t, std::pair<xcb_keycode_t, int>> extra_;
    std::pair<xcb_keycode_t, int> base_;
    std::vector<std::pair<xcb_keycode_t, int>> taps_;
};

// Reduces the log to the form of Case::presses. Modifier keys are dropped as presses of their own
// and show only in the mods of the key they are held for, so it does not matter in which order or
// how often a tool presses them.
std::vector<std::string> pressesOf(const std::vector<LoggedKey>& keys) {
    std::vector<std::string> out;
    for (const auto& k : keys)
        if (k.press && k.key != "Alt" && k.key != "Control" && k.key != "Shift")
            out.push_back(k.key + " " + k.mods);
    return out;
}

// The order counts. kTools is the number of tools, and kFloor, being last, doubles as the number
// without the floor, which main uses for key scripts. kToolNames follows the same order.
enum Tool { kOurs, kXdotool, kFloor, kTools };
const char* const kToolNames[kTools] = {"ours", "xdotool", "floor"};

// The default value is also the answer when the floor cannot bind a text: nothing right and never
// complete.
struct Result {
    std::size_t right = 0, total = 0;
    double deliveredMs = -1;  // -1: never complete
    double sendMs = 0;        // our Send call only
    int mappingChanges = 0;   // during our Send
};

class Bench {
public:
    // The connection serves both the count of mapping changes and the floor, and has to stay open
    // for as long as measure is called.
    Bench(std::string log, ks::platform::x11::X11& x, xcb_connection_t* c)
        : log_(std::move(log)), x_(x), changes_(c), floor_(c) {
        floor_.findShift();
    }

    // A fresh paragraph for the next run: the editor's work per key grows with the paragraph.
    void freshParagraph() {
        // Opened before the Send, so that the Enter cannot reach the log ahead of the reader.
        ks::test::KeyLogTail tail(log_);
        x_.keys().Send(ks::editor_link::parseScript("{ENTER}").events);
        std::vector<LoggedKey> keys;
        for (int i = 0; i < 1000; ++i) {
            for (auto& k : tail.next()) keys.push_back(std::move(k));
            // At least a press and a release have to arrive, with a release last. After about a
            // second of polling the run goes ahead regardless.
            if (keys.size() >= 2 && !keys.back().press) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    // Runs one tool on one case and scores what the receiver logged. Everything that prepares the
    // run comes before t0, and everything that scores it or puts the keyboard back comes after the
    // delivery time is taken.
    Result measure(const Case& c, Tool tool) {
        if (c.presses.empty()) freshParagraph();
        if (tool == kFloor && !floor_.prepare(c.text)) return {};
        // Only what the receiver writes from now on is read, a little at a time: a poll costs
        // what the log grew by, not the whole log.
        ks::test::KeyLogTail tail(log_);
        Result r;
        // Taken after prepare, so the floor's own bindings are not in the baseline's difference.
        const int changesBefore = changes_.count();
        const auto t0 = Clock::now();
        if (tool == kOurs) {
            if (c.pieces.empty()) x_.keys().Send(c.ours);
            for (const auto& piece : c.pieces) x_.keys().Send(piece);
            // Covers all the pieces when there are several, and ends when the last Send returns,
            // which may be before the receiver has logged the keys.
            r.sendMs = ms(Clock::now() - t0);
        } else if (tool == kFloor) {
            floor_.type();
        } else {
            // The clock covers starting the program, its run and its exit. The log is not read
            // until it has exited, so xdotool's delivered time is never shorter than its process.
            const pid_t pid = run(c.xdotool);
            ::waitpid(pid, nullptr, 0);
        }
        // Until everything is there, or nothing new has come for half a second.
        std::size_t lastCount = 0;
        auto lastChange = Clock::now();
        std::vector<LoggedKey> keys;
        while (true) {
            for (auto& k : tail.next()) keys.push_back(std::move(k));
            // Goes by the number of characters or presses, not by whether they are right. A run
            // with wrong characters can thus be complete and still score low.
            const bool complete = c.presses.empty()
                                      ? ks::test::typedText(keys).size() >= c.text.size()
                                      : pressesOf(keys).size() >= c.presses.size();
            // The last release ends delivery. Reading the tail costs microseconds, so this is
            // within a poll (0.1 ms) of when the receiver wrote it.
            if (complete && !keys.empty() && !keys.back().press) {
                r.deliveredMs = ms(Clock::now() - t0);
                break;
            }
            if (keys.size() != lastCount) {
                // Any new event, a modifier or a release included, starts the half second again,
                // so a slow but steady delivery is not cut off.
                lastCount = keys.size();
                lastChange = Clock::now();
            } else if (Clock::now() - lastChange > std::chrono::milliseconds(500)) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        if (tool == kOurs) r.mappingChanges = changes_.count() - changesBefore;
        if (c.presses.empty()) {
            const std::u32string got = ks::test::typedText(keys);
            r.total = c.text.size();
            // Compares position by position, so a lost character also costs those after it: "acd"
            // for "abcd" scores 1 of 4.
            for (std::size_t i = 0; i < r.total && i < got.size(); ++i)
                r.right += got[i] == c.text[i];
            // A complete run has at least the expected length, so this catches surplus characters:
            // 257 for 256 makes the run count as incomplete.
            if (got.size() != c.text.size() && r.deliveredMs >= 0) r.deliveredMs = -1;
        } else {
            const auto got = pressesOf(keys);
            r.total = c.presses.size();
            for (std::size_t i = 0; i < r.total && i < got.size(); ++i)
                r.right += got[i] == c.presses[i];
            if (std::getenv("KS_BENCH_DEBUG"))
                for (const auto& g : got) std::fprintf(stderr, "  got %s\n", g.c_str());
        }
        if (tool == kFloor) {
            // Done after scoring and before any other tool runs, so each one starts from the
            // layout the floor found.
            floor_.restore();
            // Our sender reads the restored map now, not inside its next timed Send.
            x_.keys().Send({});
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let the receiver idle
        return r;
    }

private:
    std::string log_;
    ks::platform::x11::X11& x_;
    ks::test::MappingChanges changes_;
    Floor floor_;
};

// Takes a copy to sort. For an even number it returns the upper of the middle two: 3 for 1, 2, 3,
// 4. An empty list gives -1.
double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // At least one run, also when the argument is 0 or no number, since the means below divide by
    // it.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    // Declared before the connection so that it is destroyed after it. DISPLAY is set before
    // anything connects, because the receiver, xdotool and the probe connection all take the
    // display from the environment.
    std::unique_ptr<ks::test::XServer> server;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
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
    // Started after the log path is in the environment, which the child inherits.
    const pid_t receiver = run({KS_EDITOR});
    ks::platform::Hwnd window = 0;
    // Waits up to about five seconds, 500 tries of 10 ms, for the window to appear.
    for (int i = 0; i < 500 && window == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        window = x->user().FindWindow("MSWRITE_MENU", 0);
    }
    if (window == 0) {
        std::fprintf(stderr, "keystrokes: the stand-in editor did not come up\n");
        ::kill(receiver, SIGTERM);
        return 2;
    }
    // XTest events name no window; they go wherever the keyboard focus is, so the receiver has to
    // be active before the first run.
    x->user().SetActiveWindow(window);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    std::vector<Case> cases;
    {
        // Full of characters that mean something in a key script. literalEvents has to deliver
        // them as plain text, since the expected text is the path itself.
        std::string path = "C:\\Docs~%^+(){}\\";
        const std::string piece = "Reports (2024) {final}~draft+50%^x\\";
        while (path.size() < 256) path += piece;
        // The loop stops at 256 or more; cutting to 255 and adding one letter makes exactly 256.
        path.resize(255);
        path += "i";
        Case a{"(a) 256-char ASCII path",
               unicode(path),
               {},
               ks::editor_link::literalEvents(path),
               {"xdotool", "type", "--delay", "0", path},
               {}};
        cases.push_back(a);
    }
    {
        std::string upper;
        // Of the 128 bytes from 0x80 up, five have no character in cp1252 and are left out, which
        // gives 123. A layout with none of them needs 62 spare keycodes for the floor; with fewer,
        // its row reads 0/123 and incomplete.
        for (int b = 0x80; b <= 0xFF; ++b)
            if (ks::cp1252::toUnicode(static_cast<unsigned char>(b)) != 0)
                upper.push_back(static_cast<char>(b));
        Case b{"(b) 123 cp1252 upper-half chars",
               unicode(upper),
               {},
               ks::editor_link::literalEvents(upper),
               {"xdotool", "type", "--delay", "0", utf8(unicode(upper))},
               {}};
        cases.push_back(b);
    }
    {
        // Characters without case and outside cp1252: two share a slot, so the 38 fit the 19
        // spare keycodes of Xvfb's map, one chunk.
        std::u32string text;
        for (char32_t c = 0x2200; c < 0x2200 + 38; ++c) text.push_back(c);
        ks::platform::KeyEvents events;
        for (char32_t c : text) {
            ks::platform::KeyEvent e;
            e.key = ks::platform::Key::Unicode;
            e.code = c;
            events.push_back(e);
        }
        cases.push_back({"(d) 38 distinct non-ASCII chars",
                         text,
                         {},
                         events,
                         {"xdotool", "type", "--delay", "0", utf8(text)},
                         {}});
    }
    {
        // The percent sign holds Alt and a capital brings Shift, so each letter is expected as one
        // press with Alt+Shift. Nine presses are expected in all.
        const char* script = "%(FO)%(T){DOWN}{DOWN}{DOWN}%(N){HOME}{DEL}";
        Case c{"(c) %(FO)%(T){DOWN}x3%(N){HOME}{DEL}",
               {},
               {"F Alt+Shift", "O Alt+Shift", "T Alt+Shift", "Down -", "Down -", "Down -",
                "N Alt+Shift", "Home -", "Del -"},
               ks::editor_link::parseScript(script).events,
               {"xdotool", "key", "--delay", "0", "alt+shift+f", "alt+shift+o", "alt+shift+t",
                "Down", "Down", "Down", "alt+shift+n", "Home", "Delete"},
               {}};
        cases.push_back(c);
    }
    {
        // A menu walk sent as the bar sends it, a piece at a time: the menu the first piece
        // opens must be there when the next piece arrives.
        Case e{"(e) {F10} {LEFT} {DOWN} x, 4 Sends",
               {},
               {"F10 -", "Left -", "Down -", "X -"},
               {},
               {"xdotool", "key", "--delay", "0", "F10", "Left", "Down", "x"},
               {}};
        for (const char* piece : {"{F10}", "{LEFT}", "{DOWN}", "x"})
            e.pieces.push_back(ks::editor_link::parseScript(piece).events);
        cases.push_back(e);
    }

    // A connection apart from the sender's, so the floor's requests do not queue among those of
    // the code it is measured against.
    xcb_connection_t* probe = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(probe)) return 2;
    Bench bench(log, *x, probe);
    std::printf(
        "keystrokes: %d runs each, display %s, receiver write.exe (Qt %s); every run in a "
        "fresh paragraph, the tools taking turns to go first\n\n",
        runs, std::getenv("DISPLAY"), qVersion());
    std::printf("%-36s %-8s %9s %11s %11s %9s %9s\n", "case", "tool", "right", "delivered",
                "first run", "Send call", "mappings");
    for (const Case& c : cases) {
        const int tools = c.presses.empty() ? kTools : kFloor;  // no floor for a key script
        std::vector<double> t[kTools], send;
        double first[kTools] = {-1, -1, -1};
        std::vector<int> mappings;
        // Starts at the largest value so that the first run replaces it; total takes the largest
        // seen, because a floor that could not bind reports 0.
        std::size_t worst[kTools] = {SIZE_MAX, SIZE_MAX, SIZE_MAX}, total = 0;
        for (int i = 0; i < runs; ++i) {
            for (int k = 0; k < tools; ++k) {
                // Run 0 goes ours, xdotool, floor; run 1 goes xdotool, floor, ours. With two tools
                // they simply alternate.
                const Tool tool = static_cast<Tool>((i + k) % tools);
                const Result r = bench.measure(c, tool);
                total = std::max(total, r.total);
                worst[tool] = std::min(worst[tool], r.right);
                if (r.deliveredMs >= 0) t[tool].push_back(r.deliveredMs);
                if (i == 0) first[tool] = r.deliveredMs;
                if (tool == kOurs) {
                    send.push_back(r.sendMs);
                    mappings.push_back(r.mappingChanges);
                }
            }
        }
        // One incomplete run is enough to withhold the median, which would otherwise be taken over
        // the successful runs alone.
        auto complete = [&](int tool) { return t[tool].size() == static_cast<std::size_t>(runs); };
        for (int tool = 0; tool < tools; ++tool) {
            char right[32], delivered[32], firstRun[32] = "", call[32] = "", maps[32] = "";
            std::snprintf(right, sizeof right, "%zu/%zu", worst[tool], total);
            if (complete(tool))
                std::snprintf(delivered, sizeof delivered, "%.2f ms", median(t[tool]));
            else
                std::snprintf(delivered, sizeof delivered, "incomplete");
            if (first[tool] >= 0) std::snprintf(firstRun, sizeof firstRun, "%.2f ms", first[tool]);
            if (tool == kOurs) {
                std::snprintf(call, sizeof call, "%.3f ms", median(send));
                int sum = 0;
                for (int m : mappings) sum += m;
                // For example, 19 changes in the first of seven runs and none later prints "2.7
                // (1st 19)".
                std::snprintf(maps, sizeof maps, "%.1f (1st %d)", static_cast<double>(sum) / runs,
                              mappings.empty() ? 0 : mappings[0]);
            }
            std::printf("%-36s %-8s %9s %11s %11s %9s %9s\n", tool == 0 ? c.name.c_str() : "",
                        kToolNames[tool], right, delivered, firstRun, call, maps);
        }
        std::string ratios;
        for (int tool : {kFloor, kXdotool}) {
            if (tool >= tools) continue;
            char buf[64];
            // Below 1 means our sender delivered faster. Both tools need every run complete for
            // the ratio to be printed.
            if (complete(kOurs) && complete(tool))
                std::snprintf(buf, sizeof buf, "ours/%s %.2f  ", kToolNames[tool],
                              median(t[kOurs]) / median(t[tool]));
            else
                std::snprintf(buf, sizeof buf, "ours/%s n/a  ", kToolNames[tool]);
            ratios += buf;
        }
        std::printf("%-36s %s\n", "", ratios.c_str());
    }
    xcb_disconnect(probe);
    std::printf(
        "\n(right = the worst run's characters right and in order; delivered = median time "
        "from the start of the send to the receiver's last key event; mappings = keyboard "
        "mapping changes per Send, mean and first run)\n");
    ::kill(receiver, SIGTERM);
    ::waitpid(receiver, nullptr, 0);
    ::unlink(log.c_str());
    ::rmdir(dir);
    // Status 2 is kept for a failed setup; wrong or incomplete runs show only in the table.
    return 0;
}
