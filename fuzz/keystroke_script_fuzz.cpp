// SPDX-License-Identifier: GPL-3.0-or-later
// The keystroke-script parser on any bytes: a script is rejected whole (no events, an error
// code and the offset of the byte it lies at) or gives balanced key events that type every
// plain byte as itself.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor_link/keystroke_script.h"
#include "fuzz/check.h"

using ks::platform::isModifier;
using ks::platform::Key;
using Action = ks::platform::KeyEvent::Action;
using ks::editor_link::ScriptError;

namespace {

constexpr std::string_view kSyntax = "%^+(){}~";

struct Expected {
    std::string typed;  // the bytes that type themselves, in order
    std::size_t enters = 0;
};

// What a well-formed script must type: every byte but the syntax characters and the names
// between braces, and an Enter for each ~ and {ENTER}.
Expected expected(std::string_view script) {
    Expected out;
    for (std::size_t i = 0; i < script.size(); ++i) {
        if (script[i] == '{') {
            const std::size_t close = script.find('}', i);
            std::string name(script.substr(i + 1, close - i - 1));
            for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (name == "ENTER") ++out.enters;
            i = close;
        } else if (script[i] == '~') {
            ++out.enters;
        } else if (kSyntax.find(script[i]) == std::string_view::npos) {
            out.typed += script[i];
        }
    }
    return out;
}

// The byte each error stops at: its offset points at the culprit, or at the end of the
// script for what the script leaves open.
bool errorFits(ScriptError error, std::string_view script, std::size_t offset) {
    const char at = offset < script.size() ? script[offset] : '\0';
    const bool atEnd = offset == script.size();
    switch (error) {
        case ScriptError::DanglingModifier: return atEnd || at == ')';
        case ScriptError::NestedGroup:
        case ScriptError::GroupWithoutModifier: return at == '(';
        case ScriptError::UnclosedGroup: return atEnd;
        case ScriptError::UnopenedGroup: return at == ')';
        case ScriptError::UnclosedBrace:
        case ScriptError::UnknownKey: return at == '{';
        case ScriptError::UnopenedBrace: return at == '}';
        case ScriptError::None: break;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    const auto parsed = ks::editor_link::parseScript(script);

    if (!parsed.ok()) {
        KS_FUZZ_CHECK(parsed.events.empty(), "a rejected script gives no events");
        KS_FUZZ_CHECK(parsed.offset <= size, "the place of an error lies in the script");
        KS_FUZZ_CHECK(errorFits(parsed.error, script, parsed.offset),
                      "an error lies at the byte it names");
        return 0;
    }

    std::vector<Key> held;
    std::string typed;
    std::size_t enters = 0;
    for (const auto& e : parsed.events) {
        switch (e.action) {
            case Action::Press:
                KS_FUZZ_CHECK(isModifier(e.key), "only modifiers are pressed");
                held.push_back(e.key);
                break;
            case Action::Release:
                KS_FUZZ_CHECK(!held.empty(), "a release follows its press");
                KS_FUZZ_CHECK(held.back() == e.key, "modifiers go up in reverse order");
                held.pop_back();
                break;
            case Action::Tap:
                KS_FUZZ_CHECK(!isModifier(e.key), "a modifier is never tapped");
                KS_FUZZ_CHECK(e.key != Key::Unicode, "a script types cp1252 only");
                if (e.key == Key::Char) typed += static_cast<char>(e.ch);
                if (e.key == Key::Enter) ++enters;
                break;
        }
    }
    KS_FUZZ_CHECK(held.empty(), "no modifier is left held");
    const Expected want = expected(script);
    KS_FUZZ_CHECK(typed == want.typed, "every plain byte types itself, in order");
    KS_FUZZ_CHECK(enters == want.enters, "every ~ and {ENTER} is one Enter");
    KS_FUZZ_CHECK(ks::editor_link::parseScript(script).events == parsed.events,
                  "the same script gives the same events");
    return 0;
}
