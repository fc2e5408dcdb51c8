// SPDX-License-Identifier: GPL-3.0-or-later
#include "bar/placement.h"

#include <QAction>
#include <QWidget>

#include "bar/automenu.h"
#include "dialogs/placement.h"
#include "editor_link/editor_link.h"
#include "form/controls.h"
#include "platform/platform.h"
#include "platform/units.h"

namespace ks::bar {

namespace {

// The float/sink state lives only in these two items' marks and captions.
void mark(const Controls& c, const StackCaptions& captions, bool floating) {
    // The captions and the flag are passed separately and must agree: kFloating goes with true,
    // kSunk with false.
    form::showState({{c.floating, captions.floating}, {c.sink, captions.sink}},
                    floating ? c.floating : c.sink);
}

}  // namespace

QPoint homeInPixels(const QWidget& bar, int screenWidthTwips) {
    // homePosition counts in twips, so the bar's outer width is converted going in and the result
    // converted back to pixels coming out.
    const QPoint home =
        homePosition(screenWidthTwips, units::twips(dialogs::outerSize(bar).width()));
    return {units::px(home.x()), units::px(home.y())};
}

void moveHome(QWidget& bar, int screenWidthTwips) { bar.move(homeInPixels(bar, screenWidthTwips)); }

// The handlers keep references to the bar, the editor and the two services, so those must live as
// long as the bar can trigger them. Services itself and the controls may go: the references are
// taken out of the one, and the other is captured by value.
form::Wiring install(QWidget& bar, const Controls& controls, editor_link::EditorLink& editor,
                     Services services) {
    form::Wiring wired;
    platform::User& user = services.user;
    platform::Screen& screen = services.screen;
    QObject::connect(controls.floating, &QAction::triggered, &bar,
                     [&bar, &editor, &user, controls] {
                         mark(controls, kFloating, true);
                         // The two flags make the zero position and size count for nothing; only
                         // the stacking order changes.
                         user.setWindowPos(ownWindow(bar), platform::HWND_TOPMOST, 0, 0, 0, 0,
                                           platform::SWP_NOMOVE | platform::SWP_NOSIZE);
                         editor.run();
                     });
    QObject::connect(controls.sink, &QAction::triggered, &bar, [&bar, &editor, &user, controls] {
        mark(controls, kSunk, false);
        user.setWindowPos(ownWindow(bar), platform::HWND_BOTTOM, 0, 0, 0, 0,
                          platform::SWP_SHOWWINDOW | platform::SWP_NOMOVE | platform::SWP_NOSIZE);
        editor.run();
    });
    QAction* op = controls.home;
    // The screen width is read at each trigger, not once at wiring, so the bar goes to the right
    // place after the screen has changed size.
    QObject::connect(op, &QAction::triggered, &bar, [&bar, &editor, &screen] {
        moveHome(bar, screen.WidthTwips());
        editor.run();
    });
    wired.add(controls.floating);
    wired.add(controls.sink);
    wired.add(op);
    // The automenu wires its own controls; adding its result lets the caller see them in the same
    // Wiring.
    wired.add(installAutomenu(bar, controls.automenu, editor));
    return wired;
}

}  // namespace ks::bar
