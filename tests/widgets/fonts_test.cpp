// SPDX-License-Identifier: GPL-3.0-or-later
// The face of the programs' menus and dialogs.
#include "platform/fonts.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>

TEST(UiFont, IsAProportionalSansFaceAtTheSizeItWasGiven) {
    // A monospace default, as fontconfig picks for sans-serif when Liberation is all there is.
    const QFont ui = ks::fonts::uiFont(QFont(QStringLiteral("Liberation Mono"), 11));
    const QFontInfo info(ui);
    EXPECT_EQ(info.family(), QStringLiteral("Liberation Sans"));
    EXPECT_FALSE(info.fixedPitch());
    EXPECT_EQ(info.pointSize(), 11);
    const QFontMetrics metrics(ui);
    EXPECT_LT(metrics.horizontalAdvance(QLatin1Char('i')),
              metrics.horizontalAdvance(QLatin1Char('W')));
}
