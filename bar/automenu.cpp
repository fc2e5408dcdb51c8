// SPDX-License-Identifier: GPL-3.0-or-later
#include "bar/automenu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QPushButton>
#include <QShortcut>
#include <QStyleFactory>

#include "editor_link/editor_link.h"
#include "platform/units.h"

namespace ks::bar {

namespace {

// Qt's menu bar enters keyboard navigation on a lone Alt only where the style allows it; the
// bar relies on that for F10, so a style without it gets it for the menu bar alone.
class AltNavigation : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override {
        if (hint == SH_MenuBar_AltKeyNavigation) return 1;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

class TitleLabelPress : public QObject {
public:
    TitleLabelPress(QWidget& bar, editor_link::EditorLink& editor, QLabel& label6)
        : QObject(&bar), bar_(bar), editor_(editor), label6_(label6) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            openMenu(units::twips(at.x()), units::twips(at.y()));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void openMenu(int x, int y) {
        if (label6_.text() != QLatin1String(kAutomenuOn)) return;
        if (!inHotZone(x, y)) return;
        // The menu keys are meant for the bar itself, and only once it holds the focus.
        editor_.typeInto(ownWindow(bar_), "The automatic menu", {"{F10}{DOWN}"}, "the bar");
    }

    QWidget& bar_;
    editor_link::EditorLink& editor_;
    QLabel& label6_;
};

}  // namespace

platform::Hwnd ownWindow(QWidget& bar) { return static_cast<platform::Hwnd>(bar.winId()); }

void selectMenuBar(QWidget& bar, QMenuBar& menuBar) {
    if (!menuBar.isVisible()) return;
    // The same two events a lone Alt tap gives the window: the menu bar watches its window
    // for them and toggles its keyboard navigation, with the first entry highlighted.
    QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &release);
}

form::Wiring installAutomenu(QWidget& bar, const AutomenuControls& controls,
                             editor_link::EditorLink& editor) {
    form::Wiring wired;
    QLabel* label6 = controls.state;
    QPushButton* tog = controls.toggle;
    wired.add(tog);
    QObject::connect(tog, &QPushButton::clicked, &bar, [label6, tog] {
        if (label6->text() == QLatin1String(kAutomenuOn)) {
            label6->setText(QLatin1String(kAutomenuOff));
            tog->setText(QLatin1String(kTogOff));
        } else if (label6->text() == QLatin1String(kAutomenuOff)) {
            label6->setText(QLatin1String(kAutomenuOn));
            tog->setText(QLatin1String(kTogOn));
        }
    });
    controls.title->installEventFilter(new TitleLabelPress(bar, editor, *label6));
    wired.add(controls.title);

    QMenuBar* menuBar = controls.menuBar;
    if (!menuBar->style()->styleHint(QStyle::SH_MenuBar_AltKeyNavigation, nullptr, menuBar)) {
        auto* style = new AltNavigation(QStyleFactory::create(QApplication::style()->name()));
        style->setParent(menuBar);
        menuBar->setStyle(style);
    }
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), &bar);
    f10->setObjectName(QStringLiteral("F10"));
    f10->setContext(Qt::WindowShortcut);
    QObject::connect(f10, &QShortcut::activated, &bar,
                     [&bar, menuBar] { selectMenuBar(bar, *menuBar); });
    return wired;
}

}  // namespace ks::bar
