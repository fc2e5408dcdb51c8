// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A private X server for tests and benchmarks: Xvfb on a free display (-displayfd), openbox
// when a window manager is wanted, and the programs a test starts on it. Everything started
// here is ended by pid when the object goes. The probe calls talk X directly through a
// connection of the fixture's own, so tests see the server as it is, not as the code under
// test reports it.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace ks::test {

// Counts the keyboard MappingNotify events every plain client gets: one per mapping change.
class MappingChanges {
public:
    explicit MappingChanges(xcb_connection_t* c);         // reads them on c
    explicit MappingChanges(const std::string& display);  // on a connection of its own
    ~MappingChanges();
    MappingChanges(const MappingChanges&) = delete;
    MappingChanges& operator=(const MappingChanges&) = delete;
    // The changes seen so far (a round trip first, so every change asked for before is in).
    int count();

private:
    xcb_connection_t* c_;
    bool own_;
    int count_ = 0;
};

// Every defined byte of the cp1252 upper half: 0x80..0xFF without 0x81, 0x8D, 0x8F, 0x90 and
// 0x9D. The no-break space 0xA0 and the soft hyphen 0xAD are characters like the others.
std::string cp1252UpperHalf();

class XServer {
public:
    explicit XServer(bool windowManager = true);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& display() const { return display_; }

    // Starts a program on this display; stdout and stderr go to /dev/null unless quiet is false.
    pid_t spawn(const std::vector<std::string>& argv, bool quiet = true);
    // Runs a program on this display to its end (xdotool, setxkbmap, ...); its exit status.
    int run(const std::vector<std::string>& argv);
    // Ends one program started here (SIGTERM, then SIGKILL), or the X server itself.
    void end(pid_t pid);
    void endServer();

    // --- probes -----------------------------------------------------------------------------
    // A top-level window with this WM_CLASS, mapped unless told otherwise. One that takes no
    // focus says so in its hints (input false, no WM_TAKE_FOCUS): nothing will give it the focus.
    std::uint32_t createWindow(const std::string& instance, const std::string& cls, bool map = true,
                               bool takesFocus = true);
    void destroyWindow(std::uint32_t window);
    // Runs an X tool (xdotool, xprop) on this display; its standard output.
    std::string tool(const std::string& commandLine);
    // What a toolkit may do on its own map: write _NET_WM_STATE afresh (empty), then map.
    void mapWithFreshState(std::uint32_t window);
    std::uint32_t focus();
    // The window manager started here (openbox), or -1.
    pid_t windowManager() const { return windowManager_; }
    // Asks the window manager to activate a window, as a pager does, without waiting for it.
    void askActivation(std::uint32_t window);
    // Waits until the window manager has acted on every request that reached the server
    // before this call: it answers one for frame extents, sent after them, in its turn.
    bool windowManagerCaughtUp(int timeoutMs = 10000);
    std::vector<std::string> wmState(std::uint32_t window);  // atom names
    bool managed(std::uint32_t window);                      // in _NET_CLIENT_LIST
    std::uint32_t windowOfPid(pid_t pid);                    // managed, by _NET_WM_PID
    // The events some client selects on the root window (the union over all clients).
    std::uint32_t rootEventMask();
    // Keysym names ("Shift_L", ...) of the keys the server holds down.
    std::vector<std::string> keysDown();
    // The keyboard's locked modifiers and locked group, and the indicators (LEDs) that are on.
    struct Locks {
        unsigned mods = 0, group = 0, leds = 0;
        friend bool operator==(const Locks&, const Locks&) = default;
    };
    Locks locks();
    void clearLocks();
    void lockGroup(unsigned group);
    // Every keycode's XKB description (key type per group, keysyms, actions, behavior,
    // explicit components, modifier and virtual modifier map), indexed by keycode.
    std::vector<std::string> keymap();
    // Gives every keycode that has no keysym one (a CJK character), through the core protocol
    // as xmodmap does; how many it filled.
    int fillSpareKeycodes();

    // The key receiver built next to the tests, or empty when it is missing.
    static std::string receiverPath();

private:
    bool waitForWindowManager();
    std::string error_;
    std::string display_;
    pid_t server_ = -1;
    pid_t windowManager_ = -1;
    std::vector<pid_t> pids_;
    xcb_connection_t* probe_ = nullptr;
};

// Repeats check every few milliseconds until it holds or timeoutMs passes; pumps Qt events
// when a Qt application exists.
bool waitFor(const std::function<bool()>& check, int timeoutMs = 5000);

}  // namespace ks::test
