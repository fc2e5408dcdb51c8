// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "app/button_bar.h"
#include "editor_link/editor_link.h"
#include "tests/support/fake_platform.h"

namespace ks::text_insertion {
namespace {

using Lines = std::vector<std::string>;

// Clicks the date and time items of the bar's Td array and compares what each types with a fixed
// sample moment. The fixture assembles its own platform from the fake's parts but puts in a clock
// that counts its reads, so an item can be shown to take the time once and not mix two moments.
// One table gives caption and typed text by index and serves both the menu and the typing tests.
// The fixture's members build on one another, so their order of declaration matters.
struct CountingClock : test::FakeClock {
    int reads = 0;
    platform::DateTime Now() override {
        ++reads;
        return FakeClock::Now();
    }
};

struct StampsTest : ::testing::Test {
    test::FakePlatform fake;
    CountingClock clock;  // Monday 21 October 1957, 11:30
    platform::Platform os{fake.user,    fake.keys,   fake.kernel,  fake.shell,
                          fake.session, fake.msg,    clock,        fake.clipboard,
                          fake.pump,    fake.screen, fake.program, fake.files};
    app::ButtonBar bar{os, std::make_shared<timed::ClockText>(clock)};

    Lines click(int index) {
        // Emptied first, so that what is returned comes from this click alone.
        fake.keys.sent.clear();
        QAction* a = bar.item(app::arrayName("Td", index));
        // EXPECT with a check of its own, since ASSERT can only return from a void function.
        EXPECT_NE(a, nullptr) << index;
        if (a) a->trigger();
        return fake.keys.sent;
    }
};

struct Stamp {
    int index;
    const char* caption;  // nullptr: separator
    const char* typed;    // at the sample moment
};

// Captions are fixed while the typed text follows the clock: item 1 is labelled 23:30 but types
// 11:30 for the sample morning. Item 11 also types a space after the full stop.
constexpr Stamp kStamps[] = {
    {0, "11:30 AM (U.S.A.)", "11:30 AM"},
    {1, "23:30 (Military, Intl.)", "11:30"},
    {2, nullptr, nullptr},
    {3, "October 21, 1957 (U.S.A.)", "October 21, 1957"},
    {4, "Oct. 21, 1957", "Oct. 21, 1957"},
    {5, "21 October 1957 (Europe)", "21 October 1957"},
    {6, nullptr, nullptr},
    {7, "10/21/57 (U.S.A.)", "10/21/57"},
    {8, "21/10/57 (Canada, Intl.)", "21/10/57"},
    {9, nullptr, nullptr},
    {10, "Monday", "Monday"},
    {11, "Mon.", "Mon. "},
    {12, nullptr, nullptr},
    {13, "11:30 AM, 10/21/57", "11:30 AM, 10/21/57"},
    {14, "Monday, October 21, 1957  11:30 AM", "Monday, October 21, 1957  11:30 AM"},
    {15, "October 21, 1957  11:30 AM", "October 21, 1957  11:30 AM"},
};

TEST_F(StampsTest, CaptionsAndSeparatorsInIndexOrder) {
    const QList<QAction*> actions = bar.menu("Stamps")->actions();
    ASSERT_EQ(actions.size(), 16);
    for (const Stamp& s : kStamps) {
        QAction* a = actions[s.index];
        EXPECT_EQ(a->objectName(), app::arrayName("Td", s.index));
        EXPECT_EQ(a->isSeparator(), s.caption == nullptr) << s.index;
        if (s.caption) {
            EXPECT_EQ(a->text(), s.caption) << s.index;
        }
    }
}

TEST_F(StampsTest, EachItemTypesTheSampleMomentInItsLayoutReadingTheClockOnce) {
    for (const Stamp& s : kStamps) {
        if (!s.typed) continue;
        clock.reads = 0;
        fake.log.clear();
        EXPECT_EQ(click(s.index), Lines{test::text(s.typed)}) << s.index;
        EXPECT_EQ(clock.reads, 1) << s.index;
        EXPECT_GE(fake.log.find("SetActiveWindow 42"), 0) << s.index;
    }
}

TEST_F(StampsTest, TimeItemsLateAndEarly) {
    // Minute 30 stays from the sample, so hour 23 gives 11:30 PM and 23:30; at 0:05 the minute
    // keeps its leading zero and the hour has none.
    clock.now.hour = 23;
    EXPECT_EQ(click(0), Lines{test::text("11:30 PM")});
    EXPECT_EQ(click(1), Lines{test::text("23:30")});
    clock.now.hour = 0;
    clock.now.minute = 5;
    EXPECT_EQ(click(0), Lines{test::text("12:05 AM")});
    EXPECT_EQ(click(1), Lines{test::text("0:05")});
}

TEST_F(StampsTest, EditorMissingOffersAndTypesNothing) {
    fake.editorRunning(false);
    click(14);
    EXPECT_TRUE(fake.keys.sent.empty());
    ASSERT_EQ(fake.msg.shown.size(), 1u);
    EXPECT_EQ(fake.msg.shown[0].text, editor_link::kNotRunning);
}

}  // namespace
}  // namespace ks::text_insertion
