// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's menus, as one table: every item the bar's scripts reach by mnemonic, each with
// its receiver.
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <vector>

#include "standin/dialogs/dialogs.h"
#include "standin/window/editor_window.h"
#include "standin/document/running_heads.h"

namespace ks::standin {

namespace {

using Run = void (*)(EditorWindow&);

struct Item {
    const char* caption;  // nullptr: a separator
    const char* name;
    const char* keys;  // shown in the menu; the key router carries it out
    Run run;
};

struct Menu {
    const char* title;
    const char* name;
    std::vector<Item> items;
};

constexpr Item kSeparator{nullptr, nullptr, nullptr, nullptr};

}  // namespace

QMenu* EditorWindow::addMenu(const QString& title, const QString& name) {
    QMenu* menu = bar_->addMenu(title);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name + QStringLiteral("Title"));
    return menu;
}

QAction* EditorWindow::addItem(QMenu* menu, const QString& caption, const QString& name,
                               std::function<void()> run, const QString& keys) {
    // The shortcut is shown in the menu only: the key router carries it out, with or
    // without Shift.
    QAction* a = menu->addAction(keys.isEmpty() ? caption : caption + QLatin1Char('\t') + keys);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
    return a;
}

QAction* EditorWindow::action(const QString& name) const { return findChild<QAction*>(name); }

void EditorWindow::buildMenus() {
    // Lambdas of a member function reach the window's private members.
    const Menu menus[] = {
        {"-",
         "systemMenu",
         {{"&Restore", "sysRestore", nullptr,
           [](EditorWindow& w) {
               w.command(QStringLiteral("restore"));
               w.showNormal();
           }},
          {"Mi&nimize", "sysMinimize", nullptr,
           [](EditorWindow& w) {
               w.command(QStringLiteral("minimize"));
               w.showMinimized();
           }},
          {"Ma&ximize", "sysMaximize", nullptr,
           [](EditorWindow& w) {
               w.command(QStringLiteral("maximize"));
               w.showMaximized();
           }},
          kSeparator,
          {"&Close", "sysClose", "Alt+F4", [](EditorWindow& w) { w.close(); }}}},
        {"&File",
         "fileMenu",
         {{"&New", "fileNew", nullptr, [](EditorWindow& w) { w.newDocument(); }},
          {"&Open...", "fileOpen", nullptr, [](EditorWindow& w) { w.openDocument(); }},
          {"&Save", "fileSave", nullptr, [](EditorWindow& w) { w.save(); }},
          {"Save &As...", "fileSaveAs", nullptr, [](EditorWindow& w) { w.saveAs(); }},
          kSeparator,
          {"&Print...", "filePrint", nullptr, [](EditorWindow& w) { w.print(); }},
          {"Print Pre&view...", "filePrintPreview", nullptr,
           [](EditorWindow& w) { w.printPreview(); }},
          {"P&rint Setup...", "filePrintSetup", nullptr,
           [](EditorWindow& w) {
               PageSetup dlg(w.doc_.landscape, &w);
               if (runDialog(dlg) != QDialog::Accepted) return;
               // The page's orientation is saved with every format that keeps a page.
               if (dlg.landscape() != w.doc_.landscape && w.doc_.format != DocumentFormat::Text)
                   w.doc_.text().setModified(true);
               w.doc_.landscape = dlg.landscape();
               const QString o =
                   w.doc_.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait");
               w.command(QStringLiteral("orientation"), o);
               w.status(QStringLiteral("Orientation: ") + o);
               w.setPageLayout(w.doc_.layout);  // the text width follows the page
           }},
          kSeparator,
          {"E&xit", "fileExit", nullptr, [](EditorWindow& w) { w.close(); }}}},
        {"&Edit",
         "editMenu",
         {{"&Undo", "editUndo", "Ctrl+Z",
           [](EditorWindow& w) {
               w.command(QStringLiteral("undo"));
               w.text_->undo();
           }},
          kSeparator,
          {"Cu&t", "editCut", "Ctrl+X",
           [](EditorWindow& w) {
               w.command(QStringLiteral("cut"));
               w.text_->cut();
           }},
          {"&Copy", "editCopy", "Ctrl+C",
           [](EditorWindow& w) {
               w.command(QStringLiteral("copy"));
               w.text_->copy();
           }},
          {"&Paste", "editPaste", "Ctrl+V",
           [](EditorWindow& w) {
               w.command(QStringLiteral("paste"));
               // Plain text only: the rich-text paste of Qt 6.4 crashes on an unowned
               // X clipboard.
               const QString clip = QGuiApplication::clipboard()->text();
               if (!clip.isEmpty()) w.text_->insertPlainText(clip);
           }}}},
        {"Fi&nd",
         "findMenu",
         {{"&Find...", "findFind", nullptr, [](EditorWindow& w) { w.find(); }},
          {"R&eplace...", "findReplace", nullptr, [](EditorWindow& w) { w.replace(); }},
          {"Find &Next", "findNext", "F3", [](EditorWindow& w) { w.findNext(); }},
          kSeparator,
          {"&Go To Page...", "findGoTo", "F4", [](EditorWindow& w) { w.goToPage(); }}}},
        {"&Character",
         "characterMenu",
         {{"&Normal", "charNormal", "F5",
           [](EditorWindow& w) { w.toggleFormat(QStringLiteral("normal")); }},
          {"&Bold", "charBold", "Ctrl+B",
           [](EditorWindow& w) { w.toggleFormat(QStringLiteral("bold")); }},
          {"&Italic", "charItalic", "Ctrl+I",
           [](EditorWindow& w) { w.toggleFormat(QStringLiteral("italic")); }},
          {"&Underline", "charUnderline", "Ctrl+U",
           [](EditorWindow& w) { w.toggleFormat(QStringLiteral("underline")); }},
          kSeparator,
          {"Su&perscript", "charSuperscript", nullptr,
           [](EditorWindow& w) { w.toggleFormat(QStringLiteral("superscript")); }},
          {"Subs&cript", "charSubscript", nullptr,
           [](EditorWindow& w) { w.toggleFormat(QStringLiteral("subscript")); }},
          kSeparator,
          {"&Reduce Font", "charReduce", nullptr, [](EditorWindow& w) { w.stepFontSize(-2); }},
          {"&Enlarge Font", "charEnlarge", nullptr, [](EditorWindow& w) { w.stepFontSize(2); }},
          kSeparator,
          {"&Fonts...", "charFonts", nullptr, [](EditorWindow& w) { w.fonts(); }}}},
        {"&Paragraph",
         "paragraphMenu",
         {{"&Normal", "parNormal", nullptr,
           [](EditorWindow& w) {
               w.command(QStringLiteral("paragraph-normal"));
               QTextCursor c = w.text_->textCursor();
               QTextBlockFormat f;
               f.setAlignment(Qt::AlignLeft);
               f.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
               f.setLeftMargin(0);
               f.setRightMargin(0);
               f.setTextIndent(0);
               c.mergeBlockFormat(f);
               w.updateRuler();
           }},
          kSeparator,
          {"&Left", "parLeft", nullptr,
           [](EditorWindow& w) { w.setAlignment(Qt::AlignLeft, QStringLiteral("align-left")); }},
          {"&Centered", "parCentered", nullptr,
           [](EditorWindow& w) {
               w.setAlignment(Qt::AlignHCenter, QStringLiteral("align-center"));
           }},
          {"&Right", "parRight", nullptr,
           [](EditorWindow& w) { w.setAlignment(Qt::AlignRight, QStringLiteral("align-right")); }},
          {"&Justified", "parJustified", nullptr,
           [](EditorWindow& w) { w.setAlignment(Qt::AlignJustify, QStringLiteral("justify")); }},
          kSeparator,
          {"&Single Space", "parSingle", nullptr,
           [](EditorWindow& w) { w.setSpacing(100, QStringLiteral("single-space")); }},
          {"&1 1/2 Space", "parOneAndHalf", nullptr,
           [](EditorWindow& w) { w.setSpacing(150, QStringLiteral("one-and-half-space")); }},
          {"&Double Space", "parDouble", nullptr,
           [](EditorWindow& w) { w.setSpacing(200, QStringLiteral("double-space")); }},
          kSeparator,
          {"&Indents...", "parIndents", nullptr, [](EditorWindow& w) { w.indents(); }}}},
        {"&Document",
         "documentMenu",
         {{"&Header...", "docHeader", nullptr,
           [](EditorWindow& w) { w.editHead(HeadKind::Header); }},
          {"&Footer...", "docFooter", nullptr,
           [](EditorWindow& w) { w.editHead(HeadKind::Footer); }},
          {"&Ruler On", "docRuler", nullptr, [](EditorWindow& w) { w.toggleRuler(); }},
          {"&Tabs...", "docTabs", nullptr, [](EditorWindow& w) { w.tabs(); }},
          {"&Page Layout...", "docPageLayout", nullptr,
           [](EditorWindow& w) { w.pageLayoutDialog(); }}}},
    };
    for (const Menu& m : menus) {
        QMenu* menu = addMenu(QString::fromLatin1(m.title), QString::fromLatin1(m.name));
        for (const Item& i : m.items) {
            if (!i.caption) {
                menu->addSeparator();
                continue;
            }
            const Run run = i.run;
            addItem(
                menu, QString::fromLatin1(i.caption), QString::fromLatin1(i.name),
                [this, run] { run(*this); }, i.keys ? QString::fromLatin1(i.keys) : QString());
        }
    }
}

}  // namespace ks::standin
