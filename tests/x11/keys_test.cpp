// SPDX-License-Identifier: GPL-3.0-or-later
// The XTest keystroke sender typing into a real Qt window on Xvfb + openbox.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <xcb/xtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "editor_link/keystroke_script.h"
#include "platform/cp1252.h"
#include "platform/x11/x11_platform.h"
#include "tests/support/cp1252_reference.h"
#include "tests/support/key_log.h"
#include "tests/support/xserver.h"

namespace {

using ks::editor_link::literalEvents;
using ks::editor_link::parseScript;
using ks::platform::Delivery;
using ks::platform::x11::X11;
using ks::test::LoggedKey;
using ks::test::XServer;

// A client of the test's own on the display: windows, atoms and root properties as another
// program would set them.
struct Client {
    explicit Client(const std::string& display) : c(xcb_connect(display.c_str(), nullptr)) {
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    }
    ~Client() { xcb_disconnect(c); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    xcb_atom_t atom(const char* name) {
        auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        std::free(r);
        return a;
    }
    // A top-level window; pings: it asks for _NET_WM_PING, and never answers one.
    xcb_window_t window(const char* cls, bool pings, bool map = true) {
        const xcb_window_t w = xcb_generate_id(c);
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, 0, 0, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &mask);
        const std::string both = std::string(cls) + '\0' + cls + '\0';
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(both.size()), both.data());
        if (pings) {
            const xcb_atom_t ping = atom("_NET_WM_PING");
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom("WM_PROTOCOLS"), XCB_ATOM_ATOM,
                                32, 1, &ping);
        }
        if (map) xcb_map_window(c, w);
        xcb_flush(c);
        return w;
    }
    // The server's time: a zero-length append to a window's property answers with it.
    std::uint32_t time(xcb_window_t w) {
        xcb_change_property(c, XCB_PROP_MODE_APPEND, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                            nullptr);
        xcb_flush(c);
        while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
            const bool notify = (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            const std::uint32_t t =
                notify ? reinterpret_cast<xcb_property_notify_event_t*>(e)->time : 0;
            std::free(e);
            if (notify) return t;
        }
        return 0;
    }
    void setRoot(const char* name, const std::vector<std::uint32_t>& values) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom(name), XCB_ATOM_CARDINAL, 32,
                            static_cast<std::uint32_t>(values.size()), values.data());
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    bool rootHas(const char* name) {
        auto* r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 16), nullptr);
        const bool has = r && r->type != XCB_NONE;
        std::free(r);
        return has;
    }
    // Once the server has closed the connection of a killed sender, the window its note names
    // is gone; until then the note is rightly taken for a live sender's.
    bool noteWriterGone() {
        return ks::test::waitFor([&] {
            auto* r = xcb_get_property_reply(
                c,
                xcb_get_property(c, 0, root, atom("_KSWRITE_USER_LOCKS"), XCB_ATOM_CARDINAL, 0, 16),
                nullptr);
            xcb_window_t writer = XCB_NONE;
            if (r && r->format == 32 && xcb_get_property_value_length(r) >= 8)
                writer = static_cast<const std::uint32_t*>(xcb_get_property_value(r))[1];
            std::free(r);
            if (writer == XCB_NONE) return true;
            auto* a =
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, writer), nullptr);
            std::free(a);
            return a == nullptr;
        });
    }
    // Waits up to timeoutMs for a client message to one of this client's windows.
    bool clientMessage(int timeoutMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
                const bool message = (e->response_type & 0x7f) == XCB_CLIENT_MESSAGE;
                std::free(e);
                if (message) return true;
            }
            pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&fd, 1, 20);
        }
        return false;
    }
    xcb_connection_t* c;
    xcb_window_t root = 0;
};

xcb_extension_t shmExtension = {"MIT-SHM", 0};

// A client that keeps asking the server for shared memory, as Qt does for the pixels of a window
// it sets up, each answer carrying a file descriptor, and that reads nothing for a while before
// each question, as a toolkit busy setting up a window does. Once its socket is full the server
// holds its events back and sends the next descriptor with the first of them: when that is
// more than a read ahead of the answer, libxcb closes the connection. Its window takes keys and
// answers pings.
class ShmAsker {
public:
    explicit ShmAsker(const std::string& display) : client_(display), c_(client_.c) {
        struct {
            std::uint8_t major, minor;
            std::uint16_t length;
        } version{};
        iovec parts[3];
        parts[2] = {&version, sizeof version};
        const xcb_protocol_request_t query = {1, &shmExtension, 0, 0};
        const unsigned seq = xcb_send_request(c_, XCB_REQUEST_CHECKED, parts + 2, &query);
        auto* r = static_cast<std::uint8_t*>(xcb_wait_for_reply(c_, seq, nullptr));
        // Version 1.2 and later hand out segments as file descriptors.
        std::uint16_t major = 0, minor = 0;
        if (r) {
            std::memcpy(&major, r + 8, 2);
            std::memcpy(&minor, r + 10, 2);
        }
        std::free(r);
        fds_ = major > 1 || (major == 1 && minor >= 2);
        if (!fds_) return;
        window_ = client_.window("KsShmAsker", true);
        protocols_ = client_.atom("WM_PROTOCOLS");
        const std::uint32_t keys = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
        xcb_change_window_attributes(c_, window_, XCB_CW_EVENT_MASK, &keys);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        thread_ = std::thread([this] { ask(); });
    }
    ~ShmAsker() { stop(); }
    ShmAsker(const ShmAsker&) = delete;
    ShmAsker& operator=(const ShmAsker&) = delete;

    bool handsOutFds() const { return fds_; }
    xcb_window_t window() const { return window_; }
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    bool lost() const { return xcb_connection_has_error(c_) != 0; }
    int segments() const { return segments_; }

private:
    void ask() {
        while (!stop_ && !lost()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            struct {
                std::uint8_t major, minor;
                std::uint16_t length;
                std::uint32_t seg, size;
                std::uint8_t readOnly, pad[3];
            } create{0, 0, 0, xcb_generate_id(c_), 4096, 0, {}};
            iovec parts[3];
            parts[2] = {&create, sizeof create};
            const xcb_protocol_request_t request = {1, &shmExtension, 7, 0};
            const unsigned seq = xcb_send_request(c_, XCB_REQUEST_CHECKED | XCB_REQUEST_REPLY_FDS,
                                                  parts + 2, &request);
            auto* r = static_cast<xcb_generic_reply_t*>(xcb_wait_for_reply(c_, seq, nullptr));
            if (!r) break;
            if (r->pad0 == 1) {
                ::close(xcb_get_reply_fds(c_, r, 32)[0]);
                ++segments_;
            }
            std::free(r);
            struct {
                std::uint8_t major, minor;
                std::uint16_t length;
                std::uint32_t seg;
            } detach{0, 0, 0, create.seg};
            parts[2] = {&detach, sizeof detach};
            const xcb_protocol_request_t done = {1, &shmExtension, 2, 1};
            xcb_send_request(c_, 0, parts + 2, &done);
            while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
                // A ping is answered as a toolkit answers it: in turn with the keys.
                if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                    if (m->type == protocols_) {
                        m->window = client_.root;
                        xcb_send_event(c_, 0, client_.root,
                                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY |
                                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                                       reinterpret_cast<const char*>(m));
                    }
                }
                std::free(e);
            }
        }
    }

    Client client_;
    xcb_connection_t* c_;
    bool fds_ = false;
    xcb_window_t window_ = 0;
    xcb_atom_t protocols_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> segments_{0};
};

std::u32string unicode(const std::string& cp1252) { return ks::test::cp1252Text(cp1252); }

class KeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new XServer(true);
        ASSERT_TRUE(server_->ok()) << server_->error();
        const std::string receiver = XServer::receiverPath();
        ASSERT_FALSE(receiver.empty()) << "ks_key_receiver is not built";
        char dir[] = "/tmp/ks-keys-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        log_ = std::string(dir) + "/keys.log";
        server_->spawn({receiver, log_}, false);
        std::string error;
        x_ = X11::open(&error, server_->display().c_str()).release();
        ASSERT_NE(x_, nullptr) << error;
        ASSERT_TRUE(
            ks::test::waitFor([] { return x_->user().FindWindow("KsKeyReceiver", 0) != 0; }));
        window_ = x_->user().FindWindow("KsKeyReceiver", 0);
    }
    static void TearDownTestSuite() {
        delete x_;
        delete server_;
        // The receiver ended with its server: its log and folder go with it.
        if (!log_.empty()) std::filesystem::remove_all(std::filesystem::path(log_).parent_path());
    }
    void SetUp() override {
        ASSERT_NE(window_, 0u);
        x_->user().SetActiveWindow(window_);
        seen_ = ks::test::readKeyLog(log_).size();
    }

    // The key lines logged since the test began, once count presses have arrived.
    std::vector<LoggedKey> arrived(std::size_t presses, int timeoutMs = 5000) {
        std::vector<LoggedKey> keys;
        ks::test::waitFor(
            [&] {
                keys = ks::test::readKeyLog(log_);
                keys.erase(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(seen_));
                std::size_t n = 0;
                for (const auto& k : keys) n += k.press && !k.text.empty() ? 1 : 0;
                return n >= presses;
            },
            timeoutMs);
        return keys;
    }
    std::u32string typed(std::size_t chars) { return ks::test::typedText(arrived(chars)); }

    static XServer* server_;
    static X11* x_;
    static std::string log_;
    static std::uint32_t window_;
    std::size_t seen_ = 0;
};

XServer* KeysTest::server_ = nullptr;
X11* KeysTest::x_ = nullptr;
std::string KeysTest::log_;
std::uint32_t KeysTest::window_ = 0;

TEST_F(KeysTest, EveryUpperHalfCharacterArrivesInOrder) {
    const std::string text = ks::test::cp1252UpperHalf();
    ASSERT_EQ(text.size(), 123u);
    x_->keys().Send(literalEvents(text));
    EXPECT_EQ(ks::test::describe(typed(text.size())), ks::test::describe(unicode(text)));
}

// Long Sends into a receiver that now and then reads nothing for a while and then asks for
// shared memory: the receiver keeps its connection.
TEST_F(KeysTest, AClientAskingForSharedMemoryKeepsItsConnectionWhileKeysArrive) {
    ShmAsker asker(server_->display());
    if (!asker.handsOutFds()) GTEST_SKIP() << "the server hands out no shared memory as fds";
    x_->user().SetActiveWindow(asker.window());
    Client probe(server_->display());
    ASSERT_TRUE(ks::test::waitFor([&] {
        auto* f = xcb_get_input_focus_reply(probe.c, xcb_get_input_focus(probe.c), nullptr);
        const bool focused = f && f->focus == asker.window();
        std::free(f);
        return focused;
    }));
    std::string text = ks::test::cp1252UpperHalf();
    for (int i = 0; i < 8; ++i) text += "Path\\With Capitals~%^+(){}[] ";
    for (int i = 0; i < 6 && !asker.lost(); ++i)
        ASSERT_EQ(Delivery::Typed, x_->keys().Send(literalEvents(text)));
    asker.stop();
    EXPECT_FALSE(asker.lost());
    EXPECT_GT(asker.segments(), 0);
}

TEST_F(KeysTest, LiteralTextKeepsScriptCharactersAndCase) {
    const std::string text = "C:\\Docs\\~%^+(){}[] Mixed Case.wri";
    x_->keys().Send(literalEvents(text));
    EXPECT_EQ(ks::test::describe(typed(text.size())), ks::test::describe(unicode(text)));
}

TEST_F(KeysTest, ScriptsTypeKeysWithTheirModifiers) {
    struct Case {
        const char* script;
        std::vector<std::string> presses;  // "<key> <mods>" of the non-modifier presses
    };
    const Case cases[] = {
        {"%(FS)", {"F Alt+Shift", "S Alt+Shift"}},
        {"%(cp)", {"C Alt", "P Alt"}},
        {"%M{DOWN}", {"M Alt+Shift", "Down -"}},
        {"^+{HOME}", {"Home Ctrl+Shift"}},
        {"A:~", {"A Shift", ": Shift", "Return -"}},
        {"{F3}{F4}{F5}{END}{DEL}{TAB}", {"F3 -", "F4 -", "F5 -", "End -", "Del -", "Tab -"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        seen_ = ks::test::readKeyLog(log_).size();
        const auto parsed = parseScript(c.script);
        ASSERT_TRUE(parsed.ok());
        x_->keys().Send(parsed.events);
        std::vector<std::string> got;
        ks::test::waitFor([&] {
            got.clear();
            auto keys = ks::test::readKeyLog(log_);
            for (std::size_t i = seen_; i < keys.size(); ++i)
                if (keys[i].press && keys[i].key != "Alt" && keys[i].key != "Control" &&
                    keys[i].key != "Shift")
                    got.push_back(keys[i].key + " " + keys[i].mods);
            return got.size() >= c.presses.size();
        });
        EXPECT_EQ(got, c.presses);
        EXPECT_EQ(server_->keysDown(), std::vector<std::string>{});
    }
}

TEST_F(KeysTest, SendsArriveInOrderAndReuseBindings) {
    // More distinct missing characters than the server has spare keycodes, in several
    // Sends: bindings are reused between them and nothing is garbled.
    const std::string all = ks::test::cp1252UpperHalf();
    std::string expected;
    const std::string pieces[] = {all.substr(60), "{F10}", all.substr(0, 60), "x",
                                  all.substr(30, 50)};
    for (const std::string& p : pieces) {
        if (p == "{F10}") {
            x_->keys().Send(parseScript(p).events);
            continue;
        }
        x_->keys().Send(literalEvents(p));
        expected += p;
    }
    const auto keys = arrived(expected.size());
    EXPECT_EQ(ks::test::describe(ks::test::typedText(keys)), ks::test::describe(unicode(expected)));
    // F10 came between the first and the second piece.
    std::size_t chars = 0;
    bool f10 = false;
    for (const auto& k : keys) {
        if (!k.press) continue;
        if (k.key == "F10") {
            f10 = true;
            EXPECT_EQ(chars, all.size() - 60);
        }
        chars += k.text.size();
    }
    EXPECT_TRUE(f10);
    EXPECT_EQ(server_->keysDown(), std::vector<std::string>{});
}

TEST_F(KeysTest, DeliveredWhenTheSenderExitsRightAfter) {
    std::string text;
    for (int i = 0; i < 8; ++i) text += "Path\\with~%^+(){}\xE9\x80\x99 ";
    const pid_t child = ::fork();
    if (child == 0) {
        std::string error;
        auto x = X11::open(&error, server_->display().c_str());
        if (!x) ::_exit(3);
        x->keys().Send(literalEvents(text));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ks::test::describe(typed(text.size())), ks::test::describe(unicode(text)));
    EXPECT_EQ(server_->keysDown(), std::vector<std::string>{});
}

// The editor, busy, dies while the sender waits for it, and the focus falls to another window
// (the bar's): the rest of the script goes nowhere, and the sender says the focus was lost.
TEST_F(KeysTest, NothingIsTypedOnceTheFocusHasLeftTheActivatedWindow) {
    Client editor(server_->display());
    const xcb_window_t busy = editor.window("KsBusyEditor", true);
    ASSERT_TRUE(ks::test::waitFor([&] { return server_->managed(busy); }));
    ASSERT_EQ(x_->user().SetActiveWindow(window_), ks::platform::Activation::Focused);
    seen_ = ks::test::readKeyLog(log_).size();
    ASSERT_EQ(Delivery::Typed,
              x_->keys().Send(literalEvents("x")));  // recent keys: the next Send waits
    ASSERT_EQ(x_->user().SetActiveWindow(busy), ks::platform::Activation::Focused);
    bool asked = false;
    std::thread dies([&] {
        // Asked whether it has read the keys: it is gone, and the receiver has the focus.
        asked = editor.clientMessage(5000);
        if (!asked) return;
        xcb_destroy_window(editor.c, busy);
        xcb_set_input_focus(editor.c, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(editor.c, xcb_get_input_focus(editor.c), nullptr));
    });
    const Delivery delivery = x_->keys().Send(parseScript("b{F3}").events);
    dies.join();
    ASSERT_TRUE(asked) << "the sender did not wait for the busy window";
    EXPECT_EQ(delivery, Delivery::ReceiverGone);
    ASSERT_EQ(x_->user().SetActiveWindow(window_), ks::platform::Activation::Focused);
    ASSERT_EQ(x_->keys().Send(literalEvents("Z")), Delivery::Typed);
    EXPECT_EQ(x_->keys().Send(literalEvents("Z")), Delivery::Typed);
    const std::vector<LoggedKey> keys = arrived(3);
    EXPECT_EQ(ks::test::describe(ks::test::typedText(keys)), ks::test::describe(U"xZZ"));
    for (const auto& k : keys) EXPECT_NE(k.key, "F3");
    EXPECT_EQ(server_->keysDown(), std::vector<std::string>{});
}

// An editor that dies while a long Send goes in: the server closes its connection as soon as it
// polls, grab or not (it does while a repeated key waits for its own time), and the focus
// reverts. What is left of the Send goes nowhere, not to the window under the pointer.
TEST_F(KeysTest, TheRestOfASendToAnEditorThatDiesGoesToNoOtherWindow) {
    ASSERT_EQ(
        server_->run({"xdotool", "mousemove", "--window", std::to_string(window_), "20", "20"}), 0);
    auto editor = std::make_unique<Client>(server_->display());
    const xcb_window_t dying = editor->window("KsDyingEditor", false);
    ASSERT_TRUE(ks::test::waitFor([&] { return server_->managed(dying); }));
    ASSERT_EQ(x_->user().SetActiveWindow(dying), ks::platform::Activation::Focused);
    // As window managers set it: once the window is gone, the keys go where the pointer is.
    xcb_set_input_focus(editor->c, XCB_INPUT_FOCUS_POINTER_ROOT, dying, XCB_CURRENT_TIME);
    const std::uint32_t keys = XCB_EVENT_MASK_KEY_PRESS;
    xcb_change_window_attributes(editor->c, dying, XCB_CW_EVENT_MASK, &keys);
    std::free(xcb_get_input_focus_reply(editor->c, xcb_get_input_focus(editor->c), nullptr));
    std::thread dies([&] {
        int presses = 0;
        while (xcb_generic_event_t* e = xcb_wait_for_event(editor->c)) {
            presses += (e->response_type & 0x7f) == XCB_KEY_PRESS ? 1 : 0;
            std::free(e);
            if (presses == 20) break;
        }
        editor.reset();  // its connection closed, as a killed program's is
    });
    // Each press of a key pressed again waits for a time of its own.
    const Delivery delivery = x_->keys().Send(literalEvents(std::string(1500, 'd')));
    dies.join();
    EXPECT_EQ(delivery, Delivery::ReceiverGone);
    ASSERT_EQ(x_->user().SetActiveWindow(window_), ks::platform::Activation::Focused);
    ASSERT_EQ(x_->keys().Send(literalEvents("Z")), Delivery::Typed);
    EXPECT_EQ(ks::test::describe(ks::test::typedText(arrived(1))), ks::test::describe(U"Z"));
}

// The same receiver under keyboard layouts, options and locks a user may have; each test leaves
// the keyboard as a fresh server has it.
class KeyboardTest : public KeysTest {
protected:
    void TearDown() override {
        server_->clearLocks();
        server_->run({"setxkbmap", "-layout", "us", "-option", ""});
    }
};

struct LockCase {
    const char* name;
    std::vector<std::vector<std::string>> setUp;  // commands run on the display first
    bool locked;                                  // whether a lock is on after them
};

class LockTest : public KeyboardTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(LockTest, CharactersArriveAsWrittenAndTheLockStays) {
    for (const auto& command : GetParam().setUp) ASSERT_EQ(server_->run(command), 0);
    const XServer::Locks before = server_->locks();
    EXPECT_EQ(before.mods != 0, GetParam().locked);
    seen_ = ks::test::readKeyLog(log_).size();
    // Letters of both cases, digits and punctuation (Shift Lock shifts them too), accented
    // capitals and sharp s, a script character typed literally.
    const std::string text = "Mon. January 5, 2004 12:30 PM \xC0\xE0\xDF\xC9\xE9\xA9\x80 C:\\a~b";
    ASSERT_EQ(Delivery::Typed, x_->keys().Send(literalEvents(text)));
    EXPECT_EQ(ks::test::describe(typed(text.size())), ks::test::describe(unicode(text)));
    EXPECT_EQ(server_->locks(), before);
    EXPECT_EQ(server_->keysDown(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Keyboards, LockTest,
    ::testing::Values(
        LockCase{"CapsLock", {{"xdotool", "key", "Caps_Lock"}}, true},
        LockCase{"ShiftLock",
                 {{"setxkbmap", "-option", "caps:shiftlock"}, {"xdotool", "key", "Shift_Lock"}},
                 true},
        LockCase{"CapsInternal",
                 {{"setxkbmap", "-option", "caps:internal"}, {"xdotool", "key", "Caps_Lock"}},
                 true},
        LockCase{"German", {{"setxkbmap", "de"}}, false},
        LockCase{"GermanCapsLock", {{"setxkbmap", "de"}, {"xdotool", "key", "Caps_Lock"}}, true},
        LockCase{"NumLock", {{"xdotool", "key", "Num_Lock"}}, true}),
    [](const auto& row) { return std::string(row.param.name); });

// More characters than the spare keycodes hold two at a time, under a layout of two groups with
// the second locked: bound in one mapping change, each typed in its slot's group, and the
// user's group is locked again after the keys.
TEST_F(KeyboardTest, ManyCharactersTakeOneMappingChangeAndTheGroupStays) {
    ASSERT_EQ(server_->run({"setxkbmap", "-layout", "us,de"}), 0);
    server_->lockGroup(1);
    const XServer::Locks before = server_->locks();
    ASSERT_EQ(before.group, 1u);
    // The first Send may find the slots holding others; the second binds them anew.
    ASSERT_EQ(Delivery::Typed, x_->keys().Send(literalEvents("x")));
    // 72 slots: ten pairs of signs without case, the cp1252 upper half (34 case pairs, 55
    // without case); Xvfb's 19 spare keycodes hold 76.
    std::u32string want;
    for (char32_t c = 0x2200; c < 0x2200 + 20; ++c) want.push_back(c);
    want += unicode(ks::test::cp1252UpperHalf()) + U"Zy";
    arrived(1);
    seen_ = ks::test::readKeyLog(log_).size();
    ks::test::MappingChanges changes(server_->display());
    const int changesBefore = changes.count();
    ASSERT_EQ(Delivery::Typed, x_->keys().Send(literalEvents(want)));
    EXPECT_EQ(ks::test::describe(typed(want.size())), ks::test::describe(want));
    EXPECT_LE(changes.count() - changesBefore, 1);
    EXPECT_EQ(server_->locks(), before);
    EXPECT_EQ(server_->keysDown(), std::vector<std::string>{});
}

// A layout of three groups keeps three once many characters were bound in the spare
// keycodes' groups: the user's next-group key is back at the first after three presses.
TEST_F(KeyboardTest, TheUsersNextGroupKeyStillCyclesThroughTheUsersGroups) {
    ASSERT_EQ(server_->run({"setxkbmap", "-layout", "us,de,fr", "-option", "grp:menu_toggle"}), 0);
    ASSERT_EQ(Delivery::Typed, x_->keys().Send(literalEvents("x")));
    arrived(1);
    std::u32string many;
    for (char32_t c = 0x2200; c < 0x2200 + 20; ++c) many.push_back(c);
    many += unicode(ks::test::cp1252UpperHalf());
    seen_ = ks::test::readKeyLog(log_).size();
    ASSERT_EQ(Delivery::Typed, x_->keys().Send(literalEvents(many)));
    EXPECT_EQ(ks::test::describe(typed(many.size())), ks::test::describe(many));
    ASSERT_EQ(server_->locks().group, 0u);
    // The Menu key, which the option makes the next-group key.
    Client user(server_->display());
    const xcb_setup_t* setup = xcb_get_setup(user.c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto* map = xcb_get_keyboard_mapping_reply(
        user.c,
        xcb_get_keyboard_mapping(user.c, setup->min_keycode, static_cast<std::uint8_t>(count)),
        nullptr);
    ASSERT_NE(map, nullptr);
    xcb_keycode_t next = 0;
    for (int k = 0; k < count && next == 0; ++k)
        if (xcb_get_keyboard_mapping_keysyms(
                map)[static_cast<std::size_t>(k) * map->keysyms_per_keycode] == 0xfe08)
            next = static_cast<xcb_keycode_t>(setup->min_keycode + k);
    std::free(map);
    ASSERT_NE(next, 0);
    for (unsigned press = 1; press <= 3; ++press) {
        for (const auto type : {XCB_KEY_PRESS, XCB_KEY_RELEASE})
            xcb_test_fake_input(user.c, type, next, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        std::free(xcb_get_input_focus_reply(user.c, xcb_get_input_focus(user.c), nullptr));
        EXPECT_EQ(server_->locks().group, press % 3) << press;
    }
}

TEST_F(KeyboardTest, WithoutASpareKeycodeAScriptIsTypedWholeOrNotAtAll) {
    // A fresh keymap with every keycode given a keysym: nothing is left to bind.
    ASSERT_EQ(server_->run({"setxkbmap", "-layout", "us"}), 0);
    ASSERT_GT(server_->fillSpareKeycodes(), 0);
    seen_ = ks::test::readKeyLog(log_).size();
    EXPECT_EQ(x_->keys().Send(literalEvents("abc \xE9 def")), Delivery::NoKeycode);
    EXPECT_EQ(x_->keys().Send(parseScript("%(FS)\xA9").events), Delivery::NoKeycode);
    // What the keymap has is still typed, and it is the first thing that arrives.
    ASSERT_EQ(Delivery::Typed, x_->keys().Send(literalEvents("Mixed 12")));
    EXPECT_EQ(ks::test::describe(typed(8)), ks::test::describe(U"Mixed 12"));
    EXPECT_EQ(server_->keysDown(), std::vector<std::string>{});
}

TEST_F(KeyboardTest, ASenderEndedMidScriptLeavesTheLockAndNoKeyDown) {
    ASSERT_EQ(server_->run({"xdotool", "key", "Caps_Lock"}), 0);
    const XServer::Locks before = server_->locks();
    ASSERT_NE(before.mods, 0u);
    // Long scripts of bound and unbound characters with Shift in them, until it is killed.
    std::string text = ks::test::cp1252UpperHalf();
    for (int i = 0; i < 8; ++i) text += "Path\\With Capitals~%^+(){}\xE9 ";
    const std::size_t logged = ks::test::readKeyLog(log_).size();
    const pid_t child = ::fork();
    if (child == 0) {
        std::string error;
        auto x = X11::open(&error, server_->display().c_str());
        if (!x) ::_exit(3);
        for (;;) x->keys().Send(literalEvents(text));
    }
    ASSERT_TRUE(
        ks::test::waitFor([&] { return ks::test::readKeyLog(log_).size() > logged + 1500; }));
    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    ASSERT_TRUE(Client(server_->display()).noteWriterGone());
    // The server may have dropped the end of what it had not read yet: the next copy of the
    // bar puts the lock back and lets go what was left down, before it types.
    std::string error;
    auto next = X11::open(&error, server_->display().c_str());
    ASSERT_NE(next, nullptr) << error;
    seen_ = ks::test::readKeyLog(log_).size();
    ASSERT_EQ(Delivery::Typed, next->keys().Send(literalEvents("Ok")));
    EXPECT_TRUE(ks::test::waitFor([&] {
        const std::u32string t = ks::test::typedText(ks::test::readKeyLog(log_));
        return t.size() >= 2 && t.substr(t.size() - 2) == U"Ok";
    }));
    EXPECT_EQ(server_->locks(), before);
    EXPECT_EQ(server_->keysDown(), std::vector<std::string>{});
}

// A copy of the bar killed mid-script with a key down and no lock on: the next copy lets the
// key go as it starts.
TEST_F(KeyboardTest, AKeyLeftDownByAKilledSenderIsLetGoByTheNext) {
    const pid_t child = ::fork();
    if (child == 0) {
        // Shift, M, M, Shift, o, o, n, n, d, d, then the press of a: killed there.
        ::setenv("KSWRITE_TEST_KILL_AFTER_KEYS", "11", 1);
        std::string error;
        auto x = X11::open(&error, server_->display().c_str());
        if (!x) ::_exit(3);
        x->keys().Send(literalEvents("Monday"));
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ASSERT_TRUE(Client(server_->display()).noteWriterGone());
    ASSERT_TRUE(ks::test::waitFor([&] { return !server_->keysDown().empty(); }));
    EXPECT_EQ(server_->keysDown().size(), 1u);  // the a
    std::string error;
    auto next = X11::open(&error, server_->display().c_str());
    ASSERT_NE(next, nullptr) << error;
    EXPECT_EQ(server_->keysDown(), std::vector<std::string>{});
    seen_ = ks::test::readKeyLog(log_).size();
    ASSERT_EQ(Delivery::Typed, next->keys().Send(literalEvents("Ok")));
    EXPECT_TRUE(ks::test::waitFor([&] {
        const std::u32string t = ks::test::typedText(ks::test::readKeyLog(log_));
        return t.size() >= 2 && t.substr(t.size() - 2) == U"Ok";
    }));
    EXPECT_EQ(server_->keysDown(), std::vector<std::string>{});
}

// Notes on the root window as a dead copy of the bar, or anyone else, may have left them.
struct NoteCase {
    const char* name;
    bool capsBefore;
    // The note: given whole (tagged false), or as the locks after the tag, the writer and the
    // time, which is aged by ageMs and written by a live window when writerAlive.
    bool tagged;
    std::vector<std::uint32_t> values;
    std::uint32_t ageMs;
    bool writerAlive;
    unsigned modsAfter;  // the locked modifiers once the next copy has started
};

class NoteTest : public KeyboardTest, public ::testing::WithParamInterface<NoteCase> {};

TEST_P(NoteTest, OnlyANoteThisProgramWritesPutsLocksBackWhileTheyAreStillLetGo) {
    const NoteCase& c = GetParam();
    if (c.capsBefore) {
        ASSERT_EQ(server_->run({"xdotool", "key", "Caps_Lock"}), 0);
    }
    Client other(server_->display());
    const xcb_window_t live = other.window("KsNoteWriter", false, false);
    std::vector<std::uint32_t> note = c.values;
    if (c.tagged) {
        xcb_window_t writer = live;
        if (!c.writerAlive) {
            Client gone(server_->display());
            writer = gone.window("KsGone", false, false);
            std::free(xcb_get_input_focus_reply(gone.c, xcb_get_input_focus(gone.c), nullptr));
        }
        note.insert(note.begin(), {0x4b535701u, writer, other.time(live) - c.ageMs});
    }
    other.setRoot("_KSWRITE_USER_LOCKS", note);
    std::string error;
    auto next = X11::open(&error, server_->display().c_str());
    ASSERT_NE(next, nullptr) << error;
    EXPECT_EQ(server_->locks().mods, c.modsAfter);
    // A live copy's note stays for it; any other is gone.
    EXPECT_EQ(other.rootHas("_KSWRITE_USER_LOCKS"), c.tagged && c.writerAlive);
    ASSERT_EQ(next->user().SetActiveWindow(window_), ks::platform::Activation::Focused);
    ASSERT_EQ(Delivery::Typed, next->keys().Send(literalEvents("ab")));
    EXPECT_TRUE(ks::test::waitFor([&] {
        const std::vector<LoggedKey> keys = arrived(2);
        return ks::test::typedText(keys) == U"ab";
    }));
    EXPECT_EQ(ks::test::describe(typed(2)), ks::test::describe(U"ab"));
    EXPECT_EQ(server_->locks().mods, c.modsAfter);  // and so they stay
}

constexpr unsigned kLock = 2;  // the Lock modifier: Caps Lock
constexpr std::uint32_t kHours = 3 * 3600 * 1000;

INSTANTIATE_TEST_SUITE_P(
    Notes, NoteTest,
    ::testing::Values(
        // Locks let go by the dead copy and still let go: back on.
        NoteCase{"Fresh", false, true, {2, 2, 0, 0}, 0, false, kLock},
        // Forged or foreign: never taken.
        NoteCase{"ShiftAndControlUntagged", false, false, {5, 5, 0, 0}, 0, false, 0},
        NoteCase{"FiveValues", false, false, {2, 2, 0, 0, 0}, 0, false, 0},
        NoteCase{"ControlIsNoLockLetGo", false, true, {5, 5, 0, 0}, 0, false, 0},
        NoteCase{"MoreLetGoThanTheUserHad", false, true, {2, 0, 0, 0}, 0, false, 0},
        NoteCase{"GroupWithoutItsFlag", false, true, {0, 0, 0, 1}, 0, false, 0},
        // Hours old: the user has set the keyboard since.
        NoteCase{"HoursOld", false, true, {2, 2, 0, 0}, kHours, false, 0},
        // Its writer still runs (it is sending): left to it.
        NoteCase{"WriterAlive", false, true, {2, 2, 0, 0}, 0, true, 0},
        // The user put the lock back on already: nothing to do.
        NoteCase{"LockAlreadyOn", true, true, {2, 2, 0, 0}, 0, false, kLock}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(KeyboardTest, BindingTouchesOnlySpareKeycodesOnceAChunk) {
    ASSERT_EQ(server_->run({"setxkbmap", "de"}), 0);
    const std::vector<std::string> before = server_->keymap();
    // A keycode without keysyms: the count in its keysym map header is 0.
    auto isSpare = [](const std::string& key) { return key.compare(6 + 12, 4, "0000") == 0; };
    std::size_t spare = 0;
    for (std::size_t code = 8; code < before.size(); ++code) spare += isSpare(before[code]) ? 1 : 0;
    ASSERT_GT(spare, 0u);
    ks::test::MappingChanges changes(server_->display());
    changes.count();

    // The cp1252 upper half, then text cp1252 cannot carry.
    const std::string text = ks::test::cp1252UpperHalf();
    ASSERT_EQ(Delivery::Typed, x_->keys().Send(literalEvents(text)));
    ks::platform::KeyEvents wide;
    const std::u32string name = U"Brief-\u00fc-\u00e9-\u20ac-\u65e5\u672c";
    for (char32_t c : name) {
        ks::platform::KeyEvent e;
        e.key = ks::platform::Key::Unicode;
        e.code = c;
        wide.push_back(e);
    }
    ASSERT_EQ(Delivery::Typed, x_->keys().Send(wide));
    EXPECT_EQ(ks::test::describe(typed(text.size() + name.size())),
              ks::test::describe(unicode(text) + name));

    // At most one change a chunk: a chunk binds every spare keycode, each holding one or two.
    const int sends = changes.count();
    EXPECT_GE(sends, 1);
    EXPECT_LE(static_cast<std::size_t>(sends), (text.size() + name.size()) / spare + 2);
    const std::vector<std::string> after = server_->keymap();
    EXPECT_EQ(after[0], before[0]) << "key types changed";
    for (std::size_t code = 8; code < before.size(); ++code) {
        if (isSpare(before[code])) continue;  // may be a slot now
        EXPECT_EQ(after[code], before[code]) << "keycode " << code;
    }
    EXPECT_EQ(server_->keysDown(), std::vector<std::string>{});
}

TEST_F(KeyboardTest, AChunkHoldsTwoCharactersASpareKeycode) {
    struct Row {
        const char* what;
        std::u32string (*text)(std::size_t spare);
    };
    const Row rows[] = {
        // Without case: two share a keycode, Shift typing the second.
        {"caseless",
         [](std::size_t spare) {
             std::u32string t;
             for (char32_t c = 0x2200; t.size() < 2 * spare; ++c) t.push_back(c);
             return t;
         }},
        // Letters as [lower, upper] pairs, each case used.
        {"letters",
         [](std::size_t spare) {
             std::u32string t;
             for (char32_t c = 0xe0; t.size() < 2 * spare; ++c)
                 if (c != 0xf7) t += {c, c - 0x20};
             return t;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(server_->run({"setxkbmap", "-layout", "us"}), 0);
        const std::vector<std::string> map = server_->keymap();
        std::size_t spare = 0;
        for (std::size_t code = 8; code < map.size(); ++code)
            spare += map[code].compare(6 + 12, 4, "0000") == 0 ? 1 : 0;
        ASSERT_GT(spare, 0u);
        // The first key after a new keyboard makes the server hand the whole map to the XTest
        // device once, itself a mapping change: spent here, outside the count.
        seen_ = ks::test::readKeyLog(log_).size();
        ASSERT_EQ(Delivery::Typed, x_->keys().Send(literalEvents("a")));
        typed(1);
        const std::u32string text = row.text(spare);
        ks::platform::KeyEvents events;
        for (char32_t c : text) {
            ks::platform::KeyEvent e;
            e.key = ks::platform::Key::Unicode;
            e.code = c;
            events.push_back(e);
        }
        ks::test::MappingChanges changes(server_->display());
        changes.count();
        seen_ = ks::test::readKeyLog(log_).size();
        ASSERT_EQ(Delivery::Typed, x_->keys().Send(events));
        EXPECT_EQ(ks::test::describe(typed(text.size())), ks::test::describe(text));
        EXPECT_EQ(changes.count(), 1);
    }
}

TEST(KeysAlone, TheDesktopsWindowEventsAreWatchedOnlyWhileAReceiverIsAsked) {
    // No window manager: nobody else watches the root window's children.
    XServer server(false);
    ASSERT_TRUE(server.ok()) << server.error();
    char dir[] = "/tmp/ks-keys-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string log = std::string(dir) + "/keys.log";
    server.spawn({XServer::receiverPath(), log}, false);
    std::string error;
    auto x = X11::open(&error, server.display().c_str());
    ASSERT_NE(x, nullptr) << error;
    ASSERT_TRUE(ks::test::waitFor([&] { return x->user().FindWindow("KsKeyReceiver", 0) != 0; }));
    x->user().SetActiveWindow(x->user().FindWindow("KsKeyReceiver", 0));
    const std::uint32_t watch = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    ASSERT_EQ(server.rootEventMask() & watch, 0u);
    // A character to bind: the sender asks the receiver whether it has seen the new map.
    ASSERT_EQ(Delivery::Typed, x->keys().Send(literalEvents("\xE9\xA9")));
    EXPECT_TRUE(ks::test::waitFor(
        [&] { return ks::test::typedText(ks::test::readKeyLog(log)) == unicode("\xE9\xA9"); }));
    EXPECT_EQ(server.rootEventMask() & watch, 0u);
    ::unlink(log.c_str());
    ::rmdir(dir);
}

}  // namespace
