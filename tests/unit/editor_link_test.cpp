// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor_link/editor_link.h"

#include <gtest/gtest.h>

#include "editor_link/command_table.h"
#include "tests/support/fake_platform.h"

namespace ks::editor_link {
namespace {

using test::keys;
using Boxes = std::vector<test::ShownBox>;

// Shown when a command finds no editor window; answering IDYES to it leads to the launch. Its
// title carries no number while kNoStart's ends in 4.2, so the tests need a separate title for
// each box.
const test::ShownBox kOffer{"Write is not running. Do you want to run it?", 52, "Keystrip/Write"};
const test::ShownBox kNoStart{kCantStart, 48, "Keystrip/Write 4.2"};

// The link is built from parts of the fake, so fake has to be declared before it: members are
// constructed in declaration order and destroyed in reverse. The lambda captures this and reads
// className when it is called, which lets a test change the class name between two commands.
struct EditorLinkTest : ::testing::Test {
    test::FakePlatform fake;
    std::string className = "MSWRITE_MENU";
    EditorLink link{{fake.user, fake.keys, fake.kernel, fake.msg}, [this] { return className; }};
};

TEST_F(EditorLinkTest, RunActivatesTheEditorBeforeTyping) {
    EXPECT_EQ(link.run({"%(FS)"}), Outcome::Typed);
    const auto& log = fake.log;
    // The fake logs its calls in order and find() gives the index of an entry, or -1 for none.
    // Comparing indices therefore proves the sequence: look the window up, activate it as window
    // 42, then send.
    const int find = log.find("FindWindow MSWRITE_MENU 0");
    const int activate = log.find("SetActiveWindow 42");
    const int send = log.find("Send " + keys("%(FS)"));
    // This check comes first because -1 would pass the "less than" comparisons below. Once find is
    // 0 or more, a missing activation or a missing send makes one of those two comparisons fail.
    ASSERT_GE(find, 0);
    EXPECT_LT(find, activate);
    EXPECT_LT(activate, send);
}

// Four scripts give four separate entries in sent, one hand-over for each script, in the order of
// the list.
TEST_F(EditorLinkTest, ScriptsOfOneHandlerArriveInOrder) {
    link.run({"{F10}", "{LEFT}", "{DOWN}", "X"});
    EXPECT_EQ(fake.keys.sent,
              (std::vector<std::string>{keys("{F10}"), keys("{LEFT}"), keys("{DOWN}"), keys("X")}));
}

TEST_F(EditorLinkTest, ClassNameIsReadAfreshEveryCommand) {
    // The first command finds MSWRITE_MENU and activates window 42. If the link kept either the
    // class name or that handle, the second command would leave 42 active instead of 9.
    link.run();
    className = "OTHER";
    fake.user.windows["OTHER"] = 9;
    link.run({"x"});
    EXPECT_EQ(fake.user.active, 9u);
}

// An editor that never gets the focus (on a desktop the window manager will not switch to, or
// refusing it): whatever the handler would type would reach another window, so nothing is.
TEST_F(EditorLinkTest, RefusedActivationTypesNothing) {
    fake.user.refuseFocus = true;
    EXPECT_EQ(link.run({"%(FS)", "{F3}"}), Outcome::NotActive);
    // This overload takes an action in place of scripts. The action would send text, so the empty
    // sent list below shows that it is not reached once activation has failed.
    EXPECT_EQ(link.run([this] { return link.send(Piece::text(U"x")); }), Outcome::NotActive);
    onNewFile(link);
    onOpenFile(link);
    onCommand1(link, 2);
    // Shows that activation was tried. Without this line the empty lists below would also pass if
    // the link had given up before reaching the window.
    EXPECT_GE(fake.log.find("SetActiveWindow 42"), 0);
    EXPECT_TRUE(fake.keys.sent.empty());
    EXPECT_TRUE(fake.msg.shown.empty());
    EXPECT_TRUE(fake.kernel.launched.empty());
}

// The fake starts with a window manager, so handing on types Alt+Tab and leaves the activation to
// it. With windowManager off nobody would act on those keys, and the link activates window 42
// itself.
TEST_F(EditorLinkTest, HandingOnUsesAltTabOnlyWhereAWindowManagerTakesIt) {
    link.handOn();
    EXPECT_EQ(fake.keys.sent, std::vector<std::string>{keys("%{TAB}")});
    EXPECT_EQ(fake.log.find("SetActiveWindow"), -1);

    fake.keys.sent.clear();
    fake.user.windowManager = false;
    link.handOn();
    EXPECT_TRUE(fake.keys.sent.empty());
    EXPECT_EQ(fake.user.active, 42u);

    fake.editorRunning(false);
    link.handOn();  // no editor: no offer either, the user asked for nothing
    EXPECT_TRUE(fake.keys.sent.empty());
    EXPECT_TRUE(fake.msg.shown.empty());
}

TEST_F(EditorLinkTest, MalformedScriptTypesNothing) {
    // The group opened by the parenthesis is not closed, so the script does not parse.
    EXPECT_EQ(link.send("%(FS"), Outcome::Malformed);
    // Not the good pieces before it either: a command is typed whole or not at all.
    EXPECT_EQ(link.run({"%(FO)", "{PGUP}", "x"}), Outcome::Malformed);
    // For a piece made by around(), the scripts on both sides of the text are part of the check:
    // the first one is broken here, and neither the text nor the Enter after it is typed.
    EXPECT_EQ(link.send(Piece::around("%(FO", U"x", "~")), Outcome::Malformed);
    EXPECT_TRUE(fake.keys.sent.empty());
}

// What the sender reports is what the caller learns, whatever the reason.
TEST_F(EditorLinkTest, SendsSayWhatTheSenderDid) {
    EXPECT_EQ(link.send("%(FS)"), Outcome::Typed);
    EXPECT_EQ(link.send(Piece::text(U"C:\\a~b")), Outcome::Typed);
    const std::pair<platform::Delivery, Outcome> reasons[] = {
        {platform::Delivery::NoKeycode, Outcome::NoKeycode},
        {platform::Delivery::ReceiverGone, Outcome::ReceiverGone},
        {platform::Delivery::FocusLost, Outcome::FocusLost},
    };
    for (const auto& [delivery, outcome] : reasons) {
        // The fake now refuses what it is given and reports this reason. The same outcome has to
        // come back through send() and through run(), which passes on the result of its piece.
        fake.keys.delivery = delivery;
        EXPECT_EQ(link.send("%(FS)"), outcome);
        EXPECT_EQ(link.run({"%(FS)"}), outcome);
    }
    // The two entries are the sends made while delivery was still Typed. The six refused calls of
    // the loop, two for each of three reasons, add nothing to sent.
    EXPECT_EQ(fake.keys.sent.size(), 2u);
}

TEST_F(EditorLinkTest, APieceNotTypedStopsThePiecesAfterIt) {
    fake.keys.delivery = platform::Delivery::NoKeycode;
    EXPECT_EQ(link.run({"%(FO)", "%(TN)", "x~"}), Outcome::NoKeycode);
    // The first entry that matches "Send" is the refused one, so no piece was typed before it. The
    // next line searches from the entry after it and finds no further attempt, although two pieces
    // were left.
    EXPECT_EQ(fake.log.find("Send refused"), fake.log.find("Send"));
    EXPECT_EQ(fake.log.find("Send", fake.log.find("Send refused") + 1), -1);
}

// The focus moves away after the first piece (the user clicks elsewhere): the sender types
// nothing more, and nothing more is tried.
TEST_F(EditorLinkTest, FocusLostAfterAPieceEndsTheCommand) {
    // onSend runs when a piece has been sent, so {F10} is still recorded and the change of
    // delivery meets {LEFT}. That second piece is refused, and {DOWN} and X are not tried.
    fake.keys.onSend = [this] { fake.keys.delivery = platform::Delivery::FocusLost; };
    EXPECT_EQ(link.run({"{F10}", "{LEFT}", "{DOWN}", "X"}), Outcome::FocusLost);
    EXPECT_EQ(fake.keys.sent, std::vector<std::string>{keys("{F10}")});
    EXPECT_EQ(fake.log.find("Send", fake.log.find("Send refused") + 1), -1);
}

// Script, text and closing script arrive as a single entry in sent, where a list of separate
// scripts gives one entry for each. Ω has no short name in the fake's notation and shows up as its
// code point, U+03A9.
TEST_F(EditorLinkTest, TextAroundScriptsIsOneHandOver) {
    EXPECT_EQ(link.run({Piece::around("%(FO)", U"a~{Ω}", "~")}), Outcome::Typed);
    // The text's ~ and braces are characters; only the script's ~ is Enter.
    EXPECT_EQ(fake.keys.sent, std::vector<std::string>{"<Alt F O >Alt a ~ { U+03A9 } {ENTER}"});
}

// No answer is queued in msg.answers, so the offer is not accepted. The command ends with
// NotRunning after that one box, and nothing is launched.
TEST_F(EditorLinkTest, MissingEditorNoMeansNothingHappens) {
    fake.editorRunning(false);
    EXPECT_EQ(link.run({"%(FS)"}), Outcome::NotRunning);
    EXPECT_EQ(fake.msg.shown, (Boxes{kOffer}));
    EXPECT_TRUE(fake.keys.sent.empty());
    EXPECT_TRUE(fake.kernel.launched.empty());
}

TEST_F(EditorLinkTest, MissingEditorYesStartsItMaximizedAndDropsTheCommand) {
    fake.editorRunning(false);
    fake.msg.answers = {platform::IDYES};
    link.run({"%(FS)"});
    // The 3 is the show value handed over with write.exe, the one that asks for a maximized
    // window.
    EXPECT_EQ(fake.kernel.launched, (std::vector<std::pair<std::string, int>>{{"write.exe", 3}}));
    EXPECT_TRUE(fake.keys.sent.empty());
    // The next command reaches the new window.
    fake.editorRunning(true);
    // The same script is run again on purpose. Had the first command been kept until the editor
    // was up, sent would now hold two entries instead of one.
    link.run({"%(FS)"});
    EXPECT_EQ(fake.keys.sent, std::vector<std::string>{keys("%(FS)")});
}

TEST_F(EditorLinkTest, YesButTheEditorCannotStart) {
    fake.editorRunning(false);
    fake.msg.answers = {platform::IDYES};
    // A launch result of 2 lies below the limit of 32 that started() applies, so it counts as a
    // failure. The second box follows the offer, and the program itself goes on running.
    fake.kernel.results["write.exe"] = 2;
    link.run({"%(FS)"});
    EXPECT_EQ(fake.msg.shown, (Boxes{kOffer, kNoStart}));
    EXPECT_FALSE(fake.program.ended);
}

TEST_F(EditorLinkTest, EditorClosedBetweenTwoCommands) {
    link.run({"^C"});
    fake.editorRunning(false);
    link.run({"^V"});
    EXPECT_EQ(fake.keys.sent, std::vector<std::string>{keys("^C")});
    EXPECT_EQ(fake.msg.shown.size(), 1u);
    // The first command logs at least a lookup, an activation and a send, entries 0 to 2.
    // Searching from 3 therefore skips them and lands on the second command's lookup, after which
    // no window may be activated.
    EXPECT_EQ(fake.log.find("SetActiveWindow", fake.log.find("FindWindow", 3)), -1);
}

// WinExec reports success with a value greater than 31, so 32 is the lowest success and 31 the
// highest failure. The tests that set a result of 2 rely on this limit.
TEST(LaunchRule, ThirtyTwoIsSuccess) {
    EXPECT_TRUE(started(32));
    EXPECT_FALSE(started(31));
    EXPECT_FALSE(started(0));
}

TEST(CommandTable, HasFortyButtonsWithoutZeroOneOrTwelve) {
    // The indices run from 2 to 42, which is 41 numbers, and leaving out 12 makes 40.
    EXPECT_EQ(command1Table().size(), 40u);
    // An index without a button gives a null pointer, so a caller has to test the result before
    // using it. 0 and 1 lie below the range, 12 is the gap inside it and 43 is the first one past
    // the end.
    for (int i : {0, 1, 12, 43}) EXPECT_EQ(command1(i), nullptr) << i;
    for (const auto& b : command1Table())
        EXPECT_TRUE(parseScript(b.script).ok()) << b.index << " " << b.script;
}

// typed is in the notation of the fake's sent list: "<Alt" presses a modifier, ">Alt" lets it go,
// and braces hold a named key. name becomes part of the test's name, so it must be unique and made
// of letters, digits or underscores.
struct ButtonCase {
    const char* name;
    int index;
    const char* typed;
};

class Command1Click : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(Command1Click, TypesExactlyItsScript) {
    test::FakePlatform fake;
    EditorLink link({fake.user, fake.keys, fake.kernel, fake.msg},
                    [] { return std::string("MSWRITE_MENU"); });
    onCommand1(link, GetParam().index);
    // The whole list is compared, so a click has to hand over its script as one entry and add
    // nothing after it.
    EXPECT_EQ(fake.keys.sent, std::vector<std::string>{GetParam().typed});
    EXPECT_EQ(fake.user.active, test::FakePlatform::kEditor);
}

// The expected keys are spelled out by hand instead of being made with keys(), so a wrong script
// in the table cannot also change the expectation. CopyAll shows nesting: Ctrl is held while Shift
// and Home are pressed, and Shift is let go before Ctrl.
INSTANTIATE_TEST_SUITE_P(
    Buttons, Command1Click,
    ::testing::Values(
        ButtonCase{"Save", 2, "<Alt F S >Alt"}, ButtonCase{"Bold", 16, "<Ctrl B >Ctrl"},
        ButtonCase{"Normal", 19, "{F5}"},
        ButtonCase{"SaveOnDriveA", 38, "<Alt F A >Alt <Alt N >Alt {HOME} A : {ENTER}"},
        ButtonCase{"CopyAll", 41,
                   "<Ctrl {END} >Ctrl <Ctrl <Shift {HOME} >Shift >Ctrl <Alt E C >Alt"},
        ButtonCase{"OpenText", 34,
                   "<Alt F O >Alt <Alt T >Alt {DOWN} {DOWN} {DOWN} <Alt N >Alt {HOME} {DEL}"},
        ButtonCase{"SaveAsText", 36,
                   "<Alt F A >Alt <Alt T >Alt {DOWN} {DOWN} {DOWN} {DOWN} <Alt N >Alt"},
        ButtonCase{"OpenDoc", 35,
                   "<Alt F O >Alt <Alt T >Alt {DOWN} {DOWN} <Alt N >Alt {HOME} {DEL}"},
        ButtonCase{"SaveAsDoc", 37, "<Alt F A >Alt <Alt T >Alt {DOWN} {DOWN} <Alt N >Alt"},
        ButtonCase{"OpenAnyType", 42, "<Alt F O >Alt <Alt T >Alt {DOWN} {END} <Alt N >Alt {HOME}"},
        ButtonCase{"PageBreak", 32, "<Ctrl {ENTER} >Ctrl"}),
    [](const auto& row) { return std::string(row.param.name); });

// A button click goes the asking way: one offer, then one launch for the Yes. The fake still has
// no editor window after the launch, so Save is dropped and does not wait for one.
TEST(Command1Missing, OfferAndNothingTypedEvenOnYes) {
    test::FakePlatform fake;
    fake.editorRunning(false);
    fake.msg.answers = {platform::IDYES};
    EditorLink link({fake.user, fake.keys, fake.kernel, fake.msg},
                    [] { return std::string("MSWRITE_MENU"); });
    onCommand1(link, 2);
    EXPECT_EQ(fake.msg.shown.size(), 1u);
    EXPECT_EQ(fake.kernel.launched.size(), 1u);
    EXPECT_TRUE(fake.keys.sent.empty());
}

// Adds nothing to the fixture; it gives the New and Open tests a group name of their own with the
// same fake and link.
struct NewOpenTest : EditorLinkTest {};

TEST_F(NewOpenTest, RunningEditorGetsItsScript) {
    onNewFile(link);
    onOpenFile(link);
    EXPECT_EQ(fake.keys.sent, (std::vector<std::string>{keys("%(FN)"), keys("%(FO)")}));
    EXPECT_TRUE(fake.kernel.launched.empty());
}

// New and Open need no existing document, so a missing editor is started straight away, without
// the offer that other commands show. No window appears between the two calls, which is why the
// second one launches again.
TEST_F(NewOpenTest, MissingEditorStartsWithoutAsking) {
    fake.editorRunning(false);
    onNewFile(link);
    EXPECT_TRUE(fake.msg.shown.empty());
    EXPECT_TRUE(fake.keys.sent.empty());
    onOpenFile(link);
    EXPECT_TRUE(fake.msg.shown.empty());
    EXPECT_EQ(fake.kernel.launched,
              (std::vector<std::pair<std::string, int>>{{"write.exe", 3}, {"write.exe", 3}}));
    // No editor window holds the focus yet: typed now, "%(FO)" would land in the bar.
    EXPECT_TRUE(fake.keys.sent.empty());
}

TEST_F(NewOpenTest, OpenTypesIntoTheStartedEditorOnceItHoldsTheFocus) {
    // The new window is up by the time the launch returns (a fast editor).
    fake.user.windows.clear();
    // The window appears during the launch, so it is found only by a lookup made after WinExec
    // returns. Its handle is 43 and not the usual 42, which tells it apart from a handle
    // remembered from before.
    fake.kernel.onWinExec = [this] { fake.user.windows["MSWRITE_MENU"] = 43; };
    onOpenFile(link);
    EXPECT_EQ(fake.user.active, 43u);
    EXPECT_EQ(fake.keys.sent, std::vector<std::string>{keys("%(FO)")});
}

TEST_F(NewOpenTest, MissingEditorThatCannotStart) {
    fake.editorRunning(false);
    fake.kernel.results["write.exe"] = 2;
    onNewFile(link);
    onOpenFile(link);
    // Two failed launches give two boxes and no offer, because neither handler asks before it
    // starts the editor.
    EXPECT_EQ(fake.msg.shown, (Boxes{kNoStart, kNoStart}));
    EXPECT_TRUE(fake.keys.sent.empty());
}

}  // namespace
}  // namespace ks::editor_link

namespace ks::editor_link {
namespace {

// What the notices were told, in order: "not: <text>" or "carried out".
struct RecordingNotices : Notices {
    std::vector<std::string> told;
    void notCarriedOut(const std::string& text) override { told.push_back("not: " + text); }
    void carriedOut() override { told.emplace_back("carried out"); }
};

// Differs from EditorLinkTest by the third argument, the address of the notices. They are declared
// before the link, so they exist when it is built and are destroyed after it.
struct NoticeTest : ::testing::Test {
    test::FakePlatform fake;
    RecordingNotices notices;
    EditorLink link{{fake.user, fake.keys, fake.kernel, fake.msg},
                    [] { return std::string("MSWRITE_MENU"); },
                    &notices};
    using Told = std::vector<std::string>;
};

TEST(NotCarriedOut, SaysWhatWasNotDoneAndWhyInWords) {
    const struct {
        Outcome why;
        const char* text;
    } cases[] = {
        {Outcome::NotActive, "Save was not carried out: Write did not come to the front."},
        {Outcome::FocusLost,
         "Save was not carried out: another window took the keyboard before all of it was "
         "typed."},
        {Outcome::NoKeycode,
         "Save was not carried out: the keyboard has no key for one of its characters."},
        {Outcome::ReceiverGone, "Save was not carried out: Write's window went away."},
        {Outcome::Malformed, "Save was not carried out: its keys are not written right."},
        {Outcome::NotRunning, "Save was not carried out: Write is not running."},
        {Outcome::Typed, ""},
    };
    // Typed gives an empty string, which means there is nothing to tell. The other outcomes share
    // the same opening words and differ in the reason after the colon.
    for (const auto& c : cases) EXPECT_EQ(notCarriedOut("Save", c.why), c.text);
    // An empty name is replaced by "The command", so the sentence still has a subject.
    EXPECT_EQ(notCarriedOut("", Outcome::NotActive),
              "The command was not carried out: Write did not come to the front.");
    // The third argument names the window that should have received the keys and takes the place
    // of "Write" in the reason.
    EXPECT_EQ(notCarriedOut("The automatic menu", Outcome::NotActive, "the bar"),
              "The automatic menu was not carried out: the bar did not come to the front.");
}

TEST(ItemName, IsTheCaptionWithoutMnemonicsInQuotes) {
    EXPECT_EQ(itemName("Ma&ximize Write"), "\x93Maximize Write\x94");
    // A doubled ampersand stands for one real ampersand, while a single one is dropped and its
    // letter kept. The expected string is split after \x93 because a hex escape takes in every hex
    // digit that follows, and the E of Exit is one.
    EXPECT_EQ(itemName("E&xit Write && KS/W"),
              "\x93"
              "Exit Write & KS/W\x94");
    // The leading blank is trimmed, but the one inside the caption stays. A caption of blanks
    // alone, as in the last line, leaves just the two quote characters.
    EXPECT_EQ(itemName(" \xB7 SmBlt"), "\x93\xB7 SmBlt\x94");
    EXPECT_EQ(itemName("\xA9"), "\x93\xA9\x94");
    EXPECT_EQ(itemName("trailing&"), "\x93trailing\x94");
    EXPECT_EQ(itemName("  "), "\x93\x94");
}

TEST_F(NoticeTest, EveryOutcomeOfACommandIsToldOnce) {
    const struct {
        const char* name;
        std::function<void()> arrange;
        Told told;
    } cases[] = {
        {"typed", [] {}, {"carried out"}},
        {"refused activation",
         [this] { fake.user.refuseFocus = true; },
         {"not: Bold was not carried out: Write did not come to the front."}},
        {"focus lost",
         [this] { fake.keys.delivery = platform::Delivery::FocusLost; },
         {"not: Bold was not carried out: another window took the keyboard before all of it "
          "was typed."}},
        {"no keycode",
         [this] { fake.keys.delivery = platform::Delivery::NoKeycode; },
         {"not: Bold was not carried out: the keyboard has no key for one of its characters."}},
        {"receiver gone",
         [this] { fake.keys.delivery = platform::Delivery::ReceiverGone; },
         {"not: Bold was not carried out: Write's window went away."}},
        // The offer is what the user is told then.
        {"editor missing", [this] { fake.editorRunning(false); }, {}},
    };
    for (const auto& c : cases) {
        // The cases share one fixture, so the effects of the previous one are undone first: focus,
        // delivery, editor and the recorded notices. arrange() has to come after this, or its
        // change would be overwritten.
        fake.user.refuseFocus = false;
        fake.keys.delivery = platform::Delivery::Typed;
        fake.editorRunning(true);
        notices.told.clear();
        c.arrange();
        link.run("Bold", {"^B"});
        EXPECT_EQ(notices.told, c.told) << c.name;
    }
}

// The first piece is well formed and {PGUP} is not. The failure is told once for the command, not
// once for each piece.
TEST_F(NoticeTest, AMalformedPieceIsToldAndTypesNothing) {
    EXPECT_EQ(link.run("Open", {"%(FO)", "{PGUP}"}), Outcome::Malformed);
    EXPECT_EQ(notices.told, Told{"not: Open was not carried out: its keys are not written right."});
    EXPECT_TRUE(fake.keys.sent.empty());
}

TEST_F(NoticeTest, AStampIsToldByWhatItsActionTyped) {
    fake.keys.delivery = platform::Delivery::NoKeycode;
    // Activation succeeds here and the action runs, so the reason told is the one its own send()
    // returned.
    EXPECT_EQ(link.run("The stamp", [this] { return link.send(Piece::text(U"12:00")); }),
              Outcome::NoKeycode);
    fake.keys.delivery = platform::Delivery::Typed;
    fake.user.refuseFocus = true;
    bool acted = false;
    // With the focus refused the action is not called, and acted stays false. The Typed it would
    // have returned cannot hide the failed activation, which is told instead.
    link.run("The stamp", [&] {
        acted = true;
        return Outcome::Typed;
    });
    EXPECT_FALSE(acted);
    EXPECT_EQ(notices.told,
              (Told{"not: The stamp was not carried out: the keyboard has no key for one of its "
                    "characters.",
                    "not: The stamp was not carried out: Write did not come to the front."}));
}

// A command with nothing to type only hands the keyboard back: the bar's own change is made
// whatever the editor does, so there is nothing to tell.
TEST_F(NoticeTest, HandingTheKeyboardBackIsNeverTold) {
    fake.user.refuseFocus = true;
    // The caller still gets the real outcome, NotActive here and Typed below. What stays silent is
    // the notice, for success as well as for failure.
    EXPECT_EQ(link.run(), Outcome::NotActive);
    fake.user.refuseFocus = false;
    EXPECT_EQ(link.run(), Outcome::Typed);
    link.handOn();
    EXPECT_TRUE(notices.told.empty());
}

TEST_F(NoticeTest, TypingIntoAWindowLookedUpAlreadyIsToldByItsReceiver) {
    fake.user.refuseFocus = true;
    link.typeInto(7, "The automatic menu", {"{F10}{DOWN}"}, "the bar");
    onNewFile(link);
    onOpenFile(link);
    EXPECT_EQ(notices.told,
              (Told{"not: The automatic menu was not carried out: the bar did not come to the "
                    "front.",
                    "not: New was not carried out: Write did not come to the front.",
                    "not: Open was not carried out: Write did not come to the front."}));
    // Index 0 means that activating window 7 was the very first call logged: typeInto() uses the
    // handle it is given and makes no lookup before it.
    EXPECT_EQ(fake.log.find("SetActiveWindow 7"), 0);
}

TEST_F(NoticeTest, EachCommandButtonIsToldByItsName) {
    // Refusing the focus makes each click fail in the same way, so the messages differ in the name
    // alone. The name is the button's readable one, with blanks and a colon where it has them.
    fake.user.refuseFocus = true;
    for (const auto& [index, name] : std::vector<std::pair<int, std::string>>{
             {2, "Save"}, {16, "Bold"}, {32, "Page Break"}, {38, "Save on A:"}}) {
        notices.told.clear();
        onCommand1(link, index);
        EXPECT_EQ(notices.told,
                  Told{"not: " + name + " was not carried out: Write did not come to the front."});
    }
}

// A failed comparison names the results it compared.
TEST(OutcomePrinter, NamesEveryResult) {
    using platform::Delivery;
    const std::pair<Outcome, const char*> outcomes[] = {
        {Outcome::Typed, "Typed"},         {Outcome::NotRunning, "NotRunning"},
        {Outcome::NotActive, "NotActive"}, {Outcome::Malformed, "Malformed"},
        {Outcome::NoKeycode, "NoKeycode"}, {Outcome::ReceiverGone, "ReceiverGone"},
        {Outcome::FocusLost, "FocusLost"}};
    for (const auto& [o, name] : outcomes) EXPECT_EQ(::testing::PrintToString(o), name);
    const std::pair<Delivery, const char*> deliveries[] = {{Delivery::Typed, "Typed"},
                                                           {Delivery::NoKeycode, "NoKeycode"},
                                                           {Delivery::ReceiverGone, "ReceiverGone"},
                                                           {Delivery::FocusLost, "FocusLost"}};
    for (const auto& [d, name] : deliveries) EXPECT_EQ(::testing::PrintToString(d), name);
    // 200 belongs to none of the results above. Such a value is printed as its number, so a failed
    // comparison still shows what it held.
    EXPECT_EQ(::testing::PrintToString(static_cast<Outcome>(200)), "Outcome(200)");
}

}  // namespace
}  // namespace ks::editor_link
