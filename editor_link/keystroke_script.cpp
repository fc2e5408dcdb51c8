// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor_link/keystroke_script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "platform/cp1252.h"

namespace ks::editor_link {

using platform::Key;
using platform::KeyEvent;
using platform::KeyEvents;
using Action = platform::KeyEvent::Action;

namespace {

// The names must be in capitals, because keyName raises what the script holds before single
// compares it with them.
constexpr std::array<std::pair<std::string_view, Key>, 11> kNamedKeys{{
    {"F3", Key::F3},
    {"F4", Key::F4},
    {"F5", Key::F5},
    {"F10", Key::F10},
    {"DOWN", Key::Down},
    {"LEFT", Key::Left},
    {"HOME", Key::Home},
    {"END", Key::End},
    {"DEL", Key::Del},
    {"ENTER", Key::Enter},
    {"TAB", Key::Tab},
}};

bool isModifierChar(char c) { return c == '%' || c == '^' || c == '+'; }

// Any character but % and ^ comes out as Shift, so only characters that passed isModifierChar may
// come here.
Key modifierKey(char c) { return c == '%' ? Key::Alt : c == '^' ? Key::Ctrl : Key::Shift; }

// The name between the { at open and the next }, in capitals: names match in any case.
std::string keyName(std::string_view s, std::size_t open) {
    // The caller must know that a closing brace exists: single looks for it first, and describe
    // calls this only for UnknownKey, which is raised after that check.
    const auto close = s.find('}', open + 1);
    std::string name(s.substr(open + 1, close - open - 1));
    // toupper is undefined for negative values, so each byte goes in as unsigned.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char ch) { return std::toupper(ch); });
    return name;
}

// A recursive descent over the script with one shared position. Each call of item either moves
// pos_ forward or fails, so the loops end. "%(FS)" gives press Alt, tap F, tap S, release Alt.
class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) {}

    ParsedScript run() {
        while (pos_ < s_.size() && !failed()) item(/*inGroup=*/false);
        // Events gathered before the error are dropped, as they may hold a modifier's press
        // without its release.
        if (failed()) return {{}, error_, errorAt_};
        return {std::move(events_), ScriptError::None, 0};
    }

private:
    bool failed() const { return error_ != ScriptError::None; }

    void fail(ScriptError error) {
        if (failed()) return;
        error_ = error;
        errorAt_ = pos_;
    }

    // One item with its modifiers.
    void item(bool inGroup) {
        // Local to each item, so a group can hold items with modifiers of their own, as in
        // "%(^s)", while the outer ones stay held.
        std::string mods;
        while (pos_ < s_.size() && isModifierChar(s_[pos_])) mods.push_back(s_[pos_++]);
        if (pos_ >= s_.size()) {
            if (!mods.empty()) fail(ScriptError::DanglingModifier);
            return;
        }
        for (char m : mods) events_.push_back({Action::Press, modifierKey(m), 0});
        const char c = s_[pos_];
        if (c == '(') {
            if (inGroup) return fail(ScriptError::NestedGroup);
            if (mods.empty()) return fail(ScriptError::GroupWithoutModifier);
            ++pos_;
            while (!failed()) {
                if (pos_ >= s_.size()) return fail(ScriptError::UnclosedGroup);
                // Tested before item is called, so an empty group passes and merely presses and
                // releases its modifiers.
                if (s_[pos_] == ')') break;
                item(/*inGroup=*/true);
            }
            ++pos_;  // ')'
        } else if (c == ')') {
            // Inside a group this is reached only after a modifier, since the group's loop takes a
            // plain ). "%(a^)" fails here at offset 4.
            return fail(inGroup && !mods.empty() ? ScriptError::DanglingModifier
                                                 : ScriptError::UnopenedGroup);
        } else {
            single();
        }
        // Released in reverse, so that they nest: "^+s" presses Ctrl then Shift, taps s, and
        // releases Shift then Ctrl.
        for (auto it = mods.rbegin(); it != mods.rend(); ++it)
            events_.push_back({Action::Release, modifierKey(*it), 0});
    }

    // A named key, Enter, or a character.
    void single() {
        const char c = s_[pos_];
        if (c == '{') {
            const auto close = s_.find('}', pos_ + 1);
            if (close == std::string_view::npos) return fail(ScriptError::UnclosedBrace);
            const std::string name = keyName(s_, pos_);
            const auto found = std::find_if(kNamedKeys.begin(), kNamedKeys.end(),
                                            [&](const auto& k) { return k.first == name; });
            // pos_ still stands at the opening brace, and describe relies on that offset to read
            // the name again.
            if (found == kNamedKeys.end()) return fail(ScriptError::UnknownKey);
            events_.push_back({Action::Tap, found->second, 0});
            pos_ = close + 1;
        } else if (c == '}') {
            fail(ScriptError::UnopenedBrace);
        } else if (c == '~') {
            events_.push_back({Action::Tap, Key::Enter, 0});
            ++pos_;
        } else {
            // The cast keeps byte 0x95 at 149, where a signed char would hold -107.
            events_.push_back({Action::Tap, Key::Char, static_cast<unsigned char>(c)});
            ++pos_;
        }
    }

    // A view only: the script must outlive the parser, which parseScript keeps for a single call.
    std::string_view s_;
    std::size_t pos_ = 0;
    KeyEvents events_;
    ScriptError error_ = ScriptError::None;
    std::size_t errorAt_ = 0;
};

}  // namespace

ParsedScript parseScript(std::string_view script) { return Parser(script).run(); }

std::string describe(const ParsedScript& parsed, std::string_view script) {
    std::string what;
    switch (parsed.error) {
        case ScriptError::None: return {};
        case ScriptError::DanglingModifier: what = "modifier with nothing to modify"; break;
        case ScriptError::NestedGroup: what = "nested group"; break;
        case ScriptError::GroupWithoutModifier: what = "group without a modifier"; break;
        case ScriptError::UnclosedGroup: what = "unmatched ("; break;
        case ScriptError::UnopenedGroup: what = "unmatched )"; break;
        case ScriptError::UnclosedBrace: what = "unmatched {"; break;
        case ScriptError::UnopenedBrace: what = "unmatched }"; break;
        case ScriptError::UnknownKey:
            what = "unknown key {" + keyName(script, parsed.offset) + "}";
            break;
    }
    // Offsets count bytes from 0. For "%(a" the text is "unmatched ( at offset 3", the script's
    // end and not the parenthesis.
    return what + " at offset " + std::to_string(parsed.offset);
}

KeyEvents literalEvents(std::string_view text) {
    KeyEvents out;
    out.reserve(text.size());
    // No byte has a script meaning here, so % or { is typed as itself, which a script cannot do.
    for (char c : text) out.push_back({Action::Tap, Key::Char, static_cast<unsigned char>(c)});
    return out;
}

KeyEvents literalEvents(std::u32string_view text) {
    KeyEvents out;
    out.reserve(text.size());
    for (char32_t cp : text) {
        // ASCII has the same values in cp1252 and skips the lookup. U+2022 becomes byte 0x95,
        // while a negative result sends the code point itself as a Unicode key.
        const int byte = cp < 0x80 ? static_cast<int>(cp) : cp1252::fromUnicode(cp);
        if (byte >= 0)
            out.push_back({Action::Tap, Key::Char, static_cast<unsigned char>(byte)});
        else
            out.push_back({Action::Tap, Key::Unicode, 0, cp});
    }
    return out;
}

}  // namespace ks::editor_link
