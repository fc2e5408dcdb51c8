// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/fake_platform.h"

#include <QString>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "editor_link/keystroke_script.h"

namespace ks::test {

using platform::Key;
using Action = platform::KeyEvent::Action;

namespace {
// Modifiers come back bare because render puts < or > before them. Char and Unicode have no name
// of their own: render writes the character itself, so a press or release of one would show as a
// lone < or >. A value outside the listed keys falls through to "?".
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

// Press and release are tested first, so whatever the key they go through keyName; only the
// remaining actions are told apart by key. A typed space is written in quotes because a bare one
// separates events. No events give an empty string.
std::string render(const platform::KeyEvents& events) {
    std::string out;
    for (const auto& e : events) {
        if (!out.empty()) out += ' ';
        if (e.action == Action::Press)
            out += "<" + keyName(e.key);
        else if (e.action == Action::Release)
            out += ">" + keyName(e.key);
        else if (e.key == Key::Unicode) {
            char buf[16];
            // Four digits are the minimum, not a limit: 0x20AC gives U+20AC and 0x1F600 gives
            // U+1F600.
            std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(e.code));
            out += buf;
        } else if (e.key != Key::Char)
            out += keyName(e.key);
        else if (e.ch == ' ')
            out += "' '";
        else if (e.ch < 0x20 || e.ch >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", e.ch);
            out += buf;
        } else
            out += static_cast<char>(e.ch);
    }
    return out;
}

// Throws rather than rendering what was parsed so far, so a typing error in a test's script cannot
// pass for an expectation. The result has the form of an entry in FakeKeys::sent and can be
// compared with it directly.
std::string keys(const std::string& script) {
    const auto parsed = editor_link::parseScript(script);
    if (!parsed.ok()) throw std::invalid_argument("malformed test script: " + script);
    return render(parsed.events);
}

std::string text(const std::string& literal) { return render(editor_link::literalEvents(literal)); }

// To step through repeated calls, pass the last hit plus one. A from past the end gives -1; it
// must not be negative, since it is used as an index unchecked.
int CallLog::find(const std::string& prefix, int from) const {
    for (int i = from; i < static_cast<int>(calls.size()); ++i)
        if (calls[i].rfind(prefix, 0) == 0) return i;
    return -1;
}

// Only the class name selects the window; title is logged and otherwise ignored. The call is
// logged whether or not a window is found.
platform::Hwnd FakeUser::FindWindow(const std::string& className, std::uint32_t title) {
    log.add("FindWindow " + className + " " + std::to_string(title));
    const auto it = windows.find(className);
    return it == windows.end() ? 0 : it->second;
}

platform::Activation FakeUser::SetActiveWindow(platform::Hwnd window) {
    log.add("SetActiveWindow " + std::to_string(window));
    // Window 0 is what FindWindow gives for a missing one, so an unchecked result ends up here. A
    // refusal leaves active as it was.
    if (refuseFocus || window == 0) return platform::Activation::NotFocused;
    active = window;
    return platform::Activation::Focused;
}

void FakeUser::setWindowPos(platform::Hwnd window, int insertAfter, int x, int y, int cx, int cy,
                            int flags) {
    log.add("setWindowPos " + std::to_string(window) + " " + std::to_string(insertAfter) + " " +
            std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(cx) + " " +
            std::to_string(cy) + " " + std::to_string(flags));
}

platform::Delivery FakeKeys::Send(const platform::KeyEvents& events) {
    if (delivery != platform::Delivery::Typed) {
        // A refused Send stays out of sent and does not run onSend, but a log search for "Send "
        // still finds it.
        log.add("Send refused " + render(events));
        return delivery;
    }
    sent.push_back(render(events));
    log.add("Send " + sent.back());
    // Runs after the keys are recorded, so what the hook logs comes later in the log. The hook is
    // a copy and may replace onSend while it runs.
    if (auto hook = onSend) hook();
    return platform::Delivery::Typed;
}

int FakeKernel::WinExec(const std::string& commandLine, int showCode) {
    launched.emplace_back(commandLine, showCode);
    log.add("WinExec '" + commandLine + "' " + std::to_string(showCode));
    // Runs before results is read, so the hook can still set the result of this very launch.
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

int FakeDesktop::StartProgramFor(const platform::DesktopProgram& program, int showCode) {
    // Entry ids are joined with commas. A null defaultFor or category becomes empty text, which
    // keeps both bars in the log line and avoids building a string from a null pointer.
    std::string entries;
    for (const char* id : program.entries)
        entries += (entries.empty() ? "" : ",") + std::string(id);
    log.add("StartProgramFor " + std::string(program.defaultFor ? program.defaultFor : "") + "|" +
            entries + "|" + (program.category ? program.category : "") + " " +
            std::to_string(showCode));
    return result;
}

int FakeSession::ExitWindows(int returnCode, int reserved) {
    log.add("ExitWindows " + std::to_string(returnCode) + " " + std::to_string(reserved));
    return result;
}

int FakeMessageBoxes::MsgBox(const std::string& text, platform::MsgBoxStyle style,
                             const std::string& title) {
    return show({text, static_cast<int>(style), title.empty() ? platform::kProgramTitle : title});
}

// The text is converted to UTF-8 and the last field marks the box as Unicode; the other overload
// leaves that field false and passes its bytes through unchanged.
int FakeMessageBoxes::MsgBox(const std::u32string& text, platform::MsgBoxStyle style,
                             const std::string& title) {
    return show({QString::fromStdU32String(text).toStdString(), static_cast<int>(style),
                 title.empty() ? platform::kProgramTitle : title, true});
}

int FakeMessageBoxes::show(ShownBox box) {
    // Read now because box is moved into shown before the style is needed for the default answer.
    const int style = box.style;
    log.add("MsgBox " + std::to_string(style) + " [" + box.title + "] " + box.text);
    shown.push_back(std::move(box));
    // The box is recorded and its answer not yet taken, so the hook can inspect it and still queue
    // the answer it will get.
    if (onShow) onShow(shown.back());
    if (!answers.empty()) {
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    // The low four bits select the buttons and 4 is Yes/No. Icon and other flags sit higher: style
    // 36 is 0x24, whose low part is 4, so it gets IDNO.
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

namespace {

// Changes only a to z, whatever the locale; bytes above 0x7F stay as they are. The keys of dirs
// and files are made with this, so every lookup has to fold its path the same way.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool lessNoCase(const std::string& a, const std::string& b) { return upper(a) < upper(b); }

// As in DOS, *.* also matches names without a dot. The test applies to the rest of a mask too:
// with ?*.* and README, the ? takes R and the remaining *.* accepts the rest.
bool match(std::string_view mask, std::string_view name) {
    if (mask == "*.*") return true;
    if (mask.empty()) return name.empty();
    // The star either stands for nothing and is dropped, or takes one character and stays. For
    // *.WRI and a.wri it takes the a, is then dropped, and .WRI matches .wri.
    if (mask[0] == '*')
        return match(mask.substr(1), name) || (!name.empty() && match(mask, name.substr(1)));
    if (name.empty()) return false;
    const bool same =
        mask[0] == '?' || upper(std::string(1, mask[0])) == upper(std::string(1, name[0]));
    return same && match(mask.substr(1), name.substr(1));
}

std::string parentOf(const std::string& path) {
    const auto cut = path.rfind('\\');
    return cut <= 2 ? path.substr(0, 3) : path.substr(0, cut);
}

std::string leafOf(const std::string& path) { return path.substr(path.rfind('\\') + 1); }

// A root already ends in a backslash and gets no second one. dir must not be empty.
std::string joined(const std::string& dir, const std::string& name) {
    return dir.back() == '\\' ? dir + name : dir + "\\" + name;
}

class FakeWalk : public platform::DirectoryWalk {
public:
    FakeWalk(FakeFileSystem& fs, platform::DosPath start, std::string mask)
        : fs_(fs), mask_(std::move(mask)) {
        todo_.push_back(std::move(start));
    }
    void SetPause(std::function<bool()> pause) override { fs_.pause = std::move(pause); }
    // Callers must go by the return value: when the pause stops the walk, dir and names have
    // already been filled although the result is false.
    bool Next(platform::FoundDir* dir, std::vector<std::string>* names) override {
        // The tree may change between calls, as a real disk can: what is gone is skipped.
        while (!todo_.empty()) {
            // A copy, because pop_back destroys the element it came from.
            const platform::DosPath d = todo_.back();
            todo_.pop_back();
            if (!fs_.hasDir(d) || fs_.driveState(d[0]) != platform::FsResult::Ok) continue;
            names->clear();
            for (const auto& f : fs_.children(fs_.files, d))
                if (match(mask_, leafOf(f))) names->push_back(leafOf(f));
            const auto subs = fs_.children(fs_.dirs, d);
            // Pushed in reverse so the first in order is on top: with A and B below d, A and its
            // whole subtree come before B.
            todo_.insert(todo_.end(), subs.rbegin(), subs.rend());
            dir->drive = static_cast<char>(std::tolower(static_cast<unsigned char>(d[0])));
            dir->names.clear();
            // Starts after the drive and root backslash. C:\DOCS\OLD gives DOCS and OLD; a root
            // gives no names.
            for (std::size_t at = 3; at < d.size();) {
                std::size_t end = d.find('\\', at);
                if (end == std::string::npos) end = d.size();
                dir->names.push_back(d.substr(at, end - at));
                at = end + 1;
            }
            // A directory read in parts: the caller's pause between them.
            if (fs_.pauseInside && fs_.pause && !fs_.pause()) {
                // Emptying the stack ends the walk for good: later calls return false too.
                todo_.clear();
                return false;
            }
            ++fs_.nexts;
            return true;
        }
        return false;
    }

private:
    FakeFileSystem& fs_;
    std::string mask_;
    std::vector<platform::DosPath> todo_;
};

}  // namespace

// drives is keyed by lower-case letter but dirs by upper-case path. The root goes into dirs even
// when the drive is not ready, and a second call for the same letter just changes its readiness.
void FakeFileSystem::addDrive(char letter, bool ready) {
    const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    drives[l] = ready;
    const std::string root = std::string(1, static_cast<char>(std::toupper(l))) + ":\\";
    dirs[root] = root;
}

void FakeFileSystem::addDir(const platform::DosPath& path) {
    const std::string c = canonical(path);
    // Parents first, down from the root, so the parent's entry exists when the path is joined to
    // it below. The drive itself is not registered; without addDrive, lookups report
    // DeviceUnavailable.
    if (c.size() > 3) addDir(parentOf(c));
    // A directory keeps the case it was first added with, and those below it take that over: after
    // C:\Docs, adding C:\DOCS\Old stores C:\Docs\Old.
    if (!dirs.contains(upper(c)))
        dirs[upper(c)] = parentOf(c) == c ? c : joined(dirs[upper(parentOf(c))], leafOf(c));
}

void FakeFileSystem::addFile(const platform::DosPath& path) {
    const std::string c = canonical(path);
    addDir(parentOf(c));
    // Unlike a directory, a file added again takes the case of the latest call.
    files[upper(c)] = joined(dirs[upper(parentOf(c))], leafOf(c));
}

// Does not look at the drive's readiness, which is why FakeWalk checks driveState as well.
bool FakeFileSystem::hasDir(const platform::DosPath& path) const {
    return dirs.contains(upper(canonical(path)));
}
bool FakeFileSystem::hasFile(const platform::DosPath& path) const {
    return files.contains(upper(canonical(path)));
}

// The backslash after the key limits the prefix test to what lies below: removing C:\DOC leaves
// C:\DOCS alone.
void FakeFileSystem::removeDir(const platform::DosPath& path) {
    const std::string key = upper(canonical(path));
    for (auto* m : {&dirs, &files})
        for (auto it = m->begin(); it != m->end();)
            it = it->first == key || it->first.rfind(key + "\\", 0) == 0 ? m->erase(it)
                                                                         : std::next(it);
}

platform::FsResult FakeFileSystem::driveState(char letter) const {
    const auto it =
        drives.find(static_cast<char>(std::tolower(static_cast<unsigned char>(letter))));
    if (it == drives.end()) return platform::FsResult::DeviceUnavailable;
    return it->second ? platform::FsResult::Ok : platform::FsResult::DiskNotReady;
}

// Works on the text alone and does not check that anything exists. With C:\DOCS current, ..\A
// becomes \DOCS\..\A, the .. drops DOCS, and the result is C:\A.
platform::DosPath FakeFileSystem::canonical(const std::string& typed) const {
    std::string s = typed;
    std::replace(s.begin(), s.end(), '/', '\\');
    char drive = 0;
    std::vector<std::string> names;
    if (s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0]))) {
        drive = s[0];
        s = s.substr(2);
        // No backslash after the colon makes the path relative. With C:\DOCS current, C:X is
        // C:\DOCS\X while D:X is D:\X.
        if (s.empty() || s[0] != '\\') {
            // A drive's own current directory is its root here, but for the drive of cwd.
            const std::string cur = currentDir();
            if (!cur.empty() && upper(cur.substr(0, 1)) == upper(std::string(1, drive)))
                s = cur.substr(2) + "\\" + s;
        }
    } else {
        const std::string cur = currentDir();
        if (cur.empty()) return {};
        drive = cur[0];
        if (s.empty() || s[0] != '\\') s = cur.substr(2) + "\\" + s;
    }
    std::size_t at = 0;
    // Empty pieces are dropped, so doubled and trailing backslashes vanish, and .. at the root
    // stays there. The last piece ends at s.size(), which moves at past it and ends the loop.
    while (at <= s.size()) {
        const std::size_t end = std::min(s.find('\\', at), s.size());
        const std::string name = s.substr(at, end - at);
        if (name == "..") {
            if (!names.empty()) names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.push_back(name);
        }
        at = end + 1;
    }
    std::string out =
        std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(drive)))) + ":";
    // Only a root ends in a backslash; parentOf, joined and children rely on this form.
    if (names.empty()) return out + "\\";
    for (const auto& n : names) out += "\\" + n;
    return out;
}

std::vector<platform::DosPath> FakeFileSystem::children(
    const std::map<std::string, platform::DosPath>& in, const platform::DosPath& dir) const {
    std::vector<platform::DosPath> out;
    const std::string key = upper(canonical(dir));
    const std::string prefix = key.back() == '\\' ? key : key + "\\";
    // Keys with a common prefix are adjacent in the map, so the scan can stop at the first that
    // lacks it. The length test leaves out the root itself, and a further backslash marks
    // something deeper than a direct child.
    for (auto it = in.lower_bound(prefix); it != in.end() && it->first.rfind(prefix, 0) == 0; ++it)
        if (it->first.size() > prefix.size() &&
            it->first.find('\\', prefix.size()) == std::string::npos)
            out.push_back(it->second);
    std::sort(out.begin(), out.end(), lessNoCase);
    return out;
}

// Drives that are not ready are listed too, in letter order.
std::vector<char> FakeFileSystem::Drives() {
    std::vector<char> out;
    for (const auto& [letter, ready] : drives) out.push_back(letter);
    return out;
}

platform::DosPath FakeFileSystem::CurDir() { return currentDir(); }

platform::DosPath FakeFileSystem::currentDir() const {
    if (!cwd.empty()) return cwd;
    for (const auto& [letter, ready] : drives)
        if (ready) return std::string(1, static_cast<char>(std::toupper(letter))) + ":\\";
    return {};
}

platform::FsResult FakeFileSystem::ResolveDir(const std::string& typed, platform::DosPath* out) {
    const std::string c = canonical(typed);
    if (c.empty()) return platform::FsResult::DeviceUnavailable;
    // The drive is judged before the directory, so an unready one reports DiskNotReady even for a
    // directory that was added. out is written only on Ok.
    if (const auto state = driveState(c[0]); state != platform::FsResult::Ok) return state;
    const auto it = dirs.find(upper(c));
    if (it == dirs.end()) return platform::FsResult::PathNotFound;
    *out = it->second;
    return platform::FsResult::Ok;
}

platform::FsResult FakeFileSystem::SubDirs(const platform::DosPath& dir,
                                           std::vector<platform::DosPath>* out) {
    platform::DosPath c;
    if (const auto code = ResolveDir(dir, &c); code != platform::FsResult::Ok) return code;
    *out = children(dirs, c);
    return platform::FsResult::Ok;
}

std::unique_ptr<platform::DirectoryWalk> FakeFileSystem::Walk(const platform::DosPath& start,
                                                              const std::string& mask) {
    log.add("Walk " + start + " " + mask);
    platform::DosPath c;
    // The walk starts from the resolved path, so it reports directories in the case they were
    // added with, while the log keeps start as it was given.
    if (ResolveDir(start, &c) != platform::FsResult::Ok) return nullptr;
    return std::make_unique<FakeWalk>(*this, c, mask);
}

// Goes by the names alone; whether the file exists is not looked up. The length limit is strict:
// C:\DOCS\A.WRI has 13 characters and opens with maxPath 14 but not 13.
platform::ByTypedPath FakeFileSystem::Openable(const platform::FoundDir& dir,
                                               const std::string& name) {
    using platform::ByTypedPath;
    for (const std::string& n : dir.names)
        if (!dos::typeableName(n)) return ByTypedPath::DoesNotOpen;
    return dos::typeableName(name) && !dos::endsInBlank(name) &&
                   joined(dir.path(), name).size() < maxPath
               ? ByTypedPath::Opens
               : ByTypedPath::DoesNotOpen;
}

platform::FsResult FakeFileSystem::Kill(const platform::FoundDir& dir, const std::string& name) {
    const std::string path = joined(dir.path(), name);
    log.add("Kill " + path);
    // A forced result comes after logging, so the attempt is on record, and even a forced Ok
    // leaves the file in place.
    if (killResult) return *killResult;
    const std::string c = canonical(path);
    if (c.empty()) return platform::FsResult::DeviceUnavailable;
    if (const auto state = driveState(c[0]); state != platform::FsResult::Ok) return state;
    if (!files.erase(upper(c))) return platform::FsResult::FileNotFound;
    return platform::FsResult::Ok;
}

platform::FsResult FakeFileSystem::MkDir(const platform::DosPath& path) {
    log.add("MkDir " + path);
    if (mkdirResult) return *mkdirResult;
    const std::string c = canonical(path);
    if (c.empty()) return platform::FsResult::DeviceUnavailable;
    if (const auto state = driveState(c[0]); state != platform::FsResult::Ok) return state;
    if (dirs.contains(upper(c)) || files.contains(upper(c))) return platform::FsResult::PathAccess;
    // Needed because addDir would create the missing parents itself, where MkDir has to make a
    // single level.
    if (!dirs.contains(upper(parentOf(c)))) return platform::FsResult::PathNotFound;
    addDir(c);
    return platform::FsResult::Ok;
}

FakePlatform::FakePlatform() { editorRunning(true); }

// Without the entry FindWindow answers 0 for the editor's class. user.active is not touched, so an
// editor that was active stays recorded there.
void FakePlatform::editorRunning(bool running) {
    if (running)
        user.windows["MSWRITE_MENU"] = kEditor;
    else
        user.windows.erase("MSWRITE_MENU");
}

}  // namespace ks::test
