// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor_link/profiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/start_options.h"
#include "editor_link/editor_link.h"
#include "tests/support/fake_platform.h"

namespace ks::editor_link {
namespace {

using test::keys;

// Checks how a written key notation becomes keystroke scripts, which keys each editor profile
// gives for the bar's commands, and how a link bound to a profile acts on them. Notation rows feed
// translateKeys directly, and the tests after that walk the real profiles and look commands up in
// them. ProfileLinkTest then runs an EditorLink over a FakePlatform and reads the outcome from its
// call log, sent keys, message boxes and launches. The last test covers the command line option
// that picks the editor.
struct Notation {
    const char* name;
    const char* notation;
    std::vector<std::string> pieces;  // empty: broken
    std::vector<bool> waits;
};

// Holds no state: each instance reads its row through GetParam(). The generator lambda at the end
// of the table turns the row's name into the test's name, so names must be unique and made of
// letters and digits.
class TranslateKeys : public ::testing::TestWithParam<Notation> {};

TEST_P(TranslateKeys, GivesTheScriptOfWhatTheUserPresses) {
    const Notation& n = GetParam();
    const Translation t = translateKeys(n.notation);
    // One comparison covers both outcomes: "Ctrl+B" lists one piece and must translate, "Hyper+B"
    // lists none and must fail.
    EXPECT_EQ(t.ok, !n.pieces.empty());
    // Checked on failure too, so a broken notation must not leave half a script behind.
    EXPECT_EQ(t.keys.pieces, n.pieces);
    // The wait flags matter only for a usable result. In the DialogWait row they are {true,
    // false}: wait after "^o", then none after "a.txt{ENTER}".
    if (t.ok) {
        EXPECT_EQ(t.keys.waitAfter, n.waits);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, TranslateKeys,
    ::testing::Values(
        // A letter is its key: no Shift for the capital it is written as.
        Notation{"CtrlLetter", "Ctrl+B", {"^b"}, {false}},
        Notation{"CtrlShift", "Ctrl+Shift+S", {"^+s"}, {false}},
        Notation{"MenuThenItem", "Alt+F, U", {"%fu"}, {false}},
        Notation{"TwoChords", "Ctrl+A, Ctrl+C", {"^a^c"}, {false}},
        Notation{"NamedKey", "Ctrl+Shift+F5", {"^+{F5}"}, {false}},
        Notation{"Enter", "Ctrl+Enter", {"^{ENTER}"}, {false}},
        Notation{"Bracket", "Ctrl+]", {"^]"}, {false}},
        Notation{"Digit", "Ctrl+Shift+0", {"^+0"}, {false}},
        Notation{"Text", "\"\x95\"", {"\x95"}, {false}},
        Notation{"DialogWait",
                 "Ctrl+O, [dialog], \"a.txt\", Enter",
                 {"^o", "a.txt{ENTER}"},
                 {true, false}},
        Notation{"Empty", "", {}, {}}, Notation{"UnknownModifier", "Hyper+B", {}, {}},
        Notation{"NoKey", "Ctrl+", {}, {}}, Notation{"UnknownKeyName", "Ctrl+PgUp", {}, {}},
        Notation{"ScriptCharacterAsKey", "Ctrl+%", {}, {}},
        Notation{"ScriptCharacterInText", "\"50%\"", {}, {}},
        Notation{"OnlyADialog", "[dialog]", {}, {}},
        Notation{"EndsWaiting", "Ctrl+O, [dialog]", {}, {}}),
    [](const ::testing::TestParamInfo<Notation>& row) { return std::string(row.param.name); });

// Every row of every profile is well formed: a broken one would make its command lacking in
// silence.
TEST(Profiles, EveryRowTypesAWellFormedScript) {
    for (const EditorProfile& p : profiles())
        for (const ProfileCommand& c : p.commands) {
            // A row may carry no keys; it has no notation to translate.
            if (c.keys == nullptr) continue;
            const Translation t = translateKeys(c.keys);
            // Has to be fatal: a failed translation has no pieces, so the loop below would check
            // nothing and pass.
            ASSERT_TRUE(t.ok) << p.name << " " << c.command << ": " << c.keys;
            for (const KeystrokeScript& s : t.keys.pieces)
                EXPECT_TRUE(parseScript(s).ok()) << p.name << " " << c.command << ": " << s;
        }
}

// The editors that do not take the bar's own scripts say for every button what it does.
TEST(Profiles, OtherEditorsListEveryButton) {
    // Four named commands and forty of the array, 2 to 42 without 12: 44 names that each profile
    // must list.
    std::vector<std::string> names = {"NewFile", "OpenFile", "AutoSave", "Exitboth"};
    for (int i = 2; i <= 42; ++i)
        if (i != 12) names.push_back("Command1(" + std::to_string(i) + ")");
    for (const char* editor : {"abiword", "libreoffice"}) {
        const EditorProfile* p = profile(editor);
        ASSERT_NE(p, nullptr) << editor;
        // Such a profile types from its own table instead of the script the button brings, which
        // is why a button missing there matters.
        EXPECT_FALSE(p->ownScripts);
        for (const std::string& n : names) EXPECT_TRUE(listed(*p, n)) << editor << " " << n;
    }
}

// One command looked up in one editor. The script is the whole result as a single piece, so a
// command that waits for a dialog midway does not fit this table.
struct Expected {
    const char* editor;
    const char* command;
    const char* script;  // null: lacking
};

TEST(Profiles, KeysOfTheCommandsInEachEditor) {
    const Expected rows[] = {
        // write.exe: the bar's own scripts, as given.
        {"write", "Command1(2)", "%(FS)"},
        {"write", "Command1(16)", "^B"},
        {"write", "Command1(34)", "%(FO)%(T){DOWN}{DOWN}{DOWN}%(N){HOME}{DEL}"},
        {"write", "AutoSave", "%(FS)"},
        {"write", "Ansy(10)", "^(w)"},
        {"abiword", "Command1(2)", "^s"},
        {"abiword", "Command1(3)", "^+s"},
        {"abiword", "Command1(16)", "^b"},
        {"abiword", "Command1(41)", "^a^c"},
        {"abiword", "Command1(5)", "%fu"},
        {"abiword", "Command1(34)", nullptr},
        {"abiword", "Command1(38)", nullptr},
        {"abiword", "AutoSave", "^s"},
        {"abiword", "Exitboth", "^q"},
        {"abiword", "Ansy(10)", "\x95"},
        {"abiword", "Maximize", nullptr},
        {"libreoffice", "Command1(11)", "^g"},
        {"libreoffice", "Command1(14)", "^+{F5}"},
        {"libreoffice", "Command1(20)", "^]"},
        {"libreoffice", "Command1(29)", nullptr},
        {"libreoffice", "Command1(17)", "^i"},
        {"libreoffice", "Ansy(10)", "\x95"},
        {"libreoffice", "Filefind.Command3", nullptr},
    };
    // What the bar itself would pass for the "write" rows, in the same order as those rows. A new
    // "write" row needs its script here at the same position, because ownIndex simply counts on.
    const char* own[] = {"%(FS)", "^B", "%(FO)%(T){DOWN}{DOWN}{DOWN}%(N){HOME}{DEL}", "%(FS)",
                         "^(w)"};
    int ownIndex = 0;
    for (const Expected& e : rows) {
        const EditorProfile* p = profile(e.editor);
        ASSERT_NE(p, nullptr);
        const bool isWrite = std::string(e.editor) == "write";
        // ownIndex moves only on "write" rows, since the other branch is not evaluated: the third
        // of them, Command1(34), gets own[2]. The other editors get null, so their keys can come
        // from the profile alone.
        const auto k = keysOf(*p, e.command, isWrite ? own[ownIndex++] : nullptr);
        // A lacking command must be reported the same way by both functions: no keys from keysOf,
        // and true from lacks.
        if (e.script == nullptr) {
            EXPECT_FALSE(k) << e.editor << " " << e.command;
            EXPECT_TRUE(lacks(*p, e.command)) << e.editor << " " << e.command;
            // There are no keys to look into, so the checks below must not be reached.
            continue;
        }
        ASSERT_TRUE(k) << e.editor << " " << e.command;
        EXPECT_EQ(k->pieces, std::vector<std::string>{e.script}) << e.editor << " " << e.command;
        EXPECT_FALSE(lacks(*p, e.command));
    }
}

TEST(Profiles, WriteIsTheDefaultAndNamesAreLookedUpExactly) {
    EXPECT_STREQ(defaultProfile().name, "write");
    EXPECT_STREQ(defaultProfile().windowClass, "MSWRITE_MENU");
    EXPECT_STREQ(defaultProfile().program, "write.exe");
    // "AbiWord" is the name shown to the user; the lookup key is "abiword", and case counts.
    EXPECT_EQ(profile("AbiWord"), nullptr);
    // An empty name finds nothing; it does not fall back to the default profile.
    EXPECT_EQ(profile(""), nullptr);
    EXPECT_STREQ(profile("libreoffice")->windowClass, "libreoffice-writer");
    EXPECT_STREQ(profile("abiword")->windowClass, "Abiword");
}

// A link set to the abiword profile, with that editor's window present as handle 50 under the
// class name the lambda returns. fake stands before link because link is built from its parts.
struct ProfileLinkTest : ::testing::Test {
    test::FakePlatform fake;
    std::string className = "Abiword";
    EditorLink link{{fake.user, fake.keys, fake.kernel, fake.msg}, [this] { return className; }};
    ProfileLinkTest() {
        link.setProfile(*profile("abiword"));
        fake.user.windows["Abiword"] = 50;
    }
};

TEST_F(ProfileLinkTest, ALackingCommandIsNeverTypedNorLookedFor) {
    // Calls made while setting up must not count in the check for an empty log.
    fake.log.clear();
    EXPECT_EQ(link.runCommand("Save on A:", "Command1(38)", "%(FA)%(N){HOME}A:~"),
              Outcome::Lacking);
    // Not even a window lookup may appear here, so the refusal comes before the link touches the
    // platform.
    EXPECT_TRUE(fake.log.calls.empty());
    EXPECT_TRUE(fake.keys.sent.empty());
}

TEST_F(ProfileLinkTest, ACommandTypesTheEditorsKeys) {
    EXPECT_EQ(link.runCommand("Save", "Command1(2)", "%(FS)"), Outcome::Typed);
    // The button brought "%(FS)", but the profile's "^s" is what goes out.
    EXPECT_EQ(fake.keys.sent, std::vector<std::string>{keys("^s")});
    EXPECT_EQ(fake.user.active, 50u);
}

TEST_F(ProfileLinkTest, TheOfferNamesTheEditorAndStartsIt) {
    // With the window gone the lookup fails, and the prepared answer accepts the offer to start
    // the editor.
    fake.user.windows.erase("Abiword");
    fake.msg.answers = {platform::IDYES};
    // Starting the editor does not make the command succeed: the Bold keys are dropped and have to
    // be asked for again.
    EXPECT_EQ(link.runCommand("Bold", "Command1(16)", "^B"), Outcome::NotRunning);
    ASSERT_EQ(fake.msg.shown.size(), 1u);
    EXPECT_EQ(fake.msg.shown[0].text, "AbiWord is not running. Do you want to run it?");
    ASSERT_EQ(fake.kernel.launched.size(), 1u);
    EXPECT_EQ(fake.kernel.launched[0], (std::pair<std::string, int>{"abiword", 3}));
    EXPECT_TRUE(fake.keys.sent.empty());
}

TEST_F(ProfileLinkTest, KeysAfterADialogGoOnlyToThatDialog) {
    Piece open("^o");
    // Marks this piece as one that opens a dialog, so the next piece is meant for the dialog and
    // not for the editor's window.
    open.thenDialog();
    const Piece name("a.txt~");
    fake.user.dialog = 77;
    EXPECT_EQ(link.run({open, name}), Outcome::Typed);
    const int wait = fake.log.find("WaitForDialog 50 " + std::to_string(kDialogWaitMs));
    const int activate = fake.log.find("SetActiveWindow 77");
    // find gives -1 for a missing call, which would pass as earlier than anything. Once wait is
    // known to be found, the two comparisons below also prove that the other calls exist.
    ASSERT_GE(wait, 0);
    EXPECT_LT(wait, activate);
    EXPECT_LT(activate, fake.log.find("Send " + keys("a.txt~")));
}

TEST_F(ProfileLinkTest, NoDialogNothingMoreTyped) {
    Piece open("^o");
    open.thenDialog();
    fake.user.dialog = 0;
    // The first piece has already been typed when the dialog fails to appear; only the rest is
    // held back.
    EXPECT_EQ(link.run({open, "a.txt~"}), Outcome::NoDialog);
    EXPECT_EQ(fake.keys.sent, std::vector<std::string>{keys("^o")});
}

TEST(EditorOption, ChoosesAnEditorByName) {
    const struct {
        std::vector<std::string> args;
        std::string editor;
        std::vector<std::string> documents;
        bool error;
    } rows[] = {
        {{"--editor", "abiword", "letter.abw"}, "abiword", {"letter.abw"}, false},
        {{"--editor=libreoffice", "a.odt", "b.odt"}, "libreoffice", {"a.odt", "b.odt"}, false},
        {{"a.wri"}, "", {"a.wri"}, false},
        {{"--editor", "notepad"}, "", {}, true},
        {{"--editor"}, "", {}, true},
        // After "--" it is a document's name.
        {{"--", "--editor", "abiword"}, "", {"--editor", "abiword"}, false},
    };
    for (const auto& r : rows) {
        const app::StartOptions o = app::parseStartOptions(r.args);
        // The messages print args[0], so every row needs at least one argument.
        EXPECT_EQ(o.editor, r.editor) << r.args[0];
        EXPECT_EQ(o.documents, r.documents) << r.args[0];
        // Only whether there is an error is compared, not its wording. An unknown editor and a
        // missing name both leave the editor empty.
        EXPECT_EQ(!o.error.empty(), r.error) << r.args[0];
    }
}

}  // namespace
}  // namespace ks::editor_link
