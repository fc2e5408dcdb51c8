// SPDX-License-Identifier: GPL-3.0-or-later
#include "bar/placement.h"

#include <gtest/gtest.h>

#include "bar/automenu.h"

namespace ks::bar {
namespace {

TEST(HomePosition, StandsLeftOfTheScreenEdgeByTheBarAnd242Twips) {
    struct Case {
        int screen, bar;
        QPoint home;
    };
    // The left edge is screen - bar - 242, as in 9600 - 810 - 242 = 8548; the top stays at -15.
    const Case cases[] = {
        {9600, 810, {8548, -15}},    // 640 pixels, the bar as designed
        {15360, 810, {14308, -15}},  // 1024 pixels
        {9600, 840, {8518, -15}},    // a framed bar is wider than its client area
    };
    for (const auto& c : cases)
        EXPECT_EQ(homePosition(c.screen, c.bar), c.home) << c.screen << " " << c.bar;
}

TEST(TitleLabelHotZone, IsAboveAndLeftOfTheControlsThatCoverTheLabel) {
    struct Case {
        int x, y;
        bool hot;
    };
    // Both limits are exclusive: x must be below 625 and y below 135, so (624, 134) is the last
    // hot corner.
    const Case cases[] = {
        {300, 60, true}, {0, 0, true},      {624, 134, true}, {630, 60, false},
        {625, 0, false}, {300, 140, false}, {0, 135, false},  {660, 150, false},
    };
    for (const auto& c : cases) EXPECT_EQ(inHotZone(c.x, c.y), c.hot) << c.x << "," << c.y;
}

}  // namespace
}  // namespace ks::bar
