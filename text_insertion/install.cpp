// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

#include "editor_link/editor_link.h"
#include "platform/cp1252.h"
#include "text_insertion/tables.h"
#include "text_insertion/text_insertion.h"

namespace ks::text_insertion {

namespace {

QString itemName(const char* array, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(array)).arg(index);
}

using Handler = void (*)(editor_link::EditorLink&, int);

QAction* addItem(QWidget& bar, QMenu& menu, const char* array, int index, const char* caption,
                 editor_link::EditorLink& editor, Handler handler, editor_link::Wiring& wired) {
    QAction* a = nullptr;
    if (caption) {
        a = menu.addAction(cp1252::toQString(caption));
        QObject::connect(a, &QAction::triggered, &bar,
                         [&editor, handler, index] { handler(editor, index); });
        wired.add(a);
    } else {
        a = menu.addSeparator();
    }
    a->setObjectName(itemName(array, index));
    return a;
}

void fillPalette(QWidget& bar, const char* menuName, const char* array,
                 std::span<const PaletteItem> table, editor_link::EditorLink& editor,
                 Handler handler, editor_link::Wiring& wired) {
    auto* menu = bar.findChild<QMenu*>(QLatin1String(menuName));
    if (!menu) return;
    for (const PaletteItem& item : table)
        addItem(bar, *menu, array, item.index, item.caption, editor, handler, wired);
}

void shortcut(QWidget& bar, const QString& name, const QKeySequence& keys) {
    auto* a = bar.findChild<QAction*>(name);
    if (!a) return;
    a->setShortcut(keys);
    a->setShortcutContext(Qt::WindowShortcut);  // the bar's menu, only while it has the keyboard
}

}  // namespace

editor_link::Wiring install(QWidget& bar, editor_link::EditorLink& editor) {
    editor_link::Wiring wired;
    fillPalette(bar, "mark", "Ansy", ansyTable(), editor, onAnsy, wired);
    fillPalette(bar, "num", "Ansya", ansyaTable(), editor, onAnsya, wired);
    fillPalette(bar, "Alp", "Ansyb", ansybTable(), editor, onAnsyb, wired);
    shortcut(bar, itemName("Ansy", 9), QKeySequence(Qt::CTRL | Qt::Key_B));
    shortcut(bar, itemName("Ansy", 10), QKeySequence(Qt::CTRL | Qt::Key_L));

    if (auto* menu = bar.findChild<QMenu*>(QStringLiteral("SmartQmen")))
        for (const QuoteItem& item : smartQTable())
            addItem(bar, *menu, "SmartQ", item.index, item.caption, editor, onSmartQ, wired);

    if (auto* menu = bar.findChild<QMenu*>(QStringLiteral("Stamps")))
        for (const StampItem& item : tdTable())
            addItem(bar, *menu, "Td", item.index, item.caption, editor, onTd, wired);
    return wired;
}

}  // namespace ks::text_insertion
