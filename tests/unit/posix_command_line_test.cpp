// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/posix/command_line.h"

namespace ks::platform::posix {
namespace {

using Args = std::vector<std::string>;

// Checks that splitCommandLine follows the Windows quoting rules and that joinCommandLine writes
// lines it can read back. The first two tests compare each function with fixed tables, and the
// last sends argument lists through join and then split. A change to quoting or backslash handling
// in one function therefore has to be matched in the other.
TEST(SplitCommandLine, WindowsArgumentRules) {
    // In """" the first quote opens, the next two give one literal quote and the last closes,
    // leaving a single quote character. Blanks alone make no argument, but "" makes an empty one.
    // Shell characters such as ; and | are ordinary text.
    const std::pair<std::string, Args> cases[] = {
        {"", {}},
        {"  \t ", {}},
        {"write.exe", {"write.exe"}},
        {"write.exe ", {"write.exe"}},
        {"   write.exe  a\tb \t c", {"write.exe", "a", "b", "c"}},
        {R"(prog "a b" c)", {"prog", "a b", "c"}},
        {R"(prog "a	b")", {"prog", "a\tb"}},
        {R"(prog a"b c"d)", {"prog", "ab cd"}},
        {R"(prog "" x "")", {"prog", "", "x", ""}},
        {R"("")", {""}},
        {R"(prog "unclosed arg)", {"prog", "unclosed arg"}},
        {R"(prog ")", {"prog", ""}},
        // Backslashes are literal unless a quote follows.
        {R"(prog C:\DOCS\LETTER.WRI a\\b c\)",
         {"prog", R"(C:\DOCS\LETTER.WRI)", R"(a\\b)", R"(c\)"}},
        // 2n backslashes + quote: n backslashes, the quote toggles.
        {R"(prog a\\"b c")", {"prog", R"(a\b c)"}},
        {R"(prog a\\\\"b c")", {"prog", R"(a\\b c)"}},
        {R"(prog "a\\" b)", {"prog", R"(a\)", "b"}},
        // 2n+1 backslashes + quote: n backslashes and a literal quote.
        {R"(prog \"a b)", {"prog", R"("a)", "b"}},
        {R"(prog a\\\"b)", {"prog", R"(a\"b)"}},
        {R"(prog "a \" b")", {"prog", R"(a " b)"}},
        // "" inside quotes: a literal quote, and quoting goes on.
        {R"(prog "a""b c")", {"prog", R"(a"b c)"}},
        {R"(prog """")", {"prog", R"(")"}},
        {R"(prog """ x")", {"prog", R"(" x)"}},
        // Outside quotes "" is an empty group.
        {R"(prog a""b)", {"prog", "ab"}},
        {R"(prog; rm -rf x | y $(z) && `w`)",
         {"prog;", "rm", "-rf", "x", "|", "y", "$(z)", "&&", "`w`"}},
    };
    for (const auto& [line, expected] : cases) {
        EXPECT_EQ(splitCommandLine(line), expected) << line;
    }
}

TEST(JoinCommandLine, QuotesOnlyWhenNeeded) {
    const std::pair<Args, std::string> cases[] = {
        {{}, ""},
        {{"write.exe"}, "write.exe"},
        {{"a", "b"}, "a b"},
        {{"a b"}, R"("a b")"},
        {{""}, R"("")"},
        {{R"(C:\DOCS\)"}, R"(C:\DOCS\)"},
        {{R"(C:\MY DOCS\)"}, R"("C:\MY DOCS\\")"},
        {{R"(say "hi")"}, R"("say \"hi\"")"},
        {{R"(a\"b)"}, R"("a\\\"b")"},
    };
    for (const auto& [arguments, expected] : cases) {
        EXPECT_EQ(joinCommandLine(arguments), expected) << expected;
    }
}

// Only this direction holds: a""b splits to ab, which joins as plain ab.
TEST(JoinCommandLine, SplitUndoesJoin) {
    const Args cases[] = {
        {"write.exe"},
        {"write.exe", "letter.wri"},
        {"", "", ""},
        {"a b", "\tc", "d\t"},
        {R"(\)", R"(\\)", R"(\")", R"(\\")", R"(x\)", R"(x \)", R"(x \\)"},
        {R"(")", R"("")", R"(" ")", R"(a"b)", R"(a\"b c)", R"(\"\")"},
        {"multi\nline", "; | && $(x) `y` > z"},
        {"C:\\MY DOCS\\", "C:\\DOCS\\LETTER.WRI", "\xe9t\xe9"},
    };
    for (const auto& arguments : cases) {
        const std::string line = joinCommandLine(arguments);
        EXPECT_EQ(splitCommandLine(line), arguments) << line;
    }
}

}  // namespace
}  // namespace ks::platform::posix
