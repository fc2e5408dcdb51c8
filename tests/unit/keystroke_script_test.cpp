// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor_link/keystroke_script.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>

#include "tests/support/fake_platform.h"

namespace ks::editor_link {
namespace {

using test::render;

// Feeds keystroke scripts to parseScript and checks both outcomes: a well-formed script becomes
// key events, which render turns into text for comparison, while a malformed one yields an error,
// an offset and no events. Two parameterised suites run one test per table row. The plain tests
// after them cover the error text, the literal conversion that ignores script syntax, and the
// pairing of presses with releases.
struct Case {
    const char* name;
    const char* script;
    const char* typed;
};

// GoogleTest puts this in the test's name, so a row name must be unique within its instantiation.
// Malformed can use Unclosed twice because the Groups and KeyNames prefixes differ.
template <class Row>
std::string rowName(const ::testing::TestParamInfo<Row>& row) {
    return row.param.name;
}

class WellFormed : public ::testing::TestWithParam<Case> {};

TEST_P(WellFormed, TypesTheKeysInOrder) {
    const auto parsed = parseScript(GetParam().script);
    ASSERT_TRUE(parsed.ok()) << describe(parsed, GetParam().script);
    EXPECT_EQ(render(parsed.events), GetParam().typed);
}

// In the expected text <Alt is a press and >Alt a release. A modifier covers one item, a key or a
// group: in %M{DOWN} Alt is up again before {DOWN}. Stacked modifiers are released in reverse
// order, so ^+{HOME} ends with >Shift >Ctrl.
INSTANTIATE_TEST_SUITE_P(
    Syntax, WellFormed,
    ::testing::Values(Case{"AltGroup", "%(FS)", "<Alt F S >Alt"},
                      Case{"ModifierCoversOneItem", "%M{DOWN}", "<Alt M >Alt {DOWN}"},
                      Case{"ModifiersStack", "^+{HOME}", "<Ctrl <Shift {HOME} >Shift >Ctrl"},
                      Case{"TildeIsEnter", "A:~", "A : {ENTER}"},
                      Case{"GroupOfOne", "%(S)", "<Alt S >Alt"},
                      Case{"LettersInTheirCase", "%(Pn)", "<Alt P n >Alt"},
                      Case{"CtrlGroup", "^(w)", "<Ctrl w >Ctrl"},
                      Case{"SeveralItems", "^{END}^+{HOME}%(EC)",
                           "<Ctrl {END} >Ctrl <Ctrl <Shift {HOME} >Shift >Ctrl <Alt E C >Alt"},
                      Case{"UpperHalfBetweenGroups", "%(cp)%(CR)\xAE%(CE)%(cp) ",
                           "<Alt c p >Alt <Alt C R >Alt \\xAE <Alt C E >Alt <Alt c p >Alt ' '"},
                      Case{"SmartQuotes", "\x93\x94{LEFT}", "\\x93 \\x94 {LEFT}"},
                      Case{"EveryNamedKey", "{F3}{F4}{F5}{F10}{LEFT}{END}{DEL}{ENTER}{TAB}",
                           "{F3} {F4} {F5} {F10} {LEFT} {END} {DEL} {ENTER} {TAB}"},
                      Case{"ModifiedNamedKey", "%{TAB}", "<Alt {TAB} >Alt"},
                      Case{"NameInAnyCase", "{down}", "{DOWN}"}, Case{"Empty", "", ""}),
    rowName<Case>);

struct BadCase {
    const char* name;
    const char* script;
    ScriptError error;
    std::size_t offset;
};

class Malformed : public ::testing::TestWithParam<BadCase> {};

TEST_P(Malformed, IsRejectedWholeAtItsPlace) {
    const BadCase& c = GetParam();
    const auto parsed = parseScript(c.script);
    EXPECT_EQ(parsed.error, c.error) << describe(parsed, c.script);
    EXPECT_EQ(parsed.offset, c.offset) << describe(parsed, c.script);
    // A bad script types nothing at all: ab% gives no events, not even for the valid a and b.
    EXPECT_TRUE(parsed.events.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Groups, Malformed,
    ::testing::Values(BadCase{"Unclosed", "%(FS", ScriptError::UnclosedGroup, 4},
                      BadCase{"Nested", "%((F))", ScriptError::NestedGroup, 2},
                      BadCase{"WithoutModifier", "(ab)", ScriptError::GroupWithoutModifier, 0},
                      BadCase{"StrayClose", "a)b", ScriptError::UnopenedGroup, 1}),
    rowName<BadCase>);

// An unclosed brace is reported where it opens, 3 in abc{DOWN, but an unclosed group at the end of
// the script, 4 in %(FS. In %(F{DOWN) both are open and the brace error is the one reported.
INSTANTIATE_TEST_SUITE_P(
    KeyNames, Malformed,
    ::testing::Values(BadCase{"Unclosed", "abc{DOWN", ScriptError::UnclosedBrace, 3},
                      BadCase{"UnclosedInGroup", "%(F{DOWN)", ScriptError::UnclosedBrace, 3},
                      BadCase{"Unknown", "{PGUP}", ScriptError::UnknownKey, 0},
                      BadCase{"Empty", "ab{}", ScriptError::UnknownKey, 2},
                      BadCase{"StrayClose", "a}b", ScriptError::UnopenedBrace, 1}),
    rowName<BadCase>);

// The offset is where the missing item was expected, not the modifier's own: in %(F^) the ^ is at
// 3 and the parenthesis at 4.
INSTANTIATE_TEST_SUITE_P(
    Modifiers, Malformed,
    ::testing::Values(BadCase{"AtTheEnd", "ab%", ScriptError::DanglingModifier, 3},
                      BadCase{"StackedAtTheEnd", "^+", ScriptError::DanglingModifier, 2},
                      BadCase{"BeforeGroupClose", "%(F^)", ScriptError::DanglingModifier, 4}),
    rowName<BadCase>);

TEST(Describe, SaysWhatAndWhere) {
    const std::pair<const char*, const char*> cases[] = {
        {"%(FS", "unmatched ( at offset 4"},
        {"a{pgup}", "unknown key {PGUP} at offset 1"},
        {"%(F^)", "modifier with nothing to modify at offset 4"},
    };
    for (const auto& [script, text] : cases)
        EXPECT_EQ(describe(parseScript(script), script), text) << script;
    EXPECT_EQ(describe(parseScript("%(FS)"), "%(FS)"), "");
}

TEST(Literal, EveryByteIsItsOwnCharacter) {
    const std::string path = "C:\\A%B^C+D~E(F)G{H}\xE9";
    const auto events = literalEvents(path);
    ASSERT_EQ(events.size(), path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        EXPECT_EQ(events[i].key, platform::Key::Char);
        // Without the cast, \xE9 would be negative where char is signed instead of 233.
        EXPECT_EQ(events[i].ch, static_cast<unsigned char>(path[i]));
    }
}

TEST(Balance, EveryPressHasItsRelease) {
    for (const char* s : {"%(FS)", "^+{HOME}", "%M{DOWN}", "+^%(ab)c"}) {
        int held = 0;
        for (const auto& e : parseScript(s).events) {
            if (e.action == platform::KeyEvent::Action::Press) ++held;
            if (e.action == platform::KeyEvent::Action::Release) --held;
            // The final count alone would miss a release that comes before its press.
            EXPECT_GE(held, 0) << s;
        }
        EXPECT_EQ(held, 0) << s;
    }
}

}  // namespace
}  // namespace ks::editor_link
