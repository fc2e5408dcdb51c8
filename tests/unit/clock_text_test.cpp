// SPDX-License-Identifier: GPL-3.0-or-later
#include "timed/clock_text.h"

#include <gtest/gtest.h>

#include "tests/support/fake_platform.h"

namespace ks::timed {
namespace {

TEST(ClockText, HourFieldTable) {
    // Hour 0 reads as 12 and 13 as 1. A one-digit hour gets a leading space: " 1:05   " is 1 + 4 +
    // 3 = 8 characters.
    const std::pair<const char*, const char*> cases[] = {
        {"00:05:30", "12:05   "}, {"01:05:00", " 1:05   "}, {"09:41:07", " 9:41   "},
        {"10:00:00", "10:00   "}, {"11:59:59", "11:59   "}, {"12:30:00", "12:30   "},
        {"13:15:59", " 1:15   "}, {"21:00:00", " 9:00   "}, {"22:10:00", "10:10   "},
        {"23:59:59", "11:59   "},
    };
    for (const auto& [time, text] : cases) {
        EXPECT_EQ(clockTextFrom(time), text) << time;
        EXPECT_EQ(clockTextFrom(time).size(), 8u);
    }
}

TEST(ClockText, BuildKeepsTheLastText) {
    test::FakeClock clock;
    ClockText text(clock);
    EXPECT_EQ(text.last(), "");
    clock.now.hour = 13;
    clock.now.minute = 15;
    EXPECT_EQ(text.build(), " 1:15   ");
    EXPECT_EQ(text.last(), " 1:15   ");
    clock.now.hour = 0;
    // The minute is still 15 from above.
    text.build();
    EXPECT_EQ(text.last(), "12:15   ");
}

}  // namespace
}  // namespace ks::timed
