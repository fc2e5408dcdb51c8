#include "tests/support/fake_platform.h"

#include <cstdio>
#include <stdexcept>

#include "editor_link/keystroke_script.h"

namespace ks::test {

using platform::Key;
using Action = platform::KeyEvent::Action;

namespace {
std::string keyName(Key k) {
    switch (k) {
        case Key::Alt: return "Alt";
        case Key::Ctrl: return "Ctrl";
        case Key::Shift: return "Shift";
        case Key::F3: return "{F3}";
        case Key::F4: return "{F4}";
        case Key::F5: return "{F5}";
        case Key::F10: return "{F10}";
        case Key::Down: return "{DOWN}";
        case Key::Left: return "{LEFT}";
        case Key::Home: return "{HOME}";
        case Key::End: return "{END}";
        case Key::Del: return "{DEL}";
        case Key::Enter: return "{ENTER}";
        case Key::Tab: return "{TAB}";
        case Key::Char:
        case Key::Unicode: return "";
    }
    return "?";
}
}  // namespace

std::string render(const platform::KeyEvents& events) {
    std::string out;
    for (const auto& e : events) {
        if (!out.empty()) out += ' ';
        if (e.action == Action::Press) out += "<" + keyName(e.key);
        else if (e.action == Action::Release) out += ">" + keyName(e.key);
        else if (e.key == Key::Unicode) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(e.code));
            out += buf;
        } else if (e.key != Key::Char) out += keyName(e.key);
        else if (e.ch == ' ') out += "' '";
        else if (e.ch < 0x20 || e.ch >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", e.ch);
            out += buf;
        } else out += static_cast<char>(e.ch);
    }
    return out;
}

std::string keys(const std::string& script) {
    const auto parsed = editor_link::parseScript(script);
    if (!parsed.ok()) throw std::invalid_argument("malformed test script: " + script);
    return render(parsed.events);
}

std::string text(const std::string& literal) { return render(editor_link::literalEvents(literal)); }

int CallLog::find(const std::string& prefix, int from) const {
    for (int i = from; i < static_cast<int>(calls.size()); ++i)
        if (calls[i].rfind(prefix, 0) == 0) return i;
    return -1;
}

platform::Hwnd FakeUser::FindWindow(const std::string& className, std::uint32_t title) {
    log.add("FindWindow " + className + " " + std::to_string(title));
    const auto it = windows.find(className);
    return it == windows.end() ? 0 : it->second;
}

bool FakeUser::SetActiveWindow(platform::Hwnd window) {
    log.add("SetActiveWindow " + std::to_string(window));
    if (refuseFocus || window == 0) return false;
    active = window;
    return true;
}

void FakeUser::setWindowPos(platform::Hwnd window, int insertAfter, int x, int y, int cx, int cy,
                            int flags) {
    log.add("setWindowPos " + std::to_string(window) + " " + std::to_string(insertAfter) + " " +
            std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(cx) + " " +
            std::to_string(cy) + " " + std::to_string(flags));
}

bool FakeKeys::Send(const platform::KeyEvents& events) {
    if (!deliver) {
        log.add("Send refused " + render(events));
        return false;
    }
    sent.push_back(render(events));
    log.add("Send " + sent.back());
    return true;
}

int FakeKernel::WinExec(const std::string& commandLine, int showCode) {
    launched.emplace_back(commandLine, showCode);
    log.add("WinExec '" + commandLine + "' " + std::to_string(showCode));
    if (onWinExec) onWinExec();
    const auto it = results.find(commandLine);
    return it == results.end() ? 33 : it->second;
}

int FakeKernel::GetModuleHandle(const std::string& fileName) {
    log.add("GetModuleHandle " + fileName);
    return 7;
}

int FakeKernel::GetModuleUsage(int module) {
    log.add("GetModuleUsage " + std::to_string(module));
    return copies;
}

int FakeShell::Shell(const std::string& program, int showCode) {
    log.add("Shell '" + program + "' " + std::to_string(showCode));
    return result;
}

int FakeSession::ExitWindows(int returnCode, int reserved) {
    log.add("ExitWindows " + std::to_string(returnCode) + " " + std::to_string(reserved));
    return result;
}

int FakeMessageBoxes::MsgBox(const std::string& text, int style, const std::string& title) {
    const std::string shownTitle = title.empty() ? platform::kProgramTitle : title;
    shown.push_back({text, style, shownTitle});
    log.add("MsgBox " + std::to_string(style) + " [" + shownTitle + "] " + text);
    if (!answers.empty()) {
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    return (style & 0xF) == 4 ? platform::IDNO : platform::IDOK;
}

std::string FakeClock::TimeOfDay() {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", now.hour, now.minute, now.second);
    return buf;
}

void FakeClipboard::Clear() {
    ++cleared;
    log.add("ClipboardClear");
}

void FakeProgram::End() {
    ended = true;
    log.add("End");
}

FakePlatform::FakePlatform() { editorRunning(true); }

void FakePlatform::editorRunning(bool running) {
    if (running) user.windows["MSWRITE_MENU"] = kEditor;
    else user.windows.erase("MSWRITE_MENU");
}

}  // namespace ks::test
