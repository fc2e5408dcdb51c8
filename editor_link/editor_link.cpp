// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor_link/editor_link.h"

#include <algorithm>
#include <utility>

namespace ks::editor_link {

Outcome outcomeOf(platform::Delivery delivery) {
    switch (delivery) {
        case platform::Delivery::Typed: return Outcome::Typed;
        case platform::Delivery::NoKeycode: return Outcome::NoKeycode;
        case platform::Delivery::ReceiverGone: return Outcome::ReceiverGone;
        case platform::Delivery::FocusLost: return Outcome::FocusLost;
    }
    return Outcome::ReceiverGone;
}

Piece::Piece(const char* script) : Piece(KeystrokeScript(script)) {}

Piece::Piece(const KeystrokeScript& script) {
    ParsedScript parsed = parseScript(script);
    wellFormed_ = parsed.ok();
    events_ = std::move(parsed.events);
}

Piece Piece::text(std::u32string_view literal) {
    Piece p;
    p.events_ = literalEvents(literal);
    return p;
}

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

EditorLink::EditorLink(Services services, std::function<std::string()> className)
    : os_(services), className_(std::move(className)) {}

platform::Hwnd EditorLink::lookUp() { return os_.user.FindWindow(className_(), 0); }

bool EditorLink::activate(platform::Hwnd window) { return os_.user.SetActiveWindow(window); }

Outcome EditorLink::send(const Piece& piece) {
    if (!piece.wellFormed()) return Outcome::Malformed;
    return outcomeOf(os_.keys.Send(piece.events()));
}

std::string notRunningText(const EditorProfile& profile) {
    return std::string(profile.title) + " is not running. Do you want to run it?";
}

void EditorLink::offerToStart() {
    if (os_.msg.MsgBox(notRunningText(*profile_), 52, kNotRunningTitle) != platform::IDYES) return;
    if (!started(launch(profile_->program, platform::SW_SHOWMAXIMIZED))) cantStartMessage();
}

int EditorLink::launch(const std::string& commandLine, int showCode) {
    return os_.kernel.WinExec(commandLine, showCode);
}

Outcome EditorLink::handOn() {
    if (os_.user.SwitchesWindows()) return send("%{TAB}");
    const platform::Hwnd editor = lookUp();
    if (editor == 0) return Outcome::NotRunning;
    return activate(editor) ? Outcome::Typed : Outcome::NotActive;
}

void EditorLink::cantStartMessage() { os_.msg.MsgBox(kCantStart, 48, ""); }

Outcome EditorLink::reach(platform::Hwnd* window) {
    const platform::Hwnd editor = lookUp();
    if (window) *window = editor;
    if (editor == 0) {
        offerToStart();
        return Outcome::NotRunning;
    }
    // Keys typed without the editor holding the focus would land in the bar or elsewhere.
    return activate(editor) ? Outcome::Typed : Outcome::NotActive;
}

Outcome EditorLink::run(std::initializer_list<Piece> pieces) {
    return run(std::span<const Piece>(pieces.begin(), pieces.size()));
}

Outcome EditorLink::run(std::span<const Piece> pieces) {
    const bool wellFormed =
        std::all_of(pieces.begin(), pieces.end(), [](const Piece& p) { return p.wellFormed(); });
    platform::Hwnd editor = 0;
    if (const Outcome reached = reach(&editor); reached != Outcome::Typed) return reached;
    if (!wellFormed) return Outcome::Malformed;
    for (const Piece& piece : pieces) {
        // The sender checks the focus before each piece, after the editor has read the one
        // before: checked here, it would race with a menu or dialog that piece opens.
        if (const Outcome o = send(piece); o != Outcome::Typed) return o;
        if (!piece.opensDialog()) continue;
        // Keys typed before the dialog has come would land in the document, or be lost.
        const platform::Hwnd dialog = os_.user.WaitForDialog(editor, kDialogWaitMs);
        if (dialog == 0 || !activate(dialog)) return Outcome::NoDialog;
    }
    return Outcome::Typed;
}

std::optional<std::vector<Piece>> EditorLink::piecesOf(std::string_view command,
                                                       const char* ownScript) const {
    const std::optional<CommandKeys> keys = keysOf(*profile_, command, ownScript);
    if (!keys) return std::nullopt;
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < keys->pieces.size(); ++i) {
        Piece p(keys->pieces[i]);
        if (keys->waitAfter[i]) p.thenDialog();
        pieces.push_back(std::move(p));
    }
    return pieces;
}

Outcome EditorLink::runCommand(std::string_view command, const char* ownScript) {
    const std::optional<std::vector<Piece>> pieces = piecesOf(command, ownScript);
    if (!pieces) return Outcome::Lacking;
    return run(*pieces);
}

Outcome EditorLink::run(const std::function<Outcome()>& action) {
    const Outcome reached = reach();
    return reached == Outcome::Typed ? action() : reached;
}

}  // namespace ks::editor_link
