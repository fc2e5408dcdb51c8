#include "bar/placement.h"

#include <QAction>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "bar/automenu.h"
#include "editor_link/editor_link.h"
#include "platform/units.h"

namespace ks::bar {

namespace {

void setItem(QAction* item, const char* caption, bool checked) {
    item->setText(QString::fromLatin1(caption));
    item->setChecked(checked);
}

// The float/sink state lives only in these two items' marks and captions.
void floatBar(QWidget& bar, editor_link::EditorLink& editor, QAction* flt, QAction* sink) {
    setItem(flt, "&Floating Bar", true);
    setItem(sink, "&Sink Bar", false);
    editor.os().user.setWindowPos(ownWindow(bar), platform::HWND_TOPMOST, 0, 0, 0, 0,
                                  platform::SWP_NOMOVE | platform::SWP_NOSIZE);
    editor.run();
}

void sinkBar(QWidget& bar, editor_link::EditorLink& editor, QAction* flt, QAction* sink) {
    setItem(flt, "&Float Bar", false);
    setItem(sink, "&Sunk Bar", true);
    editor.os().user.setWindowPos(
        ownWindow(bar), platform::HWND_BOTTOM, 0, 0, 0, 0,
        platform::SWP_SHOWWINDOW | platform::SWP_NOMOVE | platform::SWP_NOSIZE);
    editor.run();
}

}  // namespace

void whenFramed(QWidget& window, std::function<void()> place) {
    auto* poll = new QTimer(&window);
    poll->setInterval(20);
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, &window,
                     [&window, poll, tries, place = std::move(place)] {
                         if (window.frameGeometry().size() == window.size() && ++*tries < 50)
                             return;
                         poll->deleteLater();
                         place();
                     });
    poll->start();
}

void moveHome(QWidget& bar, int screenWidthTwips) {
    const QPoint home = homePosition(screenWidthTwips, units::twips(bar.frameGeometry().width()));
    bar.move(units::px(home.x()), units::px(home.y()));
}

void install(QWidget& bar, editor_link::EditorLink& editor) {
    QAction* flt = bar.findChild<QAction*>(QStringLiteral("Float"));
    QAction* sink = bar.findChild<QAction*>(QStringLiteral("Sink"));
    if (flt && sink) {
        QObject::connect(flt, &QAction::triggered, &bar,
                         [&bar, &editor, flt, sink] { floatBar(bar, editor, flt, sink); });
        QObject::connect(sink, &QAction::triggered, &bar,
                         [&bar, &editor, flt, sink] { sinkBar(bar, editor, flt, sink); });
    }
    if (QAction* op = bar.findChild<QAction*>(QStringLiteral("Op")))
        QObject::connect(op, &QAction::triggered, &bar, [&bar, &editor, op] {
            op->setChecked(false);  // every item is checkable; this one carries no state
            moveHome(bar, editor.os().screen.WidthTwips());
            editor.run();
        });
    installAutomenu(bar, editor);
}

}  // namespace ks::bar
