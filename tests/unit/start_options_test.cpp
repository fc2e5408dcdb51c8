// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/start_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::app {
namespace {

using Answer = StartOptions::Answer;
using Args = std::vector<std::string>;

// Checks how the command line is split into one answer and a list of documents, and how the
// documents become editor command lines. The first answer option wins, unknown dashed words count
// as documents, and only the first "--" is swallowed.
TEST(StartOptionsTest, OnlyHelpAndVersionBeforeADoubleDashAreOptions) {
    const struct {
        Args arguments;
        Answer answer;
        Args documents;
    } cases[] = {
        {{}, Answer::None, {}},
        {{"--help"}, Answer::Help, {}},
        {{"--version"}, Answer::Version, {}},
        {{"a.wri", "--help"}, Answer::Help, {"a.wri"}},
        {{"--version", "--help"}, Answer::Version, {}},
        {{"--", "--help"}, Answer::None, {"--help"}},
        {{"--", "--"}, Answer::None, {"--"}},
        {{"-h", "-help", "--Help", "-platform", "%F"},
         Answer::None,
         {"-h", "-help", "--Help", "-platform", "%F"}},
        {{"my letter.wri", "", "--"}, Answer::None, {"my letter.wri", ""}},
    };
    for (const auto& c : cases) {
        const StartOptions o = parseStartOptions(c.arguments);
        EXPECT_EQ(o.answer, c.answer) << testing::PrintToString(c.arguments);
        EXPECT_EQ(o.documents, c.documents) << testing::PrintToString(c.arguments);
    }
}

// Puts brackets around each word, so a test can see where one begins and ends: {"a b.txt"} gives
// "[a b.txt]".
std::string quoteBlanks(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : " ") + ("[" + w + "]");
    return out;
}

TEST(StartOptionsTest, OneEditorForEachDocumentAndOneWithoutAny) {
    // No documents still give one entry, an empty one, so that one editor starts.
    EXPECT_EQ(editorCommandLines({}, quoteBlanks), Args{""});
    EXPECT_EQ(editorCommandLines({"a b.txt", "c.txt"}, quoteBlanks),
              (Args{"[a b.txt]", "[c.txt]"}));
}

}  // namespace
}  // namespace ks::app
