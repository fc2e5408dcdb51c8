// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor_link/editor_link.h"

#include <utility>

namespace ks::editor_link {

EditorLink::EditorLink(platform::Platform& os, std::function<std::string()> className)
    : os_(os), className_(std::move(className)) {}

platform::Hwnd EditorLink::lookUp() { return os_.user.FindWindow(className_(), 0); }

bool EditorLink::activate(platform::Hwnd window) { return os_.user.SetActiveWindow(window); }

bool EditorLink::send(const KeystrokeScript& script) {
    const ParsedScript parsed = parseScript(script);
    if (!parsed.ok()) return false;
    return os_.keys.Send(parsed.events);
}

bool EditorLink::sendText(const std::string& literal) {
    return os_.keys.Send(literalEvents(literal));
}

bool EditorLink::sendText(std::u32string_view literal) {
    return os_.keys.Send(literalEvents(literal));
}

bool EditorLink::sendAround(const KeystrokeScript& before, std::u32string_view literal,
                            const KeystrokeScript& after) {
    ParsedScript head = parseScript(before);
    const ParsedScript tail = parseScript(after);
    if (!head.ok() || !tail.ok()) return false;
    const platform::KeyEvents text = literalEvents(literal);
    head.events.insert(head.events.end(), text.begin(), text.end());
    head.events.insert(head.events.end(), tail.events.begin(), tail.events.end());
    return os_.keys.Send(head.events);
}

void EditorLink::offerToStart() {
    if (os_.msg.MsgBox(kNotRunning, 52, kNotRunningTitle) != platform::IDYES) return;
    if (!started(launch(kEditorProgram, platform::SW_SHOWMAXIMIZED))) cantStartMessage();
}

int EditorLink::launch(const std::string& commandLine, int showCode) {
    return os_.kernel.WinExec(commandLine, showCode);
}

void EditorLink::handOn() {
    if (os_.user.SwitchesWindows()) {
        send("%{TAB}");
        return;
    }
    if (const platform::Hwnd editor = lookUp(); editor != 0) activate(editor);
}

void EditorLink::cantStartMessage() { os_.msg.MsgBox(kCantStart, 48, ""); }

bool EditorLink::run(std::initializer_list<KeystrokeScript> scripts) {
    return run([&] {
        // A script that could not be typed whole stops the ones after it: they were written
        // to follow it (a menu opened, a dialog filled).
        for (const auto& s : scripts)
            if (!send(s)) break;
    });
}

bool EditorLink::run(const std::function<void()>& action) {
    const platform::Hwnd editor = lookUp();
    if (editor == 0) {
        offerToStart();
        return false;
    }
    // Keys typed without the editor holding the focus would land in the bar or elsewhere.
    if (activate(editor)) action();
    return true;
}

}  // namespace ks::editor_link
