// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/xserver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/cp1252.h"
#include "platform/x11/xcb_xkb.h"
#include "tests/support/cp1252_reference.h"

namespace ks::test {

// Runs a private Xvfb display for tests, optionally with openbox, and inspects or changes its
// state over one xcb connection, probe_. The XServer constructor starts the server, learns the
// display number through a pipe, connects probe_ and then starts the window manager; a step that
// fails leaves its message in error_. Helpers that change server state usually end with a focus
// query, whose reply shows that the server has handled the requests before it. Programs started
// with spawn are kept in pids_ and ended before the server. MappingChanges counts keyboard mapping
// notices on a connection of its own or a borrowed one.
MappingChanges::MappingChanges(xcb_connection_t* c) : c_(c), own_(false) {}

MappingChanges::MappingChanges(const std::string& display)
    : c_(xcb_connect(display.c_str(), nullptr)), own_(true) {}

MappingChanges::~MappingChanges() {
    // A connection handed in by the caller stays open; only one opened here from a display name is
    // closed.
    if (own_) xcb_disconnect(c_);
}

int MappingChanges::count() {
    // The server sends its events and replies in order, so once this reply is in, the notices sent
    // before it are already queued and the poll below finds them without waiting.
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        const auto* m = reinterpret_cast<xcb_mapping_notify_event_t*>(e);
        // The mask drops the top bit, which marks events sent by another client. Notices about
        // modifier or pointer mappings are not counted. count_ is never reset, so the result is a
        // running total.
        if ((e->response_type & 0x7f) == XCB_MAPPING_NOTIFY && m->request == XCB_MAPPING_KEYBOARD)
            ++count_;
        std::free(e);
    }
    return count_;
}

std::string cp1252UpperHalf() {
    std::string s;
    // The counter is an int because an unsigned char would wrap from 0xFF to 0 and the loop would
    // not end.
    for (int b = 0x80; b <= 0xFF; ++b)
        if (cp1252Reference(static_cast<unsigned char>(b)) != 0) s.push_back(static_cast<char>(b));
    return s;
}

namespace {

using Clock = std::chrono::steady_clock;

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t a = r ? r->atom : 0;
    std::free(r);
    return a;
}

xcb_window_t rootOf(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

std::vector<std::uint32_t> cardinals(xcb_connection_t* c, xcb_window_t w, const char* name,
                                     xcb_atom_t type) {
    std::vector<std::uint32_t> out;
    // The length limit is in units of four bytes, so up to 4096 values are read. A missing
    // property or one of another type gives an empty list, just as a failed request does.
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, atom(c, name), type, 0, 4096), nullptr);
    if (r && r->format == 32) {
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
        out.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return out;
}

void endPid(pid_t pid) {
    // kill() takes 0 as the caller's own process group and -1 as every process it may signal, so
    // an unset or failed pid must stop here.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < deadline) {
        const pid_t r = ::waitpid(pid, nullptr, WNOHANG);
        // The child is either reaped now or was reaped earlier (ECHILD). If neither happens within
        // the second, SIGKILL follows and the last waitpid blocks until the child is gone.
        if (r == pid || (r < 0 && errno == ECHILD)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// fork + exec with DISPLAY set; only async-signal-safe calls in the child.
pid_t launch(const std::vector<std::string>& argv, const std::string& display, bool quiet,
             int keepFd = -1) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
            env.emplace_back(*e);
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    env.emplace_back("QT_QPA_PLATFORM=xcb");  // the tests themselves may run offscreen
    // The pointers are collected only once env is complete, since a growing vector moves its
    // strings. All of this happens before the fork, because allocating memory is not
    // async-signal-safe in the child.
    std::vector<char*> envp, args;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> a = argv;
    for (auto& s : a) args.push_back(s.data());
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (quiet) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        // Inherited descriptors are closed so that the child does not hold the test's connections
        // and pipe ends open; keepFd is the one it has to write to.
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != keepFd) ::close(fd);
        ::execvpe(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    // A positive pid only means that the fork worked. A program that cannot be executed shows up
    // later as exit status 127.
    return pid;
}

}  // namespace

bool waitFor(const std::function<bool()>& check, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        // Lets Qt objects in the test process handle their events while the test waits. The check
        // comes before the deadline test, so it runs at least once even with a timeout of 0.
        if (QCoreApplication::instance()) QCoreApplication::processEvents();
        if (check()) return true;
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

XServer::XServer(bool windowManager) {
    int fds[2];
    if (::pipe(fds) != 0) {
        error_ = "pipe failed";
        return;
    }
    // With -displayfd, Xvfb picks a free display number itself and writes it to the pipe, so
    // servers running side by side do not clash. -noreset keeps the server's state when its last
    // client disconnects.
    server_ = launch({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                      "-nolisten", "tcp", "-noreset"},
                     "", true, fds[1]);
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    // The number is complete only at its newline, as a read may return part of it. The parent has
    // closed its write end, so a server that exits early causes end-of-file and ends the loop
    // before the ten seconds are up.
    while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
        if (::poll(&p, 1, 100) <= 0) continue;
        char buf[32];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (number.empty()) {
        error_ = "Xvfb did not start";
        return;
    }
    display_ = ":" + number;
    probe_ = xcb_connect(display_.c_str(), nullptr);
    if (xcb_connection_has_error(probe_)) {
        error_ = "cannot connect to " + display_;
        return;
    }
    if (windowManager) {
        windowManager_ = spawn({"openbox"});
        if (!waitForWindowManager()) error_ = "openbox did not come up";
    }
}

XServer::~XServer() {
    // The newest programs end first, so the window manager, spawned by the constructor, outlives
    // those started after it. The server goes last, after probe_ has been disconnected.
    for (auto it = pids_.rbegin(); it != pids_.rend(); ++it) endPid(*it);
    if (probe_) xcb_disconnect(probe_);
    endPid(server_);
}

pid_t XServer::spawn(const std::vector<std::string>& argv, bool quiet) {
    const pid_t pid = launch(argv, display_, quiet);
    if (pid > 0) pids_.push_back(pid);
    return pid;
}

int XServer::run(const std::vector<std::string>& argv) {
    // The child is waited for right here, without a time limit, and so is not added to pids_. A
    // child ended by a signal gives -1, as does a failed fork.
    const pid_t pid = launch(argv, display_, true);
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void XServer::end(pid_t pid) {
    endPid(pid);
    // Once reaped, the pid may be given to another process, so the destructor must not signal it
    // again.
    std::erase(pids_, pid);
}

void XServer::endServer() {
    endPid(server_);
    // With -1 here, the destructor's endPid call for the server does nothing.
    server_ = -1;
}

bool XServer::waitForWindowManager() {
    const bool check = waitFor(
        [&] {
            // By the EWMH convention, a running window manager names its check window in this root
            // property.
            const auto w =
                cardinals(probe_, rootOf(probe_), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW);
            return !w.empty() && w[0] != 0;
        },
        10000);
    if (!check) return false;
    // openbox announces itself before it takes windows on: ready once a window shown now
    // gets managed.
    const std::uint32_t w = createWindow("probe", "Probe", false);
    bool ready = false;
    // Each round gives the window manager 200 ms, about 10 seconds over all 50. The window is
    // unmapped after a failed round because mapping an already mapped window does nothing, so no
    // new request would reach the window manager.
    for (int attempt = 0; attempt < 50 && !ready; ++attempt) {
        xcb_map_window(probe_, w);
        xcb_flush(probe_);
        ready = waitFor([&] { return managed(w); }, 200);
        if (!ready) xcb_unmap_window(probe_, w);
    }
    xcb_destroy_window(probe_, w);
    std::free(xcb_get_input_focus_reply(probe_, xcb_get_input_focus(probe_), nullptr));
    // Waits for the probe window to leave the client list, so that tests do not come across it
    // there.
    waitFor([&] { return !managed(w); }, 2000);
    return ready;
}

std::uint32_t XServer::createWindow(const std::string& instance, const std::string& cls, bool map,
                                    bool takesFocus) {
    xcb_connection_t* c = probe_;
    const xcb_window_t w = xcb_generate_id(c);
    const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, s->root, 10, 10, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual, 0, nullptr);
    // WM_CLASS holds two strings, each ended by a NUL, and both NULs count in the size: "probe"
    // and "Probe" make 12 bytes.
    std::string wmClass = instance + '\0' + cls + '\0';
    xcb_icccm_set_wm_class(c, w, static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
    xcb_icccm_wm_hints_t hints{};
    // An input hint of 0 tells the window manager that the window does not want to be given the
    // focus.
    xcb_icccm_wm_hints_set_input(&hints, takesFocus ? 1 : 0);
    xcb_icccm_set_wm_hints(c, w, &hints);
    if (map) xcb_map_window(c, w);
    // After this round trip the window exists on the server, so its id can be used from other
    // connections too.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return w;
}

void XServer::destroyWindow(std::uint32_t window) {
    xcb_destroy_window(probe_, window);
    std::free(xcb_get_input_focus_reply(probe_, xcb_get_input_focus(probe_), nullptr));
}

std::string XServer::tool(const std::string& commandLine) {
    std::string out;
    // The shell runs the line, and the DISPLAY assignment covers only its first command; a later
    // command in a pipeline does not get it.
    FILE* p = ::popen(("DISPLAY=" + display_ + " " + commandLine + " 2>/dev/null").c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
    ::pclose(p);
    return out;
}

void XServer::mapWithFreshState(std::uint32_t window) {
    // The property is replaced by an empty list before the map request, so that the window manager
    // finds no states left from an earlier showing.
    xcb_change_property(probe_, XCB_PROP_MODE_REPLACE, window, atom(probe_, "_NET_WM_STATE"),
                        XCB_ATOM_ATOM, 32, 0, nullptr);
    xcb_map_window(probe_, window);
    std::free(xcb_get_input_focus_reply(probe_, xcb_get_input_focus(probe_), nullptr));
}

std::uint32_t XServer::focus() {
    xcb_get_input_focus_reply_t* r =
        xcb_get_input_focus_reply(probe_, xcb_get_input_focus(probe_), nullptr);
    // 0 means either that no window has the focus or that the query failed.
    const std::uint32_t f = r ? r->focus : 0;
    std::free(r);
    return f;
}

namespace {

void sendToRoot(xcb_connection_t* c, xcb_window_t window, const char* type,
                std::initializer_list<std::uint32_t> data) {
    // Zero initialisation matters, as data words the caller does not give go out as 0. The message
    // has room for five.
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = window;
    m.type = atom(c, type);
    std::copy(data.begin(), data.end(), m.data.data32);
    // The window manager listens on the root window with these substructure masks, which is why
    // the message goes there although m.window names another window.
    xcb_send_event(c, 0, rootOf(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&m));
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

}  // namespace

void XServer::askActivation(std::uint32_t window) {
    // The 2 marks the request as coming from a pager, that is, as a direct user action, which
    // window managers tend to honour more readily than an application's own request.
    sendToRoot(probe_, window, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0});
}

bool XServer::windowManagerCaughtUp(int timeoutMs) {
    const std::uint32_t w = createWindow("caught-up", "CaughtUp", false);
    // The window manager answers by setting _NET_FRAME_EXTENTS on the window, even an unmapped
    // one. Messages from one connection arrive in order, so the answer shows that it has also read
    // those sent earlier through probe_.
    sendToRoot(probe_, w, "_NET_REQUEST_FRAME_EXTENTS", {});
    const bool answered = waitFor(
        [&] { return !cardinals(probe_, w, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL).empty(); },
        timeoutMs);
    destroyWindow(w);
    return answered;
}

std::vector<std::string> XServer::wmState(std::uint32_t window) {
    std::vector<std::string> names;
    for (std::uint32_t a : cardinals(probe_, window, "_NET_WM_STATE", XCB_ATOM_ATOM)) {
        xcb_get_atom_name_reply_t* r =
            xcb_get_atom_name_reply(probe_, xcb_get_atom_name(probe_, a), nullptr);
        if (r)
            names.emplace_back(xcb_get_atom_name_name(r),
                               static_cast<std::size_t>(xcb_get_atom_name_name_length(r)));
        std::free(r);
    }
    return names;
}

bool XServer::managed(std::uint32_t window) {
    for (std::uint32_t w : cardinals(probe_, rootOf(probe_), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW))
        if (w == window) return true;
    return false;
}

std::uint32_t XServer::windowOfPid(pid_t pid) {
    // The match relies on the program setting _NET_WM_PID on its window. When a process has
    // several managed windows, the first in the list is returned; 0 means none was found.
    for (std::uint32_t w : cardinals(probe_, rootOf(probe_), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW)) {
        const auto p = cardinals(probe_, w, "_NET_WM_PID", XCB_ATOM_CARDINAL);
        if (!p.empty() && static_cast<pid_t>(p[0]) == pid) return w;
    }
    return 0;
}

std::uint32_t XServer::rootEventMask() {
    xcb_get_window_attributes_reply_t* r = xcb_get_window_attributes_reply(
        probe_, xcb_get_window_attributes(probe_, rootOf(probe_)), nullptr);
    // all_event_masks joins what all clients have selected on the root window, not just what
    // probe_ has.
    const std::uint32_t mask = r ? r->all_event_masks : 0;
    std::free(r);
    return mask;
}

std::vector<std::string> XServer::keysDown() {
    std::vector<std::string> out;
    xcb_query_keymap_reply_t* keys =
        xcb_query_keymap_reply(probe_, xcb_query_keymap(probe_), nullptr);
    if (!keys) return {"(no answer)"};
    const xcb_setup_t* setup = xcb_get_setup(probe_);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        probe_, xcb_get_keyboard_mapping(probe_, setup->min_keycode, static_cast<uint8_t>(count)),
        nullptr);
    for (int code = setup->min_keycode; code <= setup->max_keycode; ++code) {
        // The keymap is a bitmap with one bit per keycode: 50 is bit 2 of byte 6.
        if (!(keys->keys[code / 8] & (1 << (code % 8)))) continue;
        std::string name = "keycode " + std::to_string(code);
        if (map) {
            // The table starts at min_keycode and has keysyms_per_keycode entries per key; the
            // first is the unshifted one. With a minimum of 8 and 7 entries, keycode 50 starts at
            // index 294. Keys not named below keep their "keycode N" form.
            const xcb_keysym_t s = xcb_get_keyboard_mapping_keysyms(
                map)[static_cast<std::ptrdiff_t>(code - setup->min_keycode) *
                     map->keysyms_per_keycode];
            static const std::pair<xcb_keysym_t, const char*> kNames[] = {
                {0xffe1, "Shift_L"},   {0xffe2, "Shift_R"}, {0xffe3, "Control_L"},
                {0xffe4, "Control_R"}, {0xffe9, "Alt_L"},   {0xffea, "Alt_R"}};
            for (const auto& [sym, n] : kNames)
                if (s == sym) name = n;
        }
        out.push_back(name);
    }
    std::free(map);
    std::free(keys);
    return out;
}

namespace {

bool useXkb(xcb_connection_t* c) {
    // The server refuses other XKB requests from a connection until it has negotiated the
    // extension, so each XKB helper calls this first. Doing it again is harmless.
    xcb_xkb_use_extension_reply_t* r =
        xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, 1, 0), nullptr);
    const bool ok = r && r->supported;
    std::free(r);
    return ok;
}

std::string hex(const std::uint8_t* p, std::size_t n) {
    std::string out;
    char buf[4];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", p[i]);
        out += buf;
    }
    return out;
}

}  // namespace

XServer::Locks XServer::locks() {
    Locks l;
    if (!useXkb(probe_)) return l;
    xcb_xkb_get_state_reply_t* st = xcb_xkb_get_state_reply(
        probe_, xcb_xkb_get_state(probe_, XCB_XKB_ID_USE_CORE_KBD), nullptr);
    xcb_xkb_get_indicator_state_reply_t* ind = xcb_xkb_get_indicator_state_reply(
        probe_, xcb_xkb_get_indicator_state(probe_, XCB_XKB_ID_USE_CORE_KBD), nullptr);
    if (st) {
        l.mods = st->lockedMods;
        l.group = st->lockedGroup;
    }
    if (ind) l.leds = ind->state;
    std::free(st);
    std::free(ind);
    return l;
}

void XServer::clearLocks() {
    if (!useXkb(probe_)) return;
    // Mask 0xff with value 0 unlocks all eight modifiers, and the 1 and 0 after them lock the
    // first group. The last three zeros leave latches alone.
    xcb_xkb_latch_lock_state(probe_, XCB_XKB_ID_USE_CORE_KBD, 0xff, 0, 1, 0, 0, 0, 0);
    std::free(xcb_get_input_focus_reply(probe_, xcb_get_input_focus(probe_), nullptr));
}

void XServer::lockGroup(unsigned group) {
    if (!useXkb(probe_)) return;
    // The modifier mask is 0 here, so locks such as Caps Lock stay as they are. Groups count from
    // 0, so 1 is the second layout.
    xcb_xkb_latch_lock_state(probe_, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1,
                             static_cast<std::uint8_t>(group), 0, 0, 0);
    std::free(xcb_get_input_focus_reply(probe_, xcb_get_input_focus(probe_), nullptr));
}

std::vector<std::string> XServer::keymap() {
    // One string per keycode, to which each part below adds its raw bytes in hex, so two calls can
    // be compared key by key. A part without a reply adds nothing.
    std::vector<std::string> out(256);
    if (!useXkb(probe_)) return out;
    // One part a request, so each reply holds a single list.
    for (const std::uint16_t part :
         {XCB_XKB_MAP_PART_KEY_TYPES, XCB_XKB_MAP_PART_KEY_SYMS, XCB_XKB_MAP_PART_KEY_ACTIONS,
          XCB_XKB_MAP_PART_KEY_BEHAVIORS, XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS,
          XCB_XKB_MAP_PART_MODIFIER_MAP, XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP}) {
        xcb_xkb_get_map_reply_t* r =
            xcb_xkb_get_map_reply(probe_,
                                  xcb_xkb_get_map(probe_, XCB_XKB_ID_USE_CORE_KBD, part, 0, 0, 0, 0,
                                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
                                  nullptr);
        if (!r) continue;
        const auto* d = static_cast<const std::uint8_t*>(xcb_xkb_get_map_map(r));
        // The reply length counts four-byte units beyond the first 32 bytes, and the fixed header
        // of this reply takes 40. A length of 10 thus leaves 32 bytes of map data.
        const std::size_t size = r->length * 4u + 32u - 40u;
        auto add = [&](int code, const std::string& what) {
            if (code >= 0 && code < 256) out[static_cast<std::size_t>(code)] += what;
        };
        std::size_t at = 0;
        if (part == XCB_XKB_MAP_PART_KEY_TYPES) {
            out[0] = "types " + hex(d, size);  // keycode 0 does not exist
        } else if (part == XCB_XKB_MAP_PART_KEY_SYMS) {
            for (int k = 0; k < r->nKeySyms && at + 8 <= size; ++k) {
                std::uint16_t syms = 0;  // the keysym count, after types, groups and width
                std::memcpy(&syms, d + at + 6, sizeof syms);
                add(r->firstKeySym + k, " syms " + hex(d + at, 8 + 4u * syms));
                // Records vary in size: 8 bytes of header plus 4 per keysym, so a key with two
                // keysyms takes 16 bytes.
                at += 8 + 4u * syms;
            }
        } else if (part == XCB_XKB_MAP_PART_KEY_ACTIONS) {
            const std::uint8_t* counts = d;
            // The list opens with one count byte per key, padded to a multiple of four, and the
            // 8-byte actions follow: with 5 keys they start at byte 8.
            std::size_t acts = (r->nKeyActions + 3u) & ~3u;
            for (int k = 0; k < r->nKeyActions; ++k) {
                add(r->firstKeyAction + k, " acts " + hex(d + acts, std::size_t{8} * counts[k]));
                acts += std::size_t{8} * counts[k];
            }
        } else if (part == XCB_XKB_MAP_PART_KEY_BEHAVIORS) {
            // This list and the ones below name only the keys that have an entry, each record
            // starting with its keycode, so they are indexed by that byte and not by position.
            for (std::size_t i = 0; i < r->totalKeyBehaviors; ++i)
                add(d[4 * i], " beh " + hex(d + 4 * i, 4));
        } else if (part == XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS) {
            for (std::size_t i = 0; i < r->totalKeyExplicit; ++i)
                add(d[2 * i], " expl " + hex(d + 2 * i, 2));
        } else if (part == XCB_XKB_MAP_PART_MODIFIER_MAP) {
            for (std::size_t i = 0; i < r->totalModMapKeys; ++i)
                add(d[2 * i], " mods " + hex(d + 2 * i, 2));
        } else if (part == XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP) {
            for (std::size_t i = 0; i < r->totalVModMapKeys; ++i)
                add(d[4 * i], " vmods " + hex(d + 4 * i, 4));
        }
        std::free(r);
    }
    return out;
}

int XServer::fillSpareKeycodes() {
    const xcb_setup_t* setup = xcb_get_setup(probe_);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        probe_, xcb_get_keyboard_mapping(probe_, setup->min_keycode, static_cast<uint8_t>(count)),
        nullptr);
    if (!map) return 0;
    const int per = map->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    int filled = 0;
    for (int i = 0; i < count; ++i) {
        bool empty = true;
        // A keycode is spare only if every column is 0; one keysym in any column keeps it as it
        // is.
        for (int col = 0; col < per; ++col) empty = empty && syms[i * per + col] == 0;
        if (!empty) continue;
        // Counting up gives each spare keycode a keysym of its own: 0x01004e00, then 0x01004e01.
        // Keysyms from 0x01000000 up stand for Unicode characters, here from U+4E00.
        const xcb_keysym_t filler = 0x01004e00u + static_cast<xcb_keysym_t>(filled++);
        // Each of these requests makes the server send a mapping notice to its clients, so a
        // MappingChanges on this display counts them as well.
        xcb_change_keyboard_mapping(probe_, 1, static_cast<xcb_keycode_t>(setup->min_keycode + i),
                                    1, &filler);
    }
    std::free(map);
    std::free(xcb_get_input_focus_reply(probe_, xcb_get_input_focus(probe_), nullptr));
    return filled;
}

std::string XServer::receiverPath() {
    char buf[4096];
    // readlink does not add a NUL, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string self(buf, static_cast<std::size_t>(n));
    std::string dir = self.substr(0, self.rfind('/'));
    // Looks beside the running test program first, then in a neighbouring tests directory. The
    // result is empty when neither holds an executable receiver.
    for (const std::string& candidate :
         {dir + "/ks_key_receiver", dir + "/../tests/ks_key_receiver"})
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    return {};
}

}  // namespace ks::test
