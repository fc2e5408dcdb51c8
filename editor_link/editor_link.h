// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// EditorLink: how every handler reaches the editor. It keeps no state: the class name is read
// afresh for every command and the window is looked up anew each time.

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "editor_link/keystroke_script.h"
#include "platform/platform.h"

namespace ks::editor_link {

inline constexpr const char* kEditorProgram = "write.exe";
inline constexpr const char* kNotRunning = "Write is not running. Do you want to run it?";
inline constexpr const char* kNotRunningTitle = "Keystrip/Write";
inline constexpr const char* kCantStart =
    "Keystrip/Write can't start the application unless it's on your path or in Keystrip's "
    "directory. Sorry.";

// Launch-failure rule: below 32 the program did not start.
inline bool started(int launchResult) { return launchResult >= 32; }

class EditorLink {
public:
    // className reads the caption of the bar's Label1.
    EditorLink(platform::Platform& os, std::function<std::string()> className);

    platform::Hwnd lookUp();
    // True when the editor holds the focus afterwards; nothing may be typed otherwise.
    bool activate(platform::Hwnd window);
    // Whether the script was typed: a malformed script, or one the keystroke sender cannot
    // type whole, is not typed at all.
    bool send(const KeystrokeScript& script);
    bool sendText(const std::string& literal);
    // Text of any characters typed as itself; those cp1252 lacks go as Unicode keys. Whether
    // it was handed over.
    bool sendText(std::u32string_view literal);
    // A script, literal text and a script as one hand-over. Sent one by one, the text could
    // wait for keycodes to be bound while the editor's dialogs open, and keys that reach the
    // server while the focus moves between windows are lost.
    bool sendAround(const KeystrokeScript& before, std::u32string_view literal,
                    const KeystrokeScript& after);
    void offerToStart();
    // Hands the keyboard on with Alt+Tab where a window manager takes that key; without one
    // the key would land in the bar, so the editor is activated instead (no offer).
    void handOn();
    int launch(const std::string& commandLine, int showCode);
    void cantStartMessage();

    // Run an editor command: look up, then activate and send the scripts in order, or make
    // the offer. Nothing is typed when the editor could not be activated. Returns whether the
    // editor was found.
    bool run(std::initializer_list<KeystrokeScript> scripts = {});
    bool run(const std::function<void()>& action);

    platform::Platform& os() { return os_; }

private:
    platform::Platform& os_;
    std::function<std::string()> className_;
};

}  // namespace ks::editor_link
