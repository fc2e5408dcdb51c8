// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor_link/editor_link.h"

#include <algorithm>
#include <ostream>
#include <utility>

namespace ks::editor_link {

// Types commands into the editor's window and reports each try as an Outcome. runCommand gets the
// keys for a command through piecesOf and passes them to run, which looks the window up or offers
// to start the editor. typeInto then lets carryOut bring the window forward and send the pieces in
// turn, and told hands the result to notices_ if there is one. The window is looked up anew on
// each run, and it must hold the focus before keys go out, as they land wherever the focus is.
Outcome outcomeOf(platform::Delivery delivery) {
    switch (delivery) {
        case platform::Delivery::Typed: return Outcome::Typed;
        case platform::Delivery::NoKeycode: return Outcome::NoKeycode;
        case platform::Delivery::ReceiverGone: return Outcome::ReceiverGone;
        case platform::Delivery::FocusLost: return Outcome::FocusLost;
    }
    return Outcome::ReceiverGone;
}

// Builds the sentence for a notice: "Save", NotActive and "Write" give "Save was not carried out:
// Write did not come to the front." Typed gives an empty string, and an empty what reads as "The
// command".
std::string notCarriedOut(std::string_view what, Outcome why, std::string_view receiver) {
    std::string reason;
    const std::string who(receiver);
    switch (why) {
        case Outcome::Typed: return {};
        case Outcome::NotRunning: reason = who + " is not running"; break;
        case Outcome::NotActive: reason = who + " did not come to the front"; break;
        case Outcome::Malformed: reason = "its keys are not written right"; break;
        case Outcome::NoKeycode:
            reason = "the keyboard has no key for one of its characters";
            break;
        case Outcome::ReceiverGone: reason = who + "'s window went away"; break;
        case Outcome::FocusLost:
            reason = "another window took the keyboard before all of it was typed";
            break;
        case Outcome::NoDialog: reason = "the dialog it opens in " + who + " did not come"; break;
        case Outcome::Lacking: reason = who + " has no such command"; break;
    }
    std::string text = what.empty() ? std::string("The command") : std::string(what);
    return text + " was not carried out: " + reason + ".";
}

// Makes a menu caption readable inside a notice: "E&xit" becomes Exit in quotation marks. The
// bytes 0x93 and 0x94 are the cp1252 curly quotes, so the result must be read as cp1252, not
// UTF-8.
std::string itemName(std::string_view caption) {
    std::string name;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // "&&" is an ampersand, a lone "&" marks the mnemonic.
        if (caption[i] == '&' && ++i == caption.size()) break;
        name += caption[i];
    }
    const auto first = name.find_first_not_of(' ');
    // A caption that is empty or all spaces has no first character to cut from, so it gives just
    // the pair of quotes.
    if (first == std::string::npos) return "\x93\x94";
    // The length counts both ends: " Sel All" has its first letter at 1 and its last at 7, so 7
    // characters are kept.
    name = name.substr(first, name.find_last_not_of(' ') - first + 1);
    return "\x93" + name + "\x94";
}

std::ostream& operator<<(std::ostream& os, Outcome o) {
    switch (o) {
        case Outcome::Typed: return os << "Typed";
        case Outcome::NotRunning: return os << "NotRunning";
        case Outcome::NotActive: return os << "NotActive";
        case Outcome::Malformed: return os << "Malformed";
        case Outcome::NoKeycode: return os << "NoKeycode";
        case Outcome::ReceiverGone: return os << "ReceiverGone";
        case Outcome::FocusLost: return os << "FocusLost";
        case Outcome::NoDialog: return os << "NoDialog";
        case Outcome::Lacking: return os << "Lacking";
        default: break;  // one added since: its number
    }
    return os << "Outcome(" << static_cast<int>(o) << ')';
}

Piece::Piece(const char* script) : Piece(KeystrokeScript(script)) {}

// A bad script does not throw; the flag records it, and send and carryOut test the flag before
// typing.
Piece::Piece(const KeystrokeScript& script) {
    ParsedScript parsed = parseScript(script);
    wellFormed_ = parsed.ok();
    events_ = std::move(parsed.events);
}

// The literal bypasses parseScript, so characters that mean something in a script, such as % or ^,
// are not read as script here.
Piece Piece::text(std::u32string_view literal) {
    Piece p;
    p.events_ = literalEvents(literal);
    return p;
}

// Joins script, literal and script into one piece, so that a single Send call types them all. If
// either script is malformed the whole piece is, and its events are emptied so that no half of it
// can be typed.
Piece Piece::around(const KeystrokeScript& before, std::u32string_view literal,
                    const KeystrokeScript& after) {
    Piece p(before);
    const Piece tail(after);
    if (!p.wellFormed_ || !tail.wellFormed_) {
        p.wellFormed_ = false;
        p.events_.clear();
        return p;
    }
    const platform::KeyEvents text = literalEvents(literal);
    p.events_.insert(p.events_.end(), text.begin(), text.end());
    p.events_.insert(p.events_.end(), tail.events_.begin(), tail.events_.end());
    return p;
}

EditorLink::EditorLink(Services services, std::function<std::string()> className, Notices* notices)
    : os_(services), className_(std::move(className)), notices_(notices) {}

// Asks className_ on each call, so a changed class name counts from the next lookup. 0 means no
// such window.
platform::Hwnd EditorLink::lookUp() { return os_.user.FindWindow(className_(), 0); }

bool EditorLink::activate(platform::Hwnd window) {
    return os_.user.SetActiveWindow(window) == platform::Activation::Focused;
}

Outcome EditorLink::send(const Piece& piece) {
    if (!piece.wellFormed()) return Outcome::Malformed;
    return outcomeOf(os_.keys.Send(piece.events()));
}

std::string notRunningText(const EditorProfile& profile) {
    return std::string(profile.title) + " is not running. Do you want to run it?";
}

// Starts the editor only on a Yes. The command that led here is not typed afterwards: run returns
// NotRunning either way.
void EditorLink::offerToStart() {
    if (os_.msg.MsgBox(notRunningText(*profile_), platform::MsgBoxStyle::YesNoExclamation,
                       kNotRunningTitle) != platform::IDYES)
        return;
    if (!started(launch(profile_->program, platform::SW_SHOWMAXIMIZED))) cantStartMessage();
}

int EditorLink::launch(const std::string& commandLine, int showCode) {
    return os_.kernel.WinExec(commandLine, showCode);
}

Outcome EditorLink::handOn() {
    // Where the platform switches windows itself, Alt+Tab is sent as keys and the editor is not
    // looked up; elsewhere the editor is found and activated directly.
    if (os_.user.SwitchesWindows()) return send("%{TAB}");
    const platform::Hwnd editor = lookUp();
    if (editor == 0) return Outcome::NotRunning;
    return activate(editor) ? Outcome::Typed : Outcome::NotActive;
}

void EditorLink::cantStartMessage() {
    os_.msg.MsgBox(kCantStart, platform::MsgBoxStyle::Exclamation, "");
}

// Passes the outcome through unchanged, so callers can return it directly. An empty receiver
// stands for the editor, named by its profile's title.
Outcome EditorLink::told(std::string_view what, Outcome outcome, std::string_view receiver) {
    if (notices_ == nullptr) return outcome;
    if (outcome == Outcome::Typed)
        notices_->carriedOut();
    else if (outcome != Outcome::NotRunning)  // the offer has said so
        notices_->notCarriedOut(notCarriedOut(
            what, outcome, receiver.empty() ? std::string_view(profile_->title) : receiver));
    return outcome;
}

// Stops at the first failure, and pieces already sent stay typed. With no pieces it only activates
// the window.
Outcome EditorLink::carryOut(platform::Hwnd window, std::span<const Piece> pieces) {
    const bool wellFormed =
        std::all_of(pieces.begin(), pieces.end(), [](const Piece& p) { return p.wellFormed(); });
    // Keys typed without the window holding the focus would land in the bar or elsewhere.
    if (!activate(window)) return Outcome::NotActive;
    // Checked over all the pieces before the first is sent, so a bad third piece cannot leave the
    // first two typed. The window has come to the front by then.
    if (!wellFormed) return Outcome::Malformed;
    for (const Piece& piece : pieces) {
        // The sender checks the focus before each piece, after the editor has read the one
        // before: checked here, it would race with a menu or dialog that piece opens.
        if (const Outcome o = send(piece); o != Outcome::Typed) return o;
        if (!piece.opensDialog()) continue;
        // Keys typed before the dialog has come would land in the document, or be lost.
        const platform::Hwnd dialog = os_.user.WaitForDialog(window, kDialogWaitMs);
        // The next piece needs the dialog to hold the focus, so one that came but cannot be
        // activated counts as not there.
        if (dialog == 0 || !activate(dialog)) return Outcome::NoDialog;
    }
    return Outcome::Typed;
}

Outcome EditorLink::typeInto(platform::Hwnd window, std::string_view what,
                             std::span<const Piece> pieces, std::string_view receiver) {
    const Outcome outcome = carryOut(window, pieces);
    // An empty list is mere activation, so its outcome is returned without a notice, even on
    // failure.
    return pieces.empty() ? outcome : told(what, outcome, receiver);
}

// Returns nothing when keysOf finds no keys for the command, which callers must keep apart from an
// empty list.
std::optional<std::vector<Piece>> EditorLink::piecesOf(std::string_view command,
                                                       const char* ownScript) const {
    const std::optional<CommandKeys> keys = keysOf(*profile_, command, ownScript);
    if (!keys) return std::nullopt;
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < keys->pieces.size(); ++i) {
        Piece p(keys->pieces[i]);
        // waitAfter runs parallel to pieces; a set entry makes carryOut wait for a dialog before
        // the next piece.
        if (keys->waitAfter[i]) p.thenDialog();
        pieces.push_back(std::move(p));
    }
    return pieces;
}

Outcome EditorLink::runCommand(std::string_view what, std::string_view command,
                               const char* ownScript) {
    const std::optional<std::vector<Piece>> pieces = piecesOf(command, ownScript);
    // A lacking command is reported before any lookup, so the user is not asked to start an editor
    // that could not do it.
    if (!pieces) return told(what, Outcome::Lacking, {});
    return run(what, *pieces);
}

Outcome EditorLink::typeInto(platform::Hwnd window, std::string_view what,
                             std::initializer_list<Piece> pieces, std::string_view receiver) {
    return typeInto(window, what, std::span<const Piece>(pieces.begin(), pieces.size()), receiver);
}

Outcome EditorLink::run(std::string_view what, std::span<const Piece> pieces) {
    const platform::Hwnd editor = lookUp();
    if (editor == 0) {
        offerToStart();
        return Outcome::NotRunning;
    }
    return typeInto(editor, what, pieces);
}

Outcome EditorLink::run(std::string_view what, std::initializer_list<Piece> pieces) {
    return run(what, std::span<const Piece>(pieces.begin(), pieces.size()));
}

Outcome EditorLink::run(std::initializer_list<Piece> pieces) { return run({}, pieces); }

Outcome EditorLink::run(std::span<const Piece> pieces) { return run({}, pieces); }

// For work that is more than a list of pieces: action runs only once the editor has the focus, and
// its own outcome is what gets reported.
Outcome EditorLink::run(std::string_view what, const std::function<Outcome()>& action) {
    const platform::Hwnd editor = lookUp();
    if (editor == 0) {
        offerToStart();
        return Outcome::NotRunning;
    }
    if (!activate(editor)) return told(what, Outcome::NotActive, {});
    return told(what, action(), {});
}

Outcome EditorLink::run(const std::function<Outcome()>& action) { return run({}, action); }

}  // namespace ks::editor_link
