// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/x11_platform.h"

#include <poll.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/x11/x11_internal.h"
#include "platform/x11/x11_key_watch.h"
#include "platform/x11/x11_keys.h"

namespace ks::platform::x11 {

// --- Conn -----------------------------------------------------------------------------------

Conn::~Conn() {
    // The EWMH data goes before the connection it was set up on. ewmhReady is set in open() only
    // after the atoms arrived, so a half-opened Conn just disconnects.
    if (ewmhReady) xcb_ewmh_connection_wipe(&ewmh);
    if (c) xcb_disconnect(c);
}

// Takes ownership of the event and frees it at the end, so a handler must copy whatever it wants
// to keep. Both drain() and awaitOwnChange() hand events here, so the handlers can also run in the
// middle of a wait.
void Conn::dispatch(xcb_generic_event_t* e) {
    ++eventsRead;
    // The top bit marks an event that a client sent with SendEvent; without it such events match
    // like the server's own. An error has type 0, and the xkbEvent != 0 test below keeps it from
    // reaching onXkb.
    const auto type = e->response_type & 0x7f;
    if (type == XCB_SELECTION_REQUEST) {
        // The instance selection holds no data: a client asking for it is told so at once.
        const auto* r = reinterpret_cast<xcb_selection_request_event_t*>(e);
        xcb_selection_notify_event_t refused{};
        refused.response_type = XCB_SELECTION_NOTIFY;
        refused.time = r->time;
        refused.requestor = r->requestor;
        refused.selection = r->selection;
        refused.target = r->target;
        // A property of None is the protocol's refusal. The other fields are copied from the
        // request so that the requestor can match the answer to it.
        refused.property = XCB_NONE;
        xcb_send_event(c, 0, r->requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&refused));
        xcb_flush(c);
    } else if (type == XCB_MAPPING_NOTIFY && onMapping)
        onMapping(*reinterpret_cast<xcb_mapping_notify_event_t*>(e));
    else if (xkbEvent != 0 && type == xkbEvent && onXkb)
        onXkb(*e);
    std::free(e);
}

void Conn::drain() {
    if (!ok()) return;
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) dispatch(e);
}

// Created on first use and never mapped here. It selects property changes because awaitOwnChange()
// waits for exactly those on this window. Stays 0 if the connection has already failed.
xcb_window_t Conn::ownWindow() {
    if (timeWindow_ == 0 && ok()) {
        timeWindow_ = xcb_generate_id(c);
        // The values must follow the order of the mask bits, lowest first: override-redirect, then
        // the event mask.
        const std::uint32_t values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_create_window(c, 0, timeWindow_, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                          values);
    }
    return timeWindow_;
}

// Costs a round trip. For a window that is gone the server answers with an error, which arrives
// here as a null reply.
bool Conn::exists(xcb_window_t w) {
    if (!ok()) return false;
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    std::free(a);
    return a != nullptr;
}

// Walks from the focused window up through its parents, one round trip a level, until it meets w.
// Both outputs are filled before the walk, so they are valid even when the result is false, but
// stay untouched if the focus could not be read. The root itself never matches, since the loop
// stops there before comparing.
bool Conn::focusWithin(xcb_window_t w, xcb_window_t* focus, std::uint8_t* revertTo) {
    if (!ok()) return false;
    xcb_get_input_focus_reply_t* f = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    if (!f) return false;
    xcb_window_t cur = f->focus;
    if (focus) *focus = f->focus;
    if (revertTo) *revertTo = f->revert_to;
    std::free(f);
    for (int depth = 0;
         depth < 64 && cur != XCB_NONE && cur != root && cur != XCB_INPUT_FOCUS_POINTER_ROOT;
         ++depth) {
        if (cur == w) return true;
        xcb_query_tree_reply_t* t = xcb_query_tree_reply(c, xcb_query_tree(c, cur), nullptr);
        if (!t) return false;
        cur = t->parent;
        std::free(t);
    }
    return false;
}

// Gives the ancestor of the focus that is a direct child of the root: with focus in 30, 30 inside
// 20 and 20 on the root, the result is 20. A window manager that reparents puts its frame there,
// so this need not be the client's own window.
xcb_window_t Conn::focusedTopLevel() {
    if (!ok()) return 0;
    xcb_get_input_focus_reply_t* f = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    if (!f) return 0;
    xcb_window_t cur = f->focus;
    std::free(f);
    for (int depth = 0;
         depth < 64 && cur != XCB_NONE && cur != root && cur != XCB_INPUT_FOCUS_POINTER_ROOT;
         ++depth) {
        xcb_query_tree_reply_t* t = xcb_query_tree_reply(c, xcb_query_tree(c, cur), nullptr);
        if (!t) return 0;
        const xcb_window_t parent = t->parent;
        std::free(t);
        if (parent == root) return cur;
        cur = parent;
    }
    return 0;
}

// Waits for a property change of this atom on our own window and returns its server time, or
// XCB_CURRENT_TIME (0) on timeout or a lost connection. The caller must have flushed its request
// first. A negative timeout waits without limit; 0 looks only at what has already arrived.
xcb_timestamp_t Conn::awaitOwnChange(xcb_atom_t atom, int timeoutMs) {
    const xcb_window_t own = ownWindow();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (ok()) {
        // xcb's queue is emptied before sleeping in poll(): events it has already read from the
        // socket would not wake the poll.
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
                if (p->window == own && p->atom == atom) {
                    const xcb_timestamp_t t = p->time;
                    // The awaited event does not pass through dispatch(), so it is counted and
                    // freed here.
                    ++eventsRead;
                    std::free(e);
                    return t;
                }
            }
            dispatch(e);
        }
        int wait = -1;
        if (timeoutMs >= 0) {
            // Worked out anew in each round, so unrelated events do not extend the wait. The cast
            // rounds down: with 0.6 ms left it gives 0 and the wait ends.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) break;
            wait = static_cast<int>(left);
        }
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&fd, 1, wait);
    }
    return XCB_CURRENT_TIME;
}

xcb_timestamp_t Conn::serverTime() {
    if (!ok()) return XCB_CURRENT_TIME;
    // A zero-length append changes nothing but is answered with a PropertyNotify that carries
    // the server's time.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, ownWindow(), XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        0, nullptr);
    xcb_flush(c);
    return awaitOwnChange(XCB_ATOM_WM_NAME, -1);
}

// The reply's content does not matter. The server handles a client's requests in order, so once
// this one is answered all earlier ones have been processed.
void Conn::sync() {
    if (!ok()) return;
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// A true result means the window manager has got past the requests it received before this one. If
// the very first wait times out, wmSilent_ makes later calls return false at once; after one
// answer, a timeout fails only that call.
bool Conn::wmRoundTrip(int timeoutMs) {
    if (!ok() || wmSilent_) return false;
    // The window manager answers a request for frame extents by setting them on the window,
    // even on one it does not manage, and reads its requests in the order the server took them.
    xcb_ewmh_request_frame_extents(&ewmh, screenNumber, ownWindow());
    xcb_flush(c);
    if (awaitOwnChange(ewmh._NET_FRAME_EXTENTS, timeoutMs) != XCB_CURRENT_TIME) {
        wmAnswered_ = true;
        return true;
    }
    // Late once under load is no reason to stop asking; never answered is.
    if (!wmAnswered_) wmSilent_ = true;
    return false;
}

// The root's property names a check window, which must name itself in turn: root to 40 and 40 to
// 40 gives 40. If 40 no longer exists, the second query fails and the result is 0, meaning no
// window manager.
xcb_window_t Conn::wmCheck() {
    if (!ok()) return 0;
    xcb_window_t w = 0;
    if (!xcb_ewmh_get_supporting_wm_check_reply(
            &ewmh, xcb_ewmh_get_supporting_wm_check(&ewmh, root), &w, nullptr))
        return 0;
    // A check window left behind by a window manager that died does not point to itself.
    xcb_window_t self = 0;
    if (!xcb_ewmh_get_supporting_wm_check_reply(&ewmh, xcb_ewmh_get_supporting_wm_check(&ewmh, w),
                                                &self, nullptr) ||
        self != w)
        return 0;
    return w;
}

std::vector<xcb_window_t> Conn::clientList() {
    std::vector<xcb_window_t> out;
    if (!ok()) return out;
    xcb_ewmh_get_windows_reply_t list;
    if (xcb_ewmh_get_client_list_reply(&ewmh, xcb_ewmh_get_client_list(&ewmh, screenNumber), &list,
                                       nullptr)) {
        // Copied out because the list points into the reply, which the wipe frees.
        out.assign(list.windows, list.windows + list.windows_len);
        xcb_ewmh_get_windows_reply_wipe(&list);
    }
    return out;
}

// With a window manager its client list is used as it stands, even when empty. Without one, the
// root's children stand in, leaving out those not viewable and the override-redirect ones such as
// menus and tooltips.
std::vector<xcb_window_t> Conn::topLevels() {
    if (wmCheck() != 0) return clientList();
    std::vector<xcb_window_t> out;
    if (!ok()) return out;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree) return out;
    const xcb_window_t* kids = xcb_query_tree_children(tree);
    const int n = xcb_query_tree_children_length(tree);
    // One round trip for all of them.
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    cookies.reserve(static_cast<std::size_t>(n));
    // All requests go out before the first reply is read. Each cookie is then redeemed; a window
    // destroyed in the meantime gives a null reply and is skipped.
    for (int i = 0; i < n; ++i) cookies.push_back(xcb_get_window_attributes(c, kids[i]));
    for (int i = 0; i < n; ++i) {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c, cookies[static_cast<std::size_t>(i)], nullptr);
        if (a && a->map_state == XCB_MAP_STATE_VIEWABLE && !a->override_redirect)
            out.push_back(kids[i]);
        std::free(a);
    }
    // kids points into this reply, so it has to live until the loops are done.
    std::free(tree);
    return out;
}

// An empty result can mean no states, no such window or a failed connection; the caller cannot
// tell which.
std::vector<xcb_atom_t> Conn::wmState(xcb_window_t w) {
    std::vector<xcb_atom_t> out;
    if (!ok()) return out;
    xcb_ewmh_get_atoms_reply_t atoms;
    if (xcb_ewmh_get_wm_state_reply(&ewmh, xcb_ewmh_get_wm_state(&ewmh, w), &atoms, nullptr)) {
        out.assign(atoms.atoms, atoms.atoms + atoms.atoms_len);
        xcb_ewmh_get_atoms_reply_wipe(&atoms);
    }
    return out;
}

bool Conn::mapped(xcb_window_t w) {
    if (!ok()) return false;
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    // Also true for a mapped window whose ancestor is unmapped, unlike the viewable test in
    // topLevels().
    const bool m = a && a->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(a);
    return m;
}

// --- X11 ------------------------------------------------------------------------------------

struct X11::Impl {
    // Declared first so that it is destroyed last: user, keys and the notifier all depend on the
    // open connection.
    Conn conn;
    bool instanceOwned = false;
    std::unique_ptr<XUser> user;
    std::unique_ptr<XKeys> keys;
    // Reads the connection in the event loop as soon as something arrives.
    std::unique_ptr<QSocketNotifier> readable;
    QMetaObject::Connection beforeSleep;

    ~Impl() {
        // The slot captures this Impl, so it is cut off before any member is destroyed.
        if (beforeSleep) QObject::disconnect(beforeSleep);
    }

    void readWhenEventsArrive() {
        if (!QCoreApplication::instance()) return;  // no event loop to read in
        readable = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(conn.c),
                                                     QSocketNotifier::Read);
        QObject::connect(readable.get(), &QSocketNotifier::activated, readable.get(), [this] {
            conn.drain();
            // A socket whose other end has closed stays readable, so the notifier would fire again
            // and again without this.
            if (!conn.ok()) readable->setEnabled(false);
        });
        // A reply waited for elsewhere may have pulled events into xcb's own queue, where
        // the socket no longer shows them: empty it before the loop sleeps.
        if (auto* dispatcher = QAbstractEventDispatcher::instance())
            beforeSleep = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock,
                                           readable.get(), [this] {
                                               if (conn.ok()) conn.drain();
                                               // The command that activated a window is over.
                                               conn.activated = 0;
                                           });
    }
};

// On failure returns null and sets error if given; the half-built Impl then closes the connection
// itself. A null display falls back to DISPLAY, an empty one fails.
std::unique_ptr<X11> X11::open(std::string* error, const char* display) {
    auto fail = [&](std::string why) -> std::unique_ptr<X11> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    const char* name = display ? display : std::getenv("DISPLAY");
    if (!name || !*name)
        return fail("no X display: DISPLAY is not set (an X11 session or XWayland is needed)");
    auto impl = std::make_unique<Impl>();
    Conn& x = impl->conn;
    // xcb_connect never returns null, so failure shows only in the error check. It also takes the
    // screen from the name: ":0.1" gives 1, and the loop below steps once.
    x.c = xcb_connect(name, &x.screenNumber);
    if (xcb_connection_has_error(x.c))
        return fail(std::string("cannot connect to the X display ") + name);
    const xcb_setup_t* setup = xcb_get_setup(x.c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < x.screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) return fail(std::string("the X display ") + name + " has no such screen");
    x.root = it.data->root;
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(x.c, &x.ewmh);
    if (!cookies || !xcb_ewmh_init_atoms_replies(&x.ewmh, cookies, nullptr))
        return fail(std::string("the X display ") + name + " did not answer");
    x.ewmhReady = true;
    if (!x.ok()) return fail(std::string("lost the X display ") + name);
    impl->user = std::make_unique<XUser>(x);
    impl->keys = std::make_unique<XKeys>(x);
    // Runs before the sender is handed out, so keys left down by a dead copy are released before
    // any Send.
    impl->keys->recover();
    impl->readWhenEventsArrive();
    return std::unique_ptr<X11>(new X11(std::move(impl)));
}

X11::X11(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here, where Impl is complete, as the unique_ptr needs to delete it.
X11::~X11() = default;

User& X11::user() { return *impl_->user; }
KeystrokeSender& X11::keys() { return *impl_->keys; }
void X11::maximizeWindowOf(int pid) { impl_->user->maximizeWindowOf(pid); }

bool X11::maximizing() const { return impl_->user->watching(); }
// One owner per screen: screen 0 uses "_KSWRITE_S0". The server drops the ownership when the
// owner's connection ends, so a copy that crashed does not block the next. Once claimed, later
// calls return true without asking again.
bool X11::claimInstance() {
    Conn& x = impl_->conn;
    if (impl_->instanceOwned || !x.ok()) return impl_->instanceOwned;
    xcb_connection_t* c = x.c;
    const std::string name = "_KSWRITE_S" + std::to_string(x.screenNumber);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
    const xcb_atom_t selection = atom ? atom->atom : XCB_NONE;
    std::free(atom);
    if (selection == XCB_NONE) return false;
    const xcb_window_t own = x.ownWindow();
    // Fetched before the grab because it waits for an event and may run handlers, which would
    // otherwise hold up every other client.
    const xcb_timestamp_t now = x.serverTime();
    // Looked at and taken as one step: no other client runs in between.
    xcb_grab_server(c);
    auto owner = [&] {
        xcb_get_selection_owner_reply_t* r =
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
        const xcb_window_t w = r ? r->owner : XCB_NONE;
        std::free(r);
        return w;
    };
    if (owner() == XCB_NONE) xcb_set_selection_owner(c, own, selection, now);
    // Setting the owner has no reply and the server may ignore it, so the result is read back.
    impl_->instanceOwned = owner() == own;
    xcb_ungrab_server(c);
    if (impl_->instanceOwned) {
        // As a manager announces itself: the new owner, to whoever watches the root window.
        xcb_intern_atom_reply_t* type =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 7, "MANAGER"), nullptr);
        xcb_client_message_event_t manager{};
        manager.response_type = XCB_CLIENT_MESSAGE;
        manager.format = 32;
        manager.window = x.root;
        manager.type = type ? type->atom : XCB_NONE;
        manager.data.data32[0] = now;
        manager.data.data32[1] = selection;
        manager.data.data32[2] = own;
        std::free(type);
        if (manager.type != XCB_NONE)
            xcb_send_event(c, 0, x.root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&manager));
    }
    // If another copy owns the selection, the ungrab may still be queued here; unsent, it would
    // leave the server grabbed and all other clients stalled.
    xcb_flush(c);
    return impl_->instanceOwned;
}

void X11::watchKeys() { startKeyWatch(impl_->conn); }
bool X11::broken() const { return !impl_->conn.ok(); }
bool X11::serverGone() {
    // The round trip brings out a connection that died without being noticed, which broken() alone
    // would not.
    if (impl_->conn.ok()) impl_->conn.sync();
    return !impl_->conn.ok();
}
std::uint64_t X11::eventsRead() const { return impl_->conn.eventsRead; }
std::size_t X11::watchCount() const { return impl_->user->watchCount(); }
std::size_t X11::stackingWatchCount() const { return impl_->user->stackingWatchCount(); }

}  // namespace ks::platform::x11
