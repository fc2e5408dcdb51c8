// SPDX-License-Identifier: GPL-3.0-or-later
// Every item of the bar's menu tree and every control that acts has a receiver: each
// subsystem's install() reports what it wired, and nothing the bar shows is left out.

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include "app/button_bar.h"
#include "tests/support/fake_platform.h"

namespace ks::app {
namespace {

void collectItems(const QMenu& menu, QList<const QAction*>& out) {
    for (const QAction* a : menu.actions()) {
        if (a->isSeparator()) continue;
        if (a->menu()) {
            collectItems(*a->menu(), out);  // a submenu's title does nothing of its own
            continue;
        }
        out.push_back(a);
    }
}

// The names of the menu items and controls that act when used but were wired by no one.
QStringList unwired(const ButtonBar& bar) {
    QList<const QObject*> acting;
    QList<const QAction*> items;
    if (const QMenu* options = bar.menu(QStringLiteral("Options"))) collectItems(*options, items);
    for (const QAction* a : items) acting.push_back(a);
    for (const QPushButton* b : bar.findChildren<QPushButton*>()) acting.push_back(b);
    for (const QTimer* t : bar.findChildren<QTimer*>())
        if (!t->objectName().isEmpty()) acting.push_back(t);
    // The title label opens the menu on a mouse press (automenu).
    acting.push_back(bar.findChild<QLabel*>(QStringLiteral("Label5")));
    QStringList dead;
    for (const QObject* o : acting)
        if (!o || !bar.wiring().has(o)) dead << (o ? o->objectName() : QStringLiteral("(missing)"));
    return dead;
}

struct WiringTest : ::testing::Test {
    test::FakePlatform fake;
    ButtonBar bar{fake.os, std::make_shared<timed::ClockText>(fake.clock)};
};

// Submenus without an item: a subsystem that was to fill one did not, so its items cannot
// be checked for a receiver either.
QStringList emptyMenus(const QMenu& menu) {
    QStringList empty;
    bool hasItem = false;
    for (const QAction* a : menu.actions()) {
        if (a->isSeparator()) continue;
        hasItem = true;
        if (a->menu()) empty << emptyMenus(*a->menu());
    }
    if (!hasItem) empty << menu.objectName();
    return empty;
}

TEST_F(WiringTest, EveryMenuItemAndControlHasItsReceiver) {
    const QMenu* options = bar.menu(QStringLiteral("Options"));
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(emptyMenus(*options).join(QLatin1Char(' ')).toStdString(), "");
    // A few items each subsystem made or was handed, so the tree is the whole one.
    for (const char* name :
         {"Ansy(0)", "Ansya(11)", "Ansyb(40)", "SmartQ(9)", "Td(15)", "SvTime(4)", "Dossession",
          "Clktogf(1)", "Land", "Aboutdialog", "mkdirectory"})
        EXPECT_NE(bar.item(QLatin1String(name)), nullptr) << name;
    EXPECT_EQ(unwired(bar).join(QLatin1Char(' ')).toStdString(), "");
}

TEST_F(WiringTest, AnItemNobodyServesIsFound) {
    QMenu* runners = bar.menu(QStringLiteral("Runners"));
    ASSERT_NE(runners, nullptr);
    runners->addAction(QStringLiteral("&Terminal"))->setObjectName(QStringLiteral("Terminal"));
    auto* extra = new QPushButton(QStringLiteral("?"), &bar);
    extra->setObjectName(QStringLiteral("Command3"));
    const QStringList dead = unwired(bar);
    EXPECT_TRUE(dead.contains(QStringLiteral("Terminal")));
    EXPECT_TRUE(dead.contains(QStringLiteral("Command3")));
}

}  // namespace
}  // namespace ks::app
