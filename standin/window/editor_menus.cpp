// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's commands as one table, in menu order: every item the bar's scripts reach by
// mnemonic or shortcut, each with what carries it out. The menus are built from it.
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <algorithm>

#include "standin/dialogs/dialogs.h"
#include "standin/document/running_heads.h"
#include "standin/window/editor_window.h"

namespace ks::standin {

namespace {

// Defines the window's commands in one static table and derives from it the menus, the shortcut
// lookup and the dispatch. The constructor calls buildMenus() once the bar exists; it makes the
// items, whose triggered signal leads to run(). A key press takes the other path: KeyRouter asks
// commandFor() for a command and passes it to run() as well. A command's enum value serves as
// index into both the table and actions_, so the order of the rows must follow the enum.
struct MenuRow {
    MenuId id;
    const char* title;
    const char* name;
};

// The order here is the order on the bar. KeyRouter's F10 arms the action at index 1, so System
// has to stay first for F10 to land on File. KeyRouter also opens the first menu whose mnemonic
// matches the letter, so each needs a letter of its own: File has F, which is why Find uses N.
constexpr MenuRow kMenus[] = {
    {MenuId::System, "-", "systemMenu"},
    {MenuId::File, "&File", "fileMenu"},
    {MenuId::Edit, "&Edit", "editMenu"},
    {MenuId::Find, "Fi&nd", "findMenu"},
    {MenuId::Character, "&Character", "characterMenu"},
    {MenuId::Paragraph, "&Paragraph", "paragraphMenu"},
    {MenuId::Document, "&Document", "documentMenu"},
};

// A row with {} for its keys holds QKeyCombination's default, Qt::Key_unknown. Without this test,
// a key press that Qt reports as Key_unknown would match the first row without a shortcut, which
// is Restore.
bool hasKeys(QKeyCombination keys) { return keys.key() != Qt::Key_unknown; }

}  // namespace

// A member function, so that the rows' functions reach the window's private members.
std::span<const CommandRow> EditorWindow::commandTable() {
    using W = EditorWindow;
    // Each row gives the command, its menu, caption, object name, shortcut, whether a separator
    // precedes it, and the function to run. The functions capture nothing and get the window as an
    // argument, so one constant table serves every window.
    static constexpr CommandRow rows[] = {
        {Command::Restore,
         MenuId::System,
         "&Restore",
         "sysRestore",
         {},
         false,
         [](W& w) {
             w.report(QStringLiteral("restore"));
             w.showNormal();
         }},
        {Command::Minimize,
         MenuId::System,
         "Mi&nimize",
         "sysMinimize",
         {},
         false,
         [](W& w) {
             w.report(QStringLiteral("minimize"));
             w.showMinimized();
         }},
        {Command::Maximize,
         MenuId::System,
         "Ma&ximize",
         "sysMaximize",
         {},
         false,
         [](W& w) {
             w.report(QStringLiteral("maximize"));
             w.showMaximized();
         }},
        {Command::Close, MenuId::System, "&Close", "sysClose", Qt::ALT | Qt::Key_F4, true,
         [](W& w) { w.close(); }},

        {Command::New, MenuId::File, "&New", "fileNew", {}, false, [](W& w) { w.newDocument(); }},
        {Command::Open,
         MenuId::File,
         "&Open...",
         "fileOpen",
         {},
         false,
         [](W& w) { w.openDocument(); }},
        {Command::Save, MenuId::File, "&Save", "fileSave", {}, false, [](W& w) { w.save(); }},
        {Command::SaveAs,
         MenuId::File,
         "Save &As...",
         "fileSaveAs",
         {},
         false,
         [](W& w) { w.saveAs(); }},
        {Command::Print, MenuId::File, "&Print...", "filePrint", {}, true, [](W& w) { w.print(); }},
        {Command::PrintPreview,
         MenuId::File,
         "Print Pre&view...",
         "filePrintPreview",
         {},
         false,
         [](W& w) { w.printPreview(); }},
        {Command::PrintSetup,
         MenuId::File,
         "P&rint Setup...",
         "filePrintSetup",
         {},
         false,
         [](W& w) { w.printSetup(); }},
        {Command::Exit, MenuId::File, "E&xit", "fileExit", {}, true, [](W& w) { w.close(); }},

        {Command::Undo, MenuId::Edit, "&Undo", "editUndo", Qt::CTRL | Qt::Key_Z, false,
         [](W& w) {
             // Rows that act on the text area directly report the command themselves. Rows that
             // call a window method such as toggleFormat() leave it to that method, so a report
             // added here as well would be sent twice.
             w.report(QStringLiteral("undo"));
             w.text_->undo();
         }},
        {Command::Cut, MenuId::Edit, "Cu&t", "editCut", Qt::CTRL | Qt::Key_X, true,
         [](W& w) {
             w.report(QStringLiteral("cut"));
             w.text_->cut();
         }},
        {Command::Copy, MenuId::Edit, "&Copy", "editCopy", Qt::CTRL | Qt::Key_C, false,
         [](W& w) {
             w.report(QStringLiteral("copy"));
             w.text_->copy();
         }},
        {Command::Paste, MenuId::Edit, "&Paste", "editPaste", Qt::CTRL | Qt::Key_V, false,
         [](W& w) {
             w.report(QStringLiteral("paste"));
             // Plain text only: the rich-text paste of Qt 6.4 crashes on an unowned
             // X clipboard.
             const QString clip = QGuiApplication::clipboard()->text();
             // insertPlainText() replaces the selection, so inserting an empty string would delete
             // it. With no text on the clipboard, for example when it holds an image, the paste is
             // still reported but the document stays as it is.
             if (!clip.isEmpty()) w.text_->insertPlainText(clip);
         }},

        {Command::Find, MenuId::Find, "&Find...", "findFind", {}, false, [](W& w) { w.find(); }},
        {Command::Replace,
         MenuId::Find,
         "R&eplace...",
         "findReplace",
         {},
         false,
         [](W& w) { w.replace(); }},
        {Command::FindNext, MenuId::Find, "Find &Next", "findNext", Qt::Key_F3, false,
         [](W& w) { w.findNext(); }},
        {Command::GoToPage, MenuId::Find, "&Go To Page...", "findGoTo", Qt::Key_F4, true,
         [](W& w) { w.goToPage(); }},

        {Command::Normal, MenuId::Character, "&Normal", "charNormal", Qt::Key_F5, false,
         [](W& w) { w.toggleFormat(CharStyle::Normal); }},
        {Command::Bold, MenuId::Character, "&Bold", "charBold", Qt::CTRL | Qt::Key_B, false,
         [](W& w) { w.toggleFormat(CharStyle::Bold); }},
        {Command::Italic, MenuId::Character, "&Italic", "charItalic", Qt::CTRL | Qt::Key_I, false,
         [](W& w) { w.toggleFormat(CharStyle::Italic); }},
        {Command::Underline, MenuId::Character, "&Underline", "charUnderline", Qt::CTRL | Qt::Key_U,
         false, [](W& w) { w.toggleFormat(CharStyle::Underline); }},
        {Command::Superscript,
         MenuId::Character,
         "Su&perscript",
         "charSuperscript",
         {},
         true,
         [](W& w) { w.toggleFormat(CharStyle::Superscript); }},
        {Command::Subscript,
         MenuId::Character,
         "Subs&cript",
         "charSubscript",
         {},
         false,
         [](W& w) { w.toggleFormat(CharStyle::Subscript); }},
        {Command::ReduceFont,
         MenuId::Character,
         "&Reduce Font",
         "charReduce",
         {},
         true,
         [](W& w) { w.stepFontSize(-2); }},
        {Command::EnlargeFont,
         MenuId::Character,
         "&Enlarge Font",
         "charEnlarge",
         {},
         false,
         [](W& w) { w.stepFontSize(2); }},
        {Command::Fonts,
         MenuId::Character,
         "&Fonts...",
         "charFonts",
         {},
         true,
         [](W& w) { w.fonts(); }},

        {Command::ParagraphNormal,
         MenuId::Paragraph,
         "&Normal",
         "parNormal",
         {},
         false,
         [](W& w) { w.paragraphNormal(); }},
        {Command::Left,
         MenuId::Paragraph,
         "&Left",
         "parLeft",
         {},
         true,
         [](W& w) { w.setAlignment(Qt::AlignLeft, QStringLiteral("align-left")); }},
        {Command::Centered,
         MenuId::Paragraph,
         "&Centered",
         "parCentered",
         {},
         false,
         [](W& w) { w.setAlignment(Qt::AlignHCenter, QStringLiteral("align-center")); }},
        {Command::Right,
         MenuId::Paragraph,
         "&Right",
         "parRight",
         {},
         false,
         [](W& w) { w.setAlignment(Qt::AlignRight, QStringLiteral("align-right")); }},
        {Command::Justified,
         MenuId::Paragraph,
         "&Justified",
         "parJustified",
         {},
         false,
         [](W& w) { w.setAlignment(Qt::AlignJustify, QStringLiteral("justify")); }},
        {Command::SingleSpace,
         MenuId::Paragraph,
         "&Single Space",
         "parSingle",
         {},
         true,
         [](W& w) { w.setSpacing(100, QStringLiteral("single-space")); }},
        {Command::OneAndHalfSpace,
         MenuId::Paragraph,
         "&1 1/2 Space",
         "parOneAndHalf",
         {},
         false,
         [](W& w) { w.setSpacing(150, QStringLiteral("one-and-half-space")); }},
        {Command::DoubleSpace,
         MenuId::Paragraph,
         "&Double Space",
         "parDouble",
         {},
         false,
         [](W& w) { w.setSpacing(200, QStringLiteral("double-space")); }},
        {Command::Indents,
         MenuId::Paragraph,
         "&Indents...",
         "parIndents",
         {},
         true,
         [](W& w) { w.indents(); }},

        {Command::Header,
         MenuId::Document,
         "&Header...",
         "docHeader",
         {},
         false,
         [](W& w) { w.editHead(HeadKind::Header); }},
        {Command::Footer,
         MenuId::Document,
         "&Footer...",
         "docFooter",
         {},
         false,
         [](W& w) { w.editHead(HeadKind::Footer); }},
        {Command::Ruler,
         MenuId::Document,
         "&Ruler On",
         "docRuler",
         {},
         false,
         [](W& w) { w.toggleRuler(); }},
        {Command::Tabs, MenuId::Document, "&Tabs...", "docTabs", {}, false, [](W& w) { w.tabs(); }},
        {Command::PageLayout,
         MenuId::Document,
         "&Page Layout...",
         "docPageLayout",
         {},
         false,
         [](W& w) { w.pageLayoutDialog(); }},

        {Command::PageBreak, MenuId::None, nullptr, nullptr, Qt::CTRL | Qt::Key_Return, false,
         [](W& w) { w.pageBreak(); }},
        {Command::OptionalHyphen, MenuId::None, nullptr, nullptr,
         Qt::CTRL | Qt::SHIFT | Qt::Key_Minus, false, [](W& w) { w.optionalHyphen(); }},
    };
    // run() finds a row by its command's value.
    static_assert(std::size(rows) == kCommandCount);
    // Comparing the counts alone would miss two swapped rows: with Undo and Cut exchanged,
    // run(Command::Cut) would undo. This check stops the build unless row i holds the command with
    // value i, so a new command needs its row at the same place as its enumerator.
    static_assert([] {
        for (std::size_t i = 0; i < std::size(rows); ++i)
            if (static_cast<std::size_t>(rows[i].command) != i) return false;
        return true;
    }());
    // The span points into static storage, so callers may keep it for the life of the program.
    return rows;
}

void EditorWindow::run(Command command) {
    // The value is used as an index without a range check: Restore is 0 and takes the first row,
    // Minimize is 1 and takes the second. The argument must therefore be a real enumerator.
    commandTable()[static_cast<std::size_t>(command)].run(*this);
}

std::optional<Command> EditorWindow::commandFor(QKeyCombination keys) {
    // The comparison is exact, modifiers included, so F4 finds Go To Page and not Close, which has
    // Alt+F4. KeyRouter normalizes keys first: it drops Shift, so Ctrl+Shift+B arrives as Ctrl+B,
    // and turns Ctrl with keypad Enter into Ctrl+Return. Of the combinations with Shift, it passes
    // on only Ctrl+Shift+Minus, so another row with Shift in its keys would not be reached from
    // there. If two rows shared a shortcut, the earlier would win.
    for (const CommandRow& r : commandTable())
        if (hasKeys(r.keys) && r.keys == keys) return r.command;
    // For KeyRouter this means the key is not a shortcut, and it goes on to the widget as ordinary
    // typing.
    return std::nullopt;
}

void EditorWindow::buildMenus() {
    // A second call would add every menu again, so this runs once per window.
    for (const MenuRow& m : kMenus) {
        QMenu* menu = bar_->addMenu(QString::fromLatin1(m.title));
        menu->setObjectName(QString::fromLatin1(m.name));
        // The menu and its entry on the bar are separate objects and get separate names, for
        // example fileMenu and fileMenuTitle.
        menu->menuAction()->setObjectName(QString::fromLatin1(m.name) + QStringLiteral("Title"));
        for (const CommandRow& r : commandTable()) {
            // Rows with MenuId::None match no entry of kMenus, so their null captions and names
            // are never read. The other rows keep their table order within the menu.
            if (r.menu != m.id) continue;
            // A separator is an action too, so an item's position in the menu can differ from its
            // position among the rows: Close is the fourth System row but the fifth action.
            if (r.separatorBefore) menu->addSeparator();
            // The shortcut is shown in the menu only: the key router carries it out, with or
            // without Shift.
            QString text = QString::fromLatin1(r.caption);
            // Qt's menus draw what follows a tab in the shortcut column, so Undo becomes "&Undo",
            // a tab and "Ctrl+Z". PortableText keeps the key names the same in every locale.
            if (hasKeys(r.keys))
                text +=
                    QLatin1Char('\t') + QKeySequence(r.keys).toString(QKeySequence::PortableText);
            // The menu owns the action; actions_ only refers to it.
            QAction* a = menu->addAction(text);
            a->setObjectName(QString::fromLatin1(r.name));
            const Command c = r.command;
            // Goes through run() so that a menu item and its shortcut do exactly the same.
            connect(a, &QAction::triggered, this, [this, c] { run(c); });
            actions_[static_cast<std::size_t>(c)] = a;
        }
    }
}

QAction* EditorWindow::menuItem(Command command) const {
    // PageBreak and OptionalHyphen keep the null that actions_ starts with, so callers must check
    // the result for commands without a menu.
    return actions_[static_cast<std::size_t>(command)];
}

}  // namespace ks::standin
