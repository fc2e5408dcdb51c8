// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// EditorLink: how every handler reaches the editor. It keeps no state: the class name is read
// afresh for every command and the window is looked up anew each time.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor_link/keystroke_script.h"
#include "editor_link/profiles.h"
#include "platform/platform.h"

namespace ks::editor_link {

inline constexpr const char* kNotRunning = "Write is not running. Do you want to run it?";
inline constexpr const char* kNotRunningTitle = "Keystrip/Write";
inline constexpr const char* kCantStart =
    "Keystrip/Write can't start the application unless it's on your path or in Keystrip's "
    "directory. Sorry.";

// Launch-failure rule: below 32 the program did not start.
inline bool started(int launchResult) { return launchResult >= 32; }

// What became of an editor command or of one Send.
enum class Outcome : std::uint8_t {
    Typed,         // every piece typed (a command of no pieces: the editor holds the focus)
    NotRunning,    // no editor window: the offer to start one was made
    NotActive,     // the editor did not take the focus: nothing typed
    Malformed,     // a script does not parse: nothing typed
    NoKeycode,     // the keyboard cannot type a piece: it and the pieces after it not typed
    ReceiverGone,  // the editor's window or the display went away: nothing more typed
    FocusLost,     // the focus left the editor: nothing more typed
    NoDialog,      // the dialog the keys open did not come: nothing more typed
    Lacking,       // the editor has no such command: nothing typed
};

// How long a command waits for the dialog its keys open before it gives up; a word
// processor that loads a dialog's parts on first use takes a few seconds.
inline constexpr int kDialogWaitMs = 8000;

Outcome outcomeOf(platform::Delivery delivery);
// Its name, for messages and failed comparisons.
std::ostream& operator<<(std::ostream& os, Outcome o);

// One piece of a command, handed to the sender on its own: the keys of a script, of literal
// text, or of a script, text and a script together.
class Piece {
public:
    // Not explicit: a script stands for the piece it types, as in run({"%(FS)"}).
    Piece(const char* script);
    Piece(const KeystrokeScript& script);
    // Every character of the text typed as itself; those cp1252 lacks go as Unicode keys.
    static Piece text(std::u32string_view literal);
    // Sent one by one, the text could wait for keycodes to be bound while the editor's dialogs
    // open, and keys that reach the server while the focus moves between windows are lost.
    static Piece around(const KeystrokeScript& before, std::u32string_view literal,
                        const KeystrokeScript& after);

    bool wellFormed() const { return wellFormed_; }
    const platform::KeyEvents& events() const { return events_; }
    // The piece opens a dialog: the pieces after it wait for that dialog and go only to it.
    Piece& thenDialog() {
        opensDialog_ = true;
        return *this;
    }
    bool opensDialog() const { return opensDialog_; }

private:
    Piece() = default;
    platform::KeyEvents events_;
    bool wellFormed_ = true;
    bool opensDialog_ = false;
};

inline constexpr const char* kEditorName = "Write";

// What the user is told of a command that was not carried out: what was not done and why,
// in words (cp1252), as "Save was not carried out: Write did not come to the front." what
// names the command as the user knows it (empty: "The command"); receiver is the window the
// keys were meant for. Empty for Typed.
std::string notCarriedOut(std::string_view what, Outcome why,
                          std::string_view receiver = kEditorName);

// A menu item's caption as the name of its command: "\x93Left/Start Double Quotes\x94" for
// "\"Left/&Start Double Quotes"; without its mnemonic marks and outer blanks, in quotes.
std::string itemName(std::string_view caption);

// Where the bar tells the user of a command that was not carried out.
class Notices {
public:
    virtual ~Notices() = default;
    // text: the words of notCarriedOut.
    virtual void notCarriedOut(const std::string& text) = 0;
    // A later command was carried out: what was told before is over.
    virtual void carriedOut() = 0;
};

class EditorLink {
public:
    // The services the link works through.
    struct Services {
        platform::User& user;
        platform::KeystrokeSender& keys;
        platform::Kernel& kernel;
        platform::MessageBoxes& msg;
    };

    // className reads the caption of the bar's Label1. notices hears of every command that
    // had keys to type: whether they were typed, and if not, what and why.
    EditorLink(Services services, std::function<std::string()> className,
               Notices* notices = nullptr);

    platform::Hwnd lookUp();
    // Types one piece into whatever holds the focus: a malformed script, or one the keystroke
    // sender cannot type whole, is not typed at all. A command calls it only inside the
    // action of a run, once the editor holds the focus.
    Outcome send(const Piece& piece);
    void offerToStart();
    // Hands the keyboard on with Alt+Tab where a window manager takes that key; without one
    // the key would land in the bar, so the editor is activated instead (no offer).
    Outcome handOn();
    int launch(const std::string& commandLine, int showCode);
    void cantStartMessage();

    // Runs an editor command, the one sequence every command of the bar goes through: look
    // up, then activate and type the pieces in order, or make the offer. Each piece is one
    // Send, and the sender types it only while the editor still holds the focus, checked once
    // the editor has read the piece before. The first piece not typed ends the command, for
    // the pieces after it were written to follow it (a menu opened, a dialog filled). Nothing
    // is typed when a piece is malformed. A command with pieces that were not all typed is
    // told to the notices as what (see notCarriedOut), unless the offer was made; with no
    // pieces it only hands the keyboard back, and nothing is told.
    Outcome run(std::string_view what, std::span<const Piece> pieces);
    Outcome run(std::string_view what, std::initializer_list<Piece> pieces);
    Outcome run(std::initializer_list<Piece> pieces = {});
    Outcome run(std::span<const Piece> pieces);
    // The same with what to type decided once the editor holds the focus (a time stamp).
    Outcome run(std::string_view what, const std::function<Outcome()>& action);
    Outcome run(const std::function<Outcome()>& action);
    // The same sequence into a window already looked up, for the commands that do something
    // else of their own when the editor is missing; receiver names the window in a notice
    // (none: the chosen editor).
    Outcome typeInto(platform::Hwnd window, std::string_view what, std::span<const Piece> pieces,
                     std::string_view receiver = {});
    Outcome typeInto(platform::Hwnd window, std::string_view what,
                     std::initializer_list<Piece> pieces, std::string_view receiver = {});

    // The editor the bar drives, and what its commands type.
    void setProfile(const EditorProfile& profile) { profile_ = &profile; }
    const EditorProfile& profile() const { return *profile_; }
    // The pieces of a command in the chosen editor: the bar's own script where the editor
    // keeps it. None when the editor lacks the command.
    std::optional<std::vector<Piece>> piecesOf(std::string_view command,
                                               const char* ownScript) const;
    // Runs a command as the chosen editor has it, told to the notices as what; one it lacks
    // is never typed, and the editor is not even looked up (Lacking).
    Outcome runCommand(std::string_view what, std::string_view command, const char* ownScript);

private:
    // True when the window holds the focus afterwards; nothing may be typed otherwise.
    bool activate(platform::Hwnd window);
    // Activates, then types the pieces in order, each that opens a dialog followed by the
    // wait for it.
    Outcome carryOut(platform::Hwnd window, std::span<const Piece> pieces);
    // Tells the notices what became of a command; returns what it was given. An empty
    // receiver is the chosen editor.
    Outcome told(std::string_view what, Outcome outcome, std::string_view receiver);

    Services os_;
    std::function<std::string()> className_;
    Notices* notices_;
    const EditorProfile* profile_ = &defaultProfile();
};

// "Write is not running. Do you want to run it?", with the profile's name.
std::string notRunningText(const EditorProfile& profile);

}  // namespace ks::editor_link
