// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The outside world as the bar's handlers see it: each interface names its calls as the
// handlers call them. The real implementations live in x11/, posix/, qt/ and desktop/, the
// recording fakes in tests/support/.

#include <cstdint>
#include <string>

#include "platform/desktop.h"
#include "platform/file_system.h"
#include "platform/keys.h"

namespace ks::platform {

// A top-level window of another program (an X window id); 0 means none.
using Hwnd = std::uint32_t;

// Window-placement constants of setWindowPos.
inline constexpr int HWND_TOPMOST = -1;
inline constexpr int HWND_BOTTOM = 1;
inline constexpr int SWP_NOSIZE = 1;
inline constexpr int SWP_NOMOVE = 2;
inline constexpr int SWP_SHOWWINDOW = 0x40;

// Window show codes for starting programs.
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMAXIMIZED = 3;

// Whether an activation left the window holding the input focus.
enum class Activation { Focused, NotFocused };

class User {
public:
    virtual ~User() = default;
    // The first managed top-level window whose WM_CLASS instance or class equals className
    // and that is no dialog (transient for another window, or typed as a dialog): word
    // processors give their dialogs the document window's class. title is not compared:
    // the bar passes 0, which matches any title.
    virtual Hwnd FindWindow(const std::string& className, std::uint32_t title) = 0;
    // Asks the window manager to activate the window (which brings it back from its icon and
    // switches to its desktop) and returns once it holds the input focus, or after a short
    // bounded wait: Focused when the window holds the focus.
    virtual Activation SetActiveWindow(Hwnd window) = 0;
    // Waits, at most timeoutMs, until a dialog of the owner's program holds the input focus:
    // a window other than owner that is transient for another. Returns the dialog, or 0.
    virtual Hwnd WaitForDialog(Hwnd owner, int timeoutMs) = 0;
    // Whether a window manager runs to take window-switching keys (Alt+Tab); without one they
    // would reach whichever window has the focus.
    virtual bool SwitchesWindows() = 0;
    // The window stands on every virtual desktop: activating the editor may switch desktops,
    // and the bar belongs beside it wherever it is.
    virtual void ShowOnEveryDesktop(Hwnd window) = 0;
    // Only insert-after (topmost / bottom) and the flags are honoured; the window is not moved.
    virtual void setWindowPos(Hwnd window, int insertAfter, int x, int y, int cx, int cy,
                              int flags) = 0;
    // Whether the window manager has taken the window on, so that its frame is known, a frame
    // of no width too; true where no window manager runs, for no frame will come.
    virtual bool Framed(Hwnd window) = 0;
};

// Types key events into the window they are meant for: the one last activated, else the one
// that holds the focus when the Send begins. What was handed over is delivered whole and in
// order, even if the program ends right after. Every modifier pressed is released.
class KeystrokeSender {
public:
    virtual ~KeystrokeSender() = default;
    // Types the events. A Send that follows another within a short while first waits,
    // bounded (a few seconds at most, not at all for a receiver that did not answer last time),
    // until the receiver has read the keys of that one: they may open or close a menu that
    // takes the keyboard. It then hands the keys over in chunks and returns without waiting
    // for the receiver to read them. It types only while the window the keys are meant for
    // holds the focus, checked before every chunk; once the focus has moved nothing more is
    // typed, and keys the typed part holds down are let go.
    // Typed when every event was handed to the display. NoKeycode and ReceiverGone (no
    // display) type nothing at all: a script is typed whole or not at all. FocusLost, or
    // ReceiverGone for a window that closed, when the focus left the window before every
    // event was typed.
    virtual Delivery Send(const KeyEvents& events) = 0;
};

class Kernel {
public:
    virtual ~Kernel() = default;
    // Starts a program; >= 32 on success, a Windows error number below 32 otherwise. The
    // command line is in the locale's encoding (UTF-8), as the user typed it: file names reach
    // the program byte for byte.
    virtual int WinExec(const std::string& commandLine, int showCode) = 0;
    virtual int GetModuleHandle(const std::string& fileName) = 0;
    // Running copies of the module (this one included).
    virtual int GetModuleUsage(int module) = 0;
};

// The platform's own program-start service (the DOS session).
class ShellService {
public:
    virtual ~ShellService() = default;
    virtual int Shell(const std::string& program, int showCode) = 0;
};

// Logging out of the windowing system.
class Session {
public:
    virtual ~Session() = default;
    // 0 when the session manager is missing, refuses, or the session is still there.
    virtual int ExitWindows(int returnCode, int reserved) = 0;
};

// A message box's style: the documented numbers, the buttons (low four bits) plus the icon.
enum class MsgBoxStyle : int {
    Ok = 0,
    YesNo = 4,
    Critical = 16,
    Exclamation = 48,
    YesNoExclamation = 52,
    Information = 64,
};

// Message box answers.
inline constexpr int IDOK = 1;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

inline constexpr const char* kProgramTitle = "Keystrip/Write 4.2";

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // text and title are cp1252; an empty title shows the program title. Returns the answer.
    virtual int MsgBox(const std::string& text, MsgBoxStyle style, const std::string& title) = 0;
    // The same with the text in Unicode, for what cp1252 cannot hold, such as a file's name.
    virtual int MsgBox(const std::u32string& text, MsgBoxStyle style, const std::string& title) = 0;
};

struct DateTime {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    int hour = 0;   // 0..23
    int minute = 0;
    int second = 0;
    int weekday = 0;  // 0 Sunday .. 6 Saturday
};

class Clock {
public:
    virtual ~Clock() = default;
    // Local time of day as HH:MM:SS, 24-hour clock, leading zeros.
    virtual std::string TimeOfDay() = 0;
    virtual DateTime Now() = 0;
};

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Empties the clipboard of all its formats, whoever owns it.
    virtual void Clear() = 0;
};

class EventPump {
public:
    virtual ~EventPump() = default;
    virtual void DoEvents() = 0;
};

class Screen {
public:
    virtual ~Screen() = default;
    virtual int WidthTwips() = 0;
    virtual int HeightTwips() = 0;
};

// Ending the program at once: no further handler runs and nothing is saved. Keys already
// handed to the sender are still delivered.
class Program {
public:
    virtual ~Program() = default;
    // The real one never returns; callers return right after it all the same.
    virtual void End() = 0;
};

// Every service, as the composition root hands them to the bar form; the form passes each
// subsystem only the ones it calls.
struct Platform {
    User& user;
    KeystrokeSender& keys;
    Kernel& kernel;
    ShellService& shell;
    Session& session;
    MessageBoxes& msg;
    Clock& clock;
    Clipboard& clipboard;
    EventPump& pump;
    Screen& screen;
    Program& program;
    FileSystem& files;
    Desktop& desktop = noDesktop();
};

}  // namespace ks::platform
