// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "editor_link/editor_link.h"
#include "tests/support/fake_platform.h"
#include "text_insertion/tables.h"

namespace ks::text_insertion {
namespace {

// Checks the bytes of the text insertion tables, then that the handlers ignore indexes with
// nothing to type. The first test reads the tables directly; the second calls the handlers on a
// fake platform and expects an untouched log.
TEST(TextInsertionTables, BindingBytes) {
    const std::string registered = ansyTable()[1].script;
    // 5 + 5 + 1 + 5 + 6: four bracketed groups, the one sign byte and the closing space.
    EXPECT_EQ(registered.size(), 22u);
    EXPECT_EQ(registered, std::string("%(cp)%(CR)") + '\xAE' + "%(CE)%(cp) ");
    // The large-bullet caption keeps the undefined byte; the menu shows a placeholder.
    EXPECT_EQ(std::string(ansyTable()[10].caption), std::string(" ") + '\x81' + " LgBlt");
    EXPECT_EQ(std::string(ansyTable()[10].script), "^(w)");
    EXPECT_EQ(std::string(ansyTable()[11].caption), "TM");
    // The caption spells the sign in two letters, but a single byte is typed.
    EXPECT_EQ(std::string(ansyTable()[11].script), "\x99");
    for (int i : {5, 6}) EXPECT_EQ(std::string(smartQTable()[i].script).size(), 8u) << i;
    // Captions of the quotes hold only plain ASCII; the curly marks are typed only.
    for (const QuoteItem& q : smartQTable())
        for (const char* c = q.caption; c && *c; ++c)
            EXPECT_LT(static_cast<unsigned char>(*c), 0x80) << q.index;
}

TEST(TextInsertionTables, IndexesOutsideAnArrayOrOnASeparatorDoNothing) {
    test::FakePlatform fake;
    editor_link::EditorLink editor({fake.user, fake.keys, fake.kernel, fake.msg},
                                   [] { return std::string("MSWRITE_MENU"); });
    onAnsy(editor, 12);
    onAnsya(editor, 10);
    onAnsyb(editor, 41);
    onSmartQ(editor, fake.msg, 4);
    onSmartQ(editor, fake.msg, 7);
    onSmartQ(editor, fake.msg, -1);
    for (int i : {2, 6, 9, 12, 16}) onTd(editor, fake.clock, i);
    // An ignored index must not even look for the editor.
    EXPECT_TRUE(fake.log.calls.empty());
}

}  // namespace
}  // namespace ks::text_insertion
