// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Recording fakes for every platform interface. All of them write to one shared call log,
// so a test can check what happened and in which order.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace ks::test {

// Key events as one readable line: "<Alt F S >Alt", "{DOWN}", "<Ctrl w >Ctrl".
std::string render(const platform::KeyEvents& events);
// The rendering of what a script types (the script must be well formed).
std::string keys(const std::string& script);
// The rendering of literal text.
std::string text(const std::string& literal);

struct CallLog {
    std::vector<std::string> calls;
    void add(std::string s) { calls.push_back(std::move(s)); }
    // Index of the first call starting with prefix at or after from, or -1.
    int find(const std::string& prefix, int from = 0) const;
    void clear() { calls.clear(); }
};

struct FakeUser : platform::User {
    explicit FakeUser(CallLog& l) : log(l) {}
    CallLog& log;
    std::map<std::string, platform::Hwnd> windows;  // class name -> window; none: 0
    platform::Hwnd FindWindow(const std::string& className, std::uint32_t title) override;
    platform::Activation SetActiveWindow(platform::Hwnd window) override;
    bool SwitchesWindows() override { return windowManager; }
    // The dialog that comes after the keys that open one; 0: none comes.
    platform::Hwnd WaitForDialog(platform::Hwnd owner, int timeoutMs) override {
        log.add("WaitForDialog " + std::to_string(owner) + " " + std::to_string(timeoutMs));
        return dialog;
    }
    platform::Hwnd dialog = 0;
    void ShowOnEveryDesktop(platform::Hwnd window) override {
        log.add("ShowOnEveryDesktop " + std::to_string(window));
    }
    void setWindowPos(platform::Hwnd window, int insertAfter, int x, int y, int cx, int cy,
                      int flags) override;
    bool Framed(platform::Hwnd /*window*/) override { return framed; }
    platform::Hwnd active = 0;
    bool framed = true;         // the window manager has taken every window on
    bool refuseFocus = false;   // activation never gives the window the focus
    bool windowManager = true;  // one runs and takes Alt+Tab
};

struct FakeKeys : platform::KeystrokeSender {
    explicit FakeKeys(CallLog& l) : log(l) {}
    CallLog& log;
    std::vector<std::string> sent;  // one rendered line per delivered Send
    // Anything but Typed: every Send types nothing and reports this.
    platform::Delivery delivery = platform::Delivery::Typed;
    // Runs after each Send that typed, as the receiver would take its keys (and may move
    // the focus).
    std::function<void()> onSend;
    platform::Delivery Send(const platform::KeyEvents& events) override;
};

struct FakeKernel : platform::Kernel {
    explicit FakeKernel(CallLog& l) : log(l) {}
    CallLog& log;
    std::map<std::string, int> results;  // command line -> result; others get 33
    int copies = 1;
    std::vector<std::pair<std::string, int>> launched;
    std::function<void()> onWinExec;  // runs inside every WinExec, after it is recorded
    int WinExec(const std::string& commandLine, int showCode) override;
    int GetModuleHandle(const std::string& fileName) override;
    int GetModuleUsage(int module) override;
};

struct FakeShell : platform::ShellService {
    explicit FakeShell(CallLog& l) : log(l) {}
    CallLog& log;
    int result = 33;
    int Shell(const std::string& program, int showCode) override;
};

// Records what the desktop is asked for, as
// "StartProgramFor text/plain|a.desktop,b.desktop|Calculator 1".
struct FakeDesktop : platform::Desktop {
    explicit FakeDesktop(CallLog& l) : log(l) {}
    CallLog& log;
    int result = 33;
    int StartProgramFor(const platform::DesktopProgram& program, int showCode) override;
};

struct FakeSession : platform::Session {
    explicit FakeSession(CallLog& l) : log(l) {}
    CallLog& log;
    int result = 0;
    int ExitWindows(int returnCode, int reserved) override;
};

struct ShownBox {
    std::string text;      // cp1252, or UTF-8 when given in Unicode
    int style;             // the documented number
    std::string title;     // as shown: the program title when none was given
    bool unicode = false;  // the text was given in Unicode
    bool operator==(const ShownBox&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const ShownBox& box) {
        return os << (box.unicode ? "U\"" : "\"") << box.text << "\" style " << box.style << " \""
                  << box.title << '"';
    }
};

struct FakeMessageBoxes : platform::MessageBoxes {
    explicit FakeMessageBoxes(CallLog& l) : log(l) {}
    CallLog& log;
    std::deque<int> answers;  // taken in order; when empty: IDOK, or IDNO for Yes/No boxes
    std::vector<ShownBox> shown;
    std::function<void(const ShownBox&)> onShow;  // while the box is up
    int MsgBox(const std::string& text, platform::MsgBoxStyle style,
               const std::string& title) override;
    int MsgBox(const std::u32string& text, platform::MsgBoxStyle style,
               const std::string& title) override;

private:
    int show(ShownBox box);
};

struct FakeClock : platform::Clock {
    platform::DateTime now{1957, 10, 21, 11, 30, 0, 1};
    std::string TimeOfDay() override;
    platform::DateTime Now() override { return now; }
};

struct FakeClipboard : platform::Clipboard {
    explicit FakeClipboard(CallLog& l) : log(l) {}
    CallLog& log;
    int cleared = 0;
    void Clear() override;
};

struct FakePump : platform::EventPump {
    int pumped = 0;
    std::function<void()> onDoEvents;  // runs inside DoEvents, as a pending event would
    void DoEvents() override {
        ++pumped;
        // A copy, so the hook may replace itself while it runs.
        if (auto hook = onDoEvents) hook();
    }
};

struct FakeScreen : platform::Screen {
    int width = 9600;
    int height = 7200;
    int WidthTwips() override { return width; }
    int HeightTwips() override { return height; }
};

struct FakeProgram : platform::Program {
    explicit FakeProgram(CallLog& l) : log(l) {}
    CallLog& log;
    bool ended = false;
    void End() override;
};

// An in-memory tree of drives, directories and files; records what it is asked to change
// ("Kill C:\\A.WRI", "MkDir c:\\DOCS", "Walk C:\\ *.wri"). Paths are found without regard
// to ASCII case and reported in the case they were added with.
struct FakeFileSystem : platform::FileSystem {
    explicit FakeFileSystem(CallLog& l) : log(l) {}
    CallLog& log;

    std::map<char, bool> drives;  // lower-case letter -> ready
    platform::DosPath cwd;        // CurDir; empty: the root of the first ready drive
    std::optional<platform::FsResult> mkdirResult,
        killResult;               // forced results; nothing changes then
    int nexts = 0;                // DirectoryWalk::Next calls answered with a directory
    std::function<bool()> pause;  // what the last walk was given to call inside a directory
    bool pauseInside = false;     // every directory is read in two parts, with a pause between

    // A ready drive with its root; a directory or file with every missing parent.
    void addDrive(char letter, bool ready = true);
    void addDir(const platform::DosPath& path);
    void addFile(const platform::DosPath& path);
    bool hasDir(const platform::DosPath& path) const;
    bool hasFile(const platform::DosPath& path) const;
    void removeDir(const platform::DosPath& path);  // with everything below it

    std::vector<char> Drives() override;
    platform::DosPath CurDir() override;
    platform::FsResult ResolveDir(const std::string& typed, platform::DosPath* out) override;
    platform::FsResult SubDirs(const platform::DosPath& dir,
                               std::vector<platform::DosPath>* out) override;
    std::unique_ptr<platform::DirectoryWalk> Walk(const platform::DosPath& start,
                                                  const std::string& mask) override;
    // Kill logs the path the file was found at: "Kill C:\\DOCS\\A.WRI".
    platform::FsResult Kill(const platform::FoundDir& dir, const std::string& name) override;
    // By the names' own rules, and a DOS path shorter than maxPath.
    platform::ByTypedPath Openable(const platform::FoundDir& dir, const std::string& name) override;
    std::size_t maxPath = 4096;
    platform::FsResult MkDir(const platform::DosPath& path) override;

    // Upper-cased path -> path as added.
    std::map<std::string, platform::DosPath> dirs, files;
    platform::FsResult driveState(char letter) const;  // Ok, DeviceUnavailable or DiskNotReady
    platform::DosPath currentDir() const;
    // The canonical form of a path ("c:/a/../B" -> "C:\\B"), no lookup; empty when no drive.
    platform::DosPath canonical(const std::string& typed) const;
    std::vector<platform::DosPath> children(const std::map<std::string, platform::DosPath>& in,
                                            const platform::DosPath& dir) const;
};

// All fakes together, with the editor window present (class "MSWRITE_MENU", window 42).
struct FakePlatform {
    FakePlatform();
    CallLog log;
    FakeUser user{log};
    FakeKeys keys{log};
    FakeKernel kernel{log};
    FakeShell shell{log};
    FakeSession session{log};
    FakeMessageBoxes msg{log};
    FakeClock clock;
    FakeClipboard clipboard{log};
    FakePump pump;
    FakeScreen screen;
    FakeProgram program{log};
    FakeFileSystem files{log};
    FakeDesktop desktop{log};
    platform::Platform os{user,      keys, kernel, shell,   session, msg,    clock,
                          clipboard, pump, screen, program, files,   desktop};

    static constexpr platform::Hwnd kEditor = 42;
    void editorRunning(bool running);
};

}  // namespace ks::test
