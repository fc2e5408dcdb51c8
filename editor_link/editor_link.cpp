#include "editor_link/editor_link.h"

#include <utility>

namespace ks::editor_link {

EditorLink::EditorLink(platform::Platform& os, std::function<std::string()> className)
    : os_(os), className_(std::move(className)) {}

platform::Hwnd EditorLink::lookUp() { return os_.user.FindWindow(className_(), 0); }

void EditorLink::activate(platform::Hwnd window) { os_.user.SetActiveWindow(window); }

bool EditorLink::send(const KeystrokeScript& script) {
    const ParsedScript parsed = parseScript(script);
    if (!parsed.ok()) return false;
    os_.keys.Send(parsed.events);
    return true;
}

void EditorLink::sendText(const std::string& literal) { os_.keys.Send(literalEvents(literal)); }

bool EditorLink::sendText(std::u32string_view literal) {
    os_.keys.Send(literalEvents(literal));
    return true;
}

void EditorLink::offerToStart() {
    if (os_.msg.MsgBox(kNotRunning, 52, kNotRunningTitle) != platform::IDYES) return;
    if (!started(launch(kEditorProgram, platform::SW_SHOWMAXIMIZED))) cantStartMessage();
}

int EditorLink::launch(const std::string& commandLine, int showCode) {
    return os_.kernel.WinExec(commandLine, showCode);
}

void EditorLink::cantStartMessage() { os_.msg.MsgBox(kCantStart, 48, ""); }

bool EditorLink::run(std::initializer_list<KeystrokeScript> scripts) {
    return run([&] {
        for (const auto& s : scripts) send(s);
    });
}

bool EditorLink::run(const std::function<void()>& action) {
    const platform::Hwnd editor = lookUp();
    if (editor == 0) {
        offerToStart();
        return false;
    }
    activate(editor);
    action();
    return true;
}

}  // namespace ks::editor_link
