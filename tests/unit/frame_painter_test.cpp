// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/frame_painter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace ks::dialogs {
namespace {

constexpr QRgb L = kFrameLight;
constexpr QRgb D = kFrameDark;
// Covers x from 4 to 103 and y from 8 to 27. The first ring starts one pixel outside, at 3 and 7,
// and ends at 105 and 29, so column 104 and row 28 stay between the control and the ring.
const QRect kControl(4, 8, 100, 20);

TEST(FramePainter, DepthStartsAtZero) { EXPECT_EQ(frameDepth, 0); }

// A line is x, y, width, height and colour. The order of the lines belongs to the expectation,
// because a later line paints over the corner pixels of an earlier one.
struct FrameCase {
    const char* name;
    bool raised;
    int depth;
    std::vector<FrameLine> lines;
};

class FrameLines : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameLines, AroundTheControl) {
    const FrameCase& c = GetParam();
    const auto lines = c.raised ? raisedLines(kControl, c.depth) : sunkenLines(kControl, c.depth);
    EXPECT_EQ(lines, c.lines);
    // Drawing again gives the same lines.
    EXPECT_EQ(lines, c.raised ? raisedLines(kControl, c.depth) : sunkenLines(kControl, c.depth));
}

// At depth 1 a line is 2 longer than the control's side: 100 + 2 = 102 and 20 + 2 = 22. Depth 2
// keeps that ring and adds one that starts a pixel further out, with 104 and 24.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameLines,
    ::testing::Values(
        FrameCase{"RaisedDepth1",
                  true,
                  1,
                  {{3, 7, 102, 0, L}, {3, 7, 0, 22, L}, {105, 7, 0, 22, D}, {3, 29, 102, 0, D}}},
        FrameCase{"SunkenDepth1",
                  false,
                  1,
                  {{3, 7, 102, 0, D}, {3, 7, 0, 22, D}, {105, 7, 0, 22, L}, {3, 29, 102, 0, L}}},
        FrameCase{"RaisedDepth2AddsAnOuterRing",
                  true,
                  2,
                  {{3, 7, 102, 0, L},
                   {3, 7, 0, 22, L},
                   {105, 7, 0, 22, D},
                   {3, 29, 102, 0, D},
                   {2, 6, 104, 0, L},
                   {2, 6, 0, 24, L},
                   {106, 6, 0, 24, D},
                   {2, 30, 104, 0, D}}},
        FrameCase{"Depth0DrawsNothing", true, 0, {}},
        FrameCase{"SunkenDepth0DrawsNothing", false, 0, {}}),
    [](const auto& row) { return std::string(row.param.name); });

// Large enough for the second ring, which reaches x 106 and y 30, with room to look at the pixels
// outside it.
QImage canvas() {
    QImage img(120, 40, QImage::Format_RGB32);
    img.fill(QColor(192, 192, 192));
    return img;
}

// Top and left are drawn light first, then right and bottom dark. The shared corners at 105,7 and
// 3,29 are therefore dark, and only 3,7 stays light.
TEST(FramePainter, PixelsOfARaisedRingKeepTheCornerRule) {
    QImage img = canvas();
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&img);
        drawLines(p, raisedLines(kControl, 1));
    }
    const QRgb grey = qRgb(192, 192, 192);
    struct Px {
        int x, y;
        QRgb colour;
    };
    for (const Px& px : {Px{3, 7, L}, Px{50, 7, L}, Px{3, 20, L},        // top, left
                         Px{105, 7, D}, Px{3, 29, D},                    // top right, bottom left
                         Px{105, 20, D}, Px{50, 29, D}, Px{105, 29, D},  // right, bottom, corner
                         Px{2, 7, grey}, Px{106, 20, grey}, Px{50, 30, grey},       // outside
                         Px{104, 20, grey}, Px{50, 28, grey}, Px{50, 15, grey}}) {  // inside
        EXPECT_EQ(img.pixel(px.x, px.y), px.colour) << px.x << "," << px.y;
    }
}

TEST(FramePainter, SunkenSwapsTheColoursAndDrawingTwiceChangesNothing) {
    QImage once = canvas();
    {
        QPainter p(&once);
        drawLines(p, sunkenLines(kControl, 2));
    }
    EXPECT_EQ(once.pixel(3, 7), D);
    EXPECT_EQ(once.pixel(105, 7), L);
    EXPECT_EQ(once.pixel(3, 29), L);
    EXPECT_EQ(once.pixel(2, 6), D);
    EXPECT_EQ(once.pixel(106, 30), L);

    // A copy that already holds the frame, so painting it again must leave it equal to once.
    QImage twice = once;
    {
        QPainter p(&twice);
        drawLines(p, sunkenLines(kControl, 2));
    }
    EXPECT_EQ(once, twice);
}

}  // namespace
}  // namespace ks::dialogs
