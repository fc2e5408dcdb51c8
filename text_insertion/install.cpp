// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <functional>
#include <span>
#include <vector>

#include "editor_link/editor_link.h"
#include "form/controls.h"
#include "platform/cp1252.h"
#include "text_insertion/tables.h"
#include "text_insertion/text_insertion.h"

namespace ks::text_insertion {

namespace {

using Handler = std::function<void(int)>;

// An item of the array, or a separator where it has no caption. Its description (what it
// types) is its status tip, which the bar gives screen readers.
QAction* addItem(QMenu& menu, const char* array, int index, const char* caption,
                 const char* description, const Handler& handler, form::Wiring& wired) {
    QAction* a = nullptr;
    // A null caption makes a separator, which gets no handler and is not added to wired, but still
    // takes its object name from its index below.
    if (caption) {
        a = menu.addAction(cp1252::toQString(caption));
        if (description) a->setStatusTip(cp1252::toQString(description));
        // The menu is the connection's context object, so the connection ends with the menu.
        // Handler and index are captured by value because both belong to the caller's loop and are
        // gone when the click comes.
        QObject::connect(a, &QAction::triggered, &menu, [handler, index] { handler(index); });
        wired.add(a);
    } else {
        a = menu.addSeparator();
    }
    a->setObjectName(form::arrayName(array, index));
    return a;
}

// The palette's items, one a row of its table.
std::vector<QAction*> fillPalette(QMenu* menu, const char* array,
                                  std::span<const PaletteItem> table, const Handler& handler,
                                  form::Wiring& wired) {
    // Holds the actions in row order, so a position is not the item's index: in ansyaTable
    // position 0 is index 11. An absent menu gives an empty vector.
    std::vector<QAction*> items;
    if (!menu) return items;
    for (const PaletteItem& item : table)
        items.push_back(
            addItem(*menu, array, item.index, item.caption, item.description, handler, wired));
    return items;
}

void shortcut(QAction* a, const QKeySequence& keys) {
    a->setShortcut(keys);
    a->setShortcutContext(Qt::WindowShortcut);  // the bar's menu, only while it has the keyboard
}

}  // namespace

// The handlers keep references to the editor, the message boxes and the clock, so these three must
// outlive the menus' actions.
form::Wiring install(const Menus& menus, editor_link::EditorLink& editor, Services services) {
    form::Wiring wired;
    // Turns a plain click function into a Handler by binding the editor. The function pointer is
    // captured by value, as the parameter ends with this call.
    auto with = [&editor](void (*handler)(editor_link::EditorLink&, int)) {
        return Handler([&editor, handler](int i) { handler(editor, i); });
    };
    const std::vector<QAction*> marks =
        fillPalette(menus.marks, "Ansy", ansyTable(), with(onAnsy), wired);
    // One test covers both positions and also the empty vector of an absent menu. Positions equal
    // indexes in this table, which starts at 0 without gaps; a row put in before the bullets would
    // move the shortcuts to other items.
    if (marks.size() > 10) {  // the small and the large bullet
        shortcut(marks[9], QKeySequence(Qt::CTRL | Qt::Key_B));
        shortcut(marks[10], QKeySequence(Qt::CTRL | Qt::Key_L));
    }
    fillPalette(menus.numeric, "Ansya", ansyaTable(), with(onAnsya), wired);
    fillPalette(menus.alpha, "Ansyb", ansybTable(), with(onAnsyb), wired);

    // Bound to the object itself, so that the lambda does not refer to services, a by-value
    // parameter that ends when install returns.
    platform::MessageBoxes& msg = services.msg;
    if (menus.smartQuotes)
        for (const QuoteItem& item : smartQTable())
            addItem(
                *menus.smartQuotes, "SmartQ", item.index, item.caption, item.description,
                [&editor, &msg](int i) { onSmartQ(editor, msg, i); }, wired);

    platform::Clock& clock = services.clock;
    if (menus.stamps)
        for (const StampItem& item : tdTable())
            addItem(
                *menus.stamps, "Td", item.index, item.caption, item.description,
                [&editor, &clock](int i) { onTd(editor, clock, i); }, wired);
    return wired;
}

}  // namespace ks::text_insertion
