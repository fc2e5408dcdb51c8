// SPDX-License-Identifier: GPL-3.0-or-later
// The bar's notice of a command that was not carried out: every kind of command through the
// real bar, every outcome, and what the notice does and does not do.
#include "bar/notice.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <iostream>
#include <sstream>

#include "app/button_bar.h"
#include "tests/support/fake_platform.h"

namespace ks::bar {
namespace {

// Standard error while the test runs, as the user would read it.
struct CapturedErr {
    // The members are initialised in the order they are declared, text and then old, so the stream
    // exists before its buffer is handed to std::cerr.
    CapturedErr() : old(std::cerr.rdbuf(text.rdbuf())) {}
    // The old buffer must go back before text is destroyed, or the next write to std::cerr would
    // go to a buffer that is gone.
    ~CapturedErr() { std::cerr.rdbuf(old); }
    std::ostringstream text;
    std::streambuf* old;
};

// The order of the members matters: err comes first, so it catches what the bar prints while it is
// built and, being destroyed last, while it is torn down. The bar borrows from fake and so stands
// after it.
struct NoticeTest : ::testing::Test {
    CapturedErr err;
    test::FakePlatform fake;
    app::ButtonBar bar{fake.os, std::make_shared<timed::ClockText>(fake.clock)};
    Notice* notice = bar.findChild<Notice*>(QStringLiteral("Notice"));

    // The notice is checked first because the tests use the pointer without asking again; a failed
    // ASSERT here keeps the test body from running. The keys and the captured text are emptied
    // last, so a test sees only what its own commands caused.
    void SetUp() override {
        ASSERT_NE(notice, nullptr);
        ASSERT_TRUE(bar.load(""));
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
        fake.keys.sent.clear();
        err.text.str({});
    }
    // Sends a mouse press and release to the button, so its own click handling runs, whereas
    // trigger() fires the menu's action directly.
    void click(const char* name) {
        QTest::mouseClick(bar.findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
    }
    void trigger(const char* name) { bar.item(QLatin1String(name))->trigger(); }
    // What the bar shows: the notice's text while it is up, else nothing.
    std::string shown() const {
        return notice->isVisible() ? notice->text().toStdString() : std::string();
    }
};

// All ten commands run one after the other on the same bar, and each must give the same sentence
// twice: in the notice, and on standard error behind the program's prefix.
TEST_F(NoticeTest, EveryKindOfCommandTellsWhatWasNotDoneWhenTheEditorDoesNotComeToTheFront) {
    // Emits the timer's own timeout signal by name, so the ticks come at once and no real time has
    // to pass.
    const auto tick = [this] {
        QMetaObject::invokeMethod(bar.findChild<QTimer*>("Savetimer(1)"), "timeout");
    };
    // A button is told by a plain name, a menu item by its caption in curly quotes, so Maximize
    // begins with “Maximize Write”. In the Td(13) row the literal is split after the opening quote
    // because a hex escape takes every hex digit that follows, and the 11 of the time would become
    // part of it.
    const struct {
        const char* name;
        std::function<void()> act;
        const char* what;
    } cases[] = {
        {"Command1(2)", [this] { click("Command1(2)"); }, "Save"},
        {"NewFile", [this] { click("NewFile"); }, "New"},
        {"OpenFile", [this] { click("OpenFile"); }, "Open"},
        {"Maximize", [this] { trigger("Maximize"); }, "\xE2\x80\x9CMaximize Write\xE2\x80\x9D"},
        {"Restorewrite", [this] { trigger("Restorewrite"); },
         "\xE2\x80\x9CRestore Write (Window)\xE2\x80\x9D"},
        {"Land", [this] { trigger("Land"); }, "\xE2\x80\x9CLandscape\xE2\x80\x9D"},
        {"Ansy(0)", [this] { trigger("Ansy(0)"); }, "\xE2\x80\x9C\xC2\xA9\xE2\x80\x9D"},
        {"SmartQ(0)", [this] { trigger("SmartQ(0)"); },
         "\xE2\x80\x9C\"Left/Start Double Quotes\xE2\x80\x9D"},
        {"Td(13)", [this] { trigger("Td(13)"); },
         "\xE2\x80\x9C"
         "11:30 AM, 10/21/57\xE2\x80\x9D"},
        {"AutoSave",
         [&] {
             // Five ticks make up one act. The text expected on standard error holds the sentence
             // once, so the five together must give exactly one report.
             for (int i = 0; i < 5; ++i) tick();
         },
         "AutoSave"},
    };
    fake.user.refuseFocus = true;
    for (const auto& c : cases) {
        // The notice and the captured text are reset before each row, since the same bar serves
        // them all and the outcome of one row could otherwise pass for that of the next.
        notice->hide();
        err.text.str({});
        c.act();
        const std::string text =
            std::string(c.what) + " was not carried out: Write did not come to the front.";
        EXPECT_EQ(shown(), text) << c.name;
        EXPECT_EQ(err.text.str(), "kswrite: " + text + "\n") << c.name;
    }
    // Looked at after the last row, so this covers all ten: a refused focus stops a command before
    // any key is typed, and no message box comes up in place of the notice.
    EXPECT_TRUE(fake.keys.sent.empty());
    EXPECT_TRUE(fake.msg.shown.empty());
}

// Focus is not refused here, so the command gets as far as typing and the fake keyboard reports
// how that ended. FocusLost, for example, must read "Bold was not carried out: another window took
// the keyboard before all of it was typed."
TEST_F(NoticeTest, EachOutcomeIsToldInItsOwnWords) {
    const struct {
        platform::Delivery delivery;
        const char* why;
    } cases[] = {
        {platform::Delivery::FocusLost,
         "another window took the keyboard before all of it was typed"},
        {platform::Delivery::NoKeycode, "the keyboard has no key for one of its characters"},
        {platform::Delivery::ReceiverGone, "Write's window went away"},
    };
    for (const auto& c : cases) {
        err.text.str({});
        fake.keys.delivery = c.delivery;
        click("Command1(16)");
        const std::string text = std::string("Bold was not carried out: ") + c.why + ".";
        EXPECT_EQ(shown(), text);
        // The title and the accessible description must follow each new text, while the accessible
        // name checked after the loop stays the same for every outcome.
        EXPECT_EQ(notice->windowTitle().toStdString(), text);
        EXPECT_EQ(notice->accessibleDescription().toStdString(), text);
        EXPECT_EQ(err.text.str(), "kswrite: " + text + "\n");
    }
    EXPECT_EQ(notice->accessibleName(), "Not carried out");
}

TEST_F(NoticeTest, TheAutomaticMenuTellsOfTheBarItself) {
    // This click comes before the refusal is switched on, so only the press on the label meets it.
    QTest::mouseClick(bar.findChild<QPushButton*>("Tog"), Qt::LeftButton);
    fake.user.refuseFocus = true;
    auto* label5 = bar.findChild<QLabel*>("Label5");
    QTest::mousePress(label5, Qt::LeftButton, {}, QPoint(20, 4));
    QTest::mouseRelease(label5, Qt::LeftButton, {}, QPoint(20, 4));
    EXPECT_EQ(shown(),
              "The automatic menu was not carried out: the bar did not come to the front.");
}

// A box on every click would be worse than the silence: the notice asks for nothing, takes no
// focus, and goes by itself.
TEST_F(NoticeTest, TheNoticeTakesNoFocusAndGoesByItself) {
    // The bar has to be the active window beforehand, or the later check that it still is would
    // say nothing about the notice.
    bar.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    fake.user.refuseFocus = true;
    click("Command1(2)");
    ASSERT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->isWindow());
    EXPECT_EQ(notice->windowType(), Qt::ToolTip);
    EXPECT_TRUE(notice->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(notice->focusPolicy(), Qt::NoFocus);
    // Lets pending window events arrive first, so that an activation caused by the notice would
    // show in the checks below.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &bar);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    auto* expiry = notice->findChild<QTimer*>();
    ASSERT_NE(expiry, nullptr);
    EXPECT_TRUE(expiry->isActive());
    EXPECT_TRUE(expiry->isSingleShot());
    EXPECT_EQ(expiry->interval(), 15000);
    // Fires the expiry by hand instead of waiting out its 15 seconds.
    QMetaObject::invokeMethod(expiry, "timeout");
    EXPECT_FALSE(notice->isVisible());

    // The same notice must come up again after it has expired; this time a click on it takes it
    // away before the timer does.
    click("Command1(2)");
    ASSERT_TRUE(notice->isVisible());
    QTest::mouseClick(notice, Qt::LeftButton);
    EXPECT_FALSE(notice->isVisible());
}

TEST_F(NoticeTest, ALaterCommandCarriedOutTakesTheNoticeAway) {
    fake.user.refuseFocus = true;
    click("Command1(2)");
    ASSERT_TRUE(notice->isVisible());
    // Handing the keyboard back is no command carried out: the notice stays.
    fake.user.refuseFocus = false;
    trigger("Float");
    EXPECT_TRUE(notice->isVisible());
    click("Command1(9)");
    EXPECT_FALSE(notice->isVisible());
    // The list was last emptied in SetUp, so it also shows that neither the refused Save nor Float
    // typed anything.
    EXPECT_EQ(fake.keys.sent, std::vector<std::string>{test::keys("^Z")});
    // Only the failure was printed: the command that succeeded removes the notice without a line
    // of its own.
    EXPECT_EQ(err.text.str(),
              "kswrite: Save was not carried out: Write did not come to the front.\n");
}

TEST_F(NoticeTest, TheNoticeStandsBesideTheBarOnTheScreen) {
    fake.user.refuseFocus = true;
    // The first position leaves room to the left of the bar, the second puts the bar against the
    // screen's left edge and forces the notice to the other side.
    for (const QPoint at : {QPoint(500, 40), QPoint(0, 40)}) {
        bar.move(at);
        click("Command1(2)");
        const QRect b = bar.frameGeometry();
        const QRect n = notice->frameGeometry();
        EXPECT_FALSE(n.intersects(b)) << at.x();
        EXPECT_EQ(n.top(), b.top()) << at.x();
        EXPECT_TRUE(bar.screen()->availableGeometry().contains(n)) << at.x();
        // Left of the bar where there is room, else right of it.
        EXPECT_EQ(n.right() < b.left(), at.x() > 0) << at.x();
    }
}

TEST_F(NoticeTest, NothingIsToldWhileTheEditorIsMissing) {
    // The editor is not there at all, which is another case than refusing the focus: the user gets
    // a message box, and both the notice and standard error must stay silent.
    fake.editorRunning(false);
    click("Command1(2)");
    EXPECT_EQ(fake.msg.shown.size(), 1u);  // the offer says it
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(err.text.str(), "");
}

}  // namespace
}  // namespace ks::bar
