// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor_link/keystroke_script.h"

#include <gtest/gtest.h>

#include "tests/support/fake_platform.h"

namespace ks::editor_link {
namespace {

using test::render;

struct Case {
    const char* script;
    const char* typed;
};

class WellFormed : public ::testing::TestWithParam<Case> {};

TEST_P(WellFormed, TypesTheKeysInOrder) {
    const auto parsed = parseScript(GetParam().script);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_EQ(render(parsed.events), GetParam().typed);
}

INSTANTIATE_TEST_SUITE_P(
    Syntax, WellFormed,
    ::testing::Values(Case{"%(FS)", "<Alt F S >Alt"},
                      Case{"%M{DOWN}", "<Alt M >Alt {DOWN}"},  // a modifier covers one item
                      Case{"^+{HOME}", "<Ctrl <Shift {HOME} >Shift >Ctrl"},  // modifiers stack
                      Case{"A:~", "A : {ENTER}"}, Case{"%(S)", "<Alt S >Alt"},
                      Case{"%(Pn)", "<Alt P n >Alt"},  // letters in the case written
                      Case{"^(w)", "<Ctrl w >Ctrl"},
                      Case{"^{END}^+{HOME}%(EC)",
                           "<Ctrl {END} >Ctrl <Ctrl <Shift {HOME} >Shift >Ctrl <Alt E C >Alt"},
                      Case{"%(cp)%(CR)\xAE%(CE)%(cp) ",
                           "<Alt c p >Alt <Alt C R >Alt \\xAE <Alt C E >Alt <Alt c p >Alt ' '"},
                      Case{"\x93\x94{LEFT}", "\\x93 \\x94 {LEFT}"},
                      Case{"{F3}{F4}{F5}{F10}{LEFT}{END}{DEL}{ENTER}{TAB}",
                           "{F3} {F4} {F5} {F10} {LEFT} {END} {DEL} {ENTER} {TAB}"},
                      Case{"%{TAB}", "<Alt {TAB} >Alt"}, Case{"{down}", "{DOWN}"}, Case{"", ""}));

class Malformed : public ::testing::TestWithParam<const char*> {};

TEST_P(Malformed, IsRejectedWhole) {
    const auto parsed = parseScript(GetParam());
    EXPECT_FALSE(parsed.ok());
    EXPECT_TRUE(parsed.events.empty());
}

INSTANTIATE_TEST_SUITE_P(Syntax, Malformed,
                         ::testing::Values("%(FS", "abc{DOWN", "{PGUP}", "{}", "ab%", "^+", "%(F^)",
                                           "%((F))", "a)b", "a}b", "(ab)", "%(F{DOWN)"));

TEST(Literal, EveryByteIsItsOwnCharacter) {
    const std::string path = "C:\\A%B^C+D~E(F)G{H}\xE9";
    const auto events = literalEvents(path);
    ASSERT_EQ(events.size(), path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        EXPECT_EQ(events[i].key, platform::Key::Char);
        EXPECT_EQ(events[i].ch, static_cast<unsigned char>(path[i]));
    }
}

TEST(Balance, EveryPressHasItsRelease) {
    for (const char* s : {"%(FS)", "^+{HOME}", "%M{DOWN}", "+^%(ab)c"}) {
        int held = 0;
        for (const auto& e : parseScript(s).events) {
            if (e.action == platform::KeyEvent::Action::Press) ++held;
            if (e.action == platform::KeyEvent::Action::Release) --held;
            EXPECT_GE(held, 0) << s;
        }
        EXPECT_EQ(held, 0) << s;
    }
}

}  // namespace
}  // namespace ks::editor_link
