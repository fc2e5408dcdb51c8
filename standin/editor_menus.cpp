// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's menus: every item the bar's scripts reach by mnemonic, each with its receiver.
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTextBlockFormat>
#include <QTextCursor>

#include "standin/dialogs.h"
#include "standin/editor_window.h"

namespace ks::standin {

namespace {

// Builds the menus and ties each item to what it does. buildMenus creates every menu with addMenu
// and fills it through addItem, or through acknowledge for items that only log their command and
// say in the status bar that nothing was carried out. The lambdas run when an item is triggered
// and work on the window's own state, such as text_ and landscape_. Each action is known by its
// object name, which action() looks up, so a caption may change while the name must stay.
QString plainCaption(QString caption) {
    caption = caption.section(QLatin1Char('\t'), 0, 0);
    // A doubled ampersand means a literal one, so it is parked as \x01 while the single ones,
    // which mark mnemonics, are removed. "&Go To Page..." becomes "Go To Page...", and "A && B"
    // becomes "A & B".
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return caption;
}

}  // namespace

QMenu* EditorWindow::addMenu(const QString& title, const QString& name) {
    QMenu* menu = bar_->addMenu(title);
    menu->setObjectName(name);
    // The entry in the bar is an action apart from the menu and gets a name of its own: fileMenu
    // gives fileMenuTitle.
    menu->menuAction()->setObjectName(name + QStringLiteral("Title"));
    return menu;
}

QAction* EditorWindow::addItem(QMenu* menu, const QString& caption, const QString& name,
                               std::function<void()> run, const QString& keys) {
    // The shortcut is shown in the menu only: the key router carries it out, with or
    // without Shift.
    QAction* a = menu->addAction(keys.isEmpty() ? caption : caption + QLatin1Char('\t') + keys);
    a->setObjectName(name);
    // With this as the context object the connection ends with the window, so run, which may
    // capture the window, is not called after it is gone.
    connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
    return a;
}

QAction* EditorWindow::acknowledge(QMenu* menu, const QString& caption, const QString& name,
                                   const QString& cmd, const QString& keys) {
    // The lambda copies caption and cmd, because the parameters refer to temporary strings that no
    // longer exist when the item is triggered.
    return addItem(
        menu, caption, name,
        [this, caption, cmd] {
            command(cmd);
            status(plainCaption(caption) + QStringLiteral(" (not carried out by this stand-in)"));
        },
        keys);
}

// Searches all descendants of the window and returns null for an unknown name, so names must be
// unique and callers must use one that buildMenus sets.
QAction* EditorWindow::action(const QString& name) const { return findChild<QAction*>(name); }

// bar_ must exist before this runs, since addMenu adds to it at once. The letters after the
// ampersands differ within each menu; with a repeated letter, Qt would move the highlight between
// the items instead of triggering one.
void EditorWindow::buildMenus() {
    QMenu* sys = addMenu(QStringLiteral("-"), QStringLiteral("systemMenu"));
    addItem(sys, QStringLiteral("&Restore"), QStringLiteral("sysRestore"), [this] {
        command(QStringLiteral("restore"));
        showNormal();
    });
    addItem(sys, QStringLiteral("Mi&nimize"), QStringLiteral("sysMinimize"), [this] {
        command(QStringLiteral("minimize"));
        showMinimized();
    });
    addItem(sys, QStringLiteral("Ma&ximize"), QStringLiteral("sysMaximize"), [this] {
        command(QStringLiteral("maximize"));
        showMaximized();
    });
    sys->addSeparator();
    // close() sends a close event, so closeEvent still asks about unsaved changes and can keep the
    // window open. Exit in the File menu takes the same path.
    addItem(
        sys, QStringLiteral("&Close"), QStringLiteral("sysClose"), [this] { close(); },
        QStringLiteral("Alt+F4"));

    QMenu* file = addMenu(QStringLiteral("&File"), QStringLiteral("fileMenu"));
    addItem(file, QStringLiteral("&New"), QStringLiteral("fileNew"), [this] { newDocument(); });
    addItem(file, QStringLiteral("&Open..."), QStringLiteral("fileOpen"),
            [this] { openDocument(); });
    // The result can be dropped here because writeTo and saveAs report a failure in the status bar
    // themselves.
    addItem(file, QStringLiteral("&Save"), QStringLiteral("fileSave"), [this] { save(); });
    addItem(file, QStringLiteral("Save &As..."), QStringLiteral("fileSaveAs"),
            [this] { saveAs(); });
    file->addSeparator();
    acknowledge(file, QStringLiteral("&Print..."), QStringLiteral("filePrint"),
                QStringLiteral("print"));
    addItem(file, QStringLiteral("P&rint Setup..."), QStringLiteral("filePrintSetup"), [this] {
        PageSetup dlg(landscape_, this);
        // Returns before landscape_ is set, so a cancelled dialog keeps the former orientation.
        if (runDialog(dlg) != QDialog::Accepted) return;
        landscape_ = dlg.landscape();
        const QString o = landscape_ ? QStringLiteral("landscape") : QStringLiteral("portrait");
        command(QStringLiteral("orientation"), o);
        status(QStringLiteral("Orientation: ") + o);
    });
    file->addSeparator();
    addItem(file, QStringLiteral("E&xit"), QStringLiteral("fileExit"), [this] { close(); });

    QMenu* edit = addMenu(QStringLiteral("&Edit"), QStringLiteral("editMenu"));
    addItem(
        edit, QStringLiteral("&Undo"), QStringLiteral("editUndo"),
        [this] {
            command(QStringLiteral("undo"));
            text_->undo();
        },
        QStringLiteral("Ctrl+Z"));
    edit->addSeparator();
    addItem(
        edit, QStringLiteral("Cu&t"), QStringLiteral("editCut"),
        [this] {
            // Logged even without a selection, when cut() itself does nothing; the log tells what
            // was asked for, not what changed.
            command(QStringLiteral("cut"));
            text_->cut();
        },
        QStringLiteral("Ctrl+X"));
    addItem(
        edit, QStringLiteral("&Copy"), QStringLiteral("editCopy"),
        [this] {
            command(QStringLiteral("copy"));
            text_->copy();
        },
        QStringLiteral("Ctrl+C"));
    addItem(
        edit, QStringLiteral("&Paste"), QStringLiteral("editPaste"),
        [this] {
            command(QStringLiteral("paste"));
            // Plain text only: the rich-text paste of Qt 6.4 crashes on an unowned
            // X clipboard.
            const QString clip = QGuiApplication::clipboard()->text();
            // Inserting an empty string would still delete the selection, so a clipboard without
            // text must stop here.
            if (!clip.isEmpty()) text_->insertPlainText(clip);
        },
        QStringLiteral("Ctrl+V"));

    QMenu* find = addMenu(QStringLiteral("Fi&nd"), QStringLiteral("findMenu"));
    acknowledge(find, QStringLiteral("&Find..."), QStringLiteral("findFind"),
                QStringLiteral("find"));
    acknowledge(find, QStringLiteral("R&eplace..."), QStringLiteral("findReplace"),
                QStringLiteral("replace"));
    acknowledge(find, QStringLiteral("Find &Next"), QStringLiteral("findNext"),
                QStringLiteral("find-next"), QStringLiteral("F3"));
    find->addSeparator();
    acknowledge(find, QStringLiteral("&Go To Page..."), QStringLiteral("findGoTo"),
                QStringLiteral("goto-page"), QStringLiteral("F4"));

    QMenu* chr = addMenu(QStringLiteral("&Character"), QStringLiteral("characterMenu"));
    addItem(
        chr, QStringLiteral("&Normal"), QStringLiteral("charNormal"),
        [this] { toggleFormat(QStringLiteral("normal")); }, QStringLiteral("F5"));
    addItem(
        chr, QStringLiteral("&Bold"), QStringLiteral("charBold"),
        [this] { toggleFormat(QStringLiteral("bold")); }, QStringLiteral("Ctrl+B"));
    addItem(
        chr, QStringLiteral("&Italic"), QStringLiteral("charItalic"),
        [this] { toggleFormat(QStringLiteral("italic")); }, QStringLiteral("Ctrl+I"));
    addItem(
        chr, QStringLiteral("&Underline"), QStringLiteral("charUnderline"),
        [this] { toggleFormat(QStringLiteral("underline")); }, QStringLiteral("Ctrl+U"));
    chr->addSeparator();
    addItem(chr, QStringLiteral("Su&perscript"), QStringLiteral("charSuperscript"),
            [this] { toggleFormat(QStringLiteral("superscript")); });
    addItem(chr, QStringLiteral("Subs&cript"), QStringLiteral("charSubscript"),
            [this] { toggleFormat(QStringLiteral("subscript")); });
    chr->addSeparator();
    addItem(chr, QStringLiteral("&Reduce Font"), QStringLiteral("charReduce"),
            [this] { stepFontSize(-2); });
    addItem(chr, QStringLiteral("&Enlarge Font"), QStringLiteral("charEnlarge"),
            [this] { stepFontSize(2); });
    chr->addSeparator();
    acknowledge(chr, QStringLiteral("&Fonts..."), QStringLiteral("charFonts"),
                QStringLiteral("fonts"));

    QMenu* par = addMenu(QStringLiteral("&Paragraph"), QStringLiteral("paragraphMenu"));
    addItem(par, QStringLiteral("&Normal"), QStringLiteral("parNormal"), [this] {
        command(QStringLiteral("paragraph-normal"));
        QTextCursor c = text_->textCursor();
        // Holds only the properties to reset. Merging it leaves others alone, so a page break
        // before the paragraph survives, which replacing the whole block format would lose.
        QTextBlockFormat f;
        f.setAlignment(Qt::AlignLeft);
        f.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
        f.setLeftMargin(0);
        f.setRightMargin(0);
        f.setTextIndent(0);
        // Applies to every block the selection touches, or to the cursor's block when there is
        // none. The cursor is a copy but edits the document itself, so it need not be set back.
        c.mergeBlockFormat(f);
    });
    par->addSeparator();
    addItem(par, QStringLiteral("&Left"), QStringLiteral("parLeft"),
            [this] { setAlignment(Qt::AlignLeft, QStringLiteral("align-left")); });
    addItem(par, QStringLiteral("&Centered"), QStringLiteral("parCentered"),
            [this] { setAlignment(Qt::AlignHCenter, QStringLiteral("align-center")); });
    addItem(par, QStringLiteral("&Right"), QStringLiteral("parRight"),
            [this] { setAlignment(Qt::AlignRight, QStringLiteral("align-right")); });
    addItem(par, QStringLiteral("&Justified"), QStringLiteral("parJustified"),
            [this] { setAlignment(Qt::AlignJustify, QStringLiteral("justify")); });
    par->addSeparator();
    addItem(par, QStringLiteral("&Single Space"), QStringLiteral("parSingle"),
            [this] { setSpacing(100, QStringLiteral("single-space")); });
    addItem(par, QStringLiteral("&1 1/2 Space"), QStringLiteral("parOneAndHalf"),
            [this] { setSpacing(150, QStringLiteral("one-and-half-space")); });
    addItem(par, QStringLiteral("&Double Space"), QStringLiteral("parDouble"),
            [this] { setSpacing(200, QStringLiteral("double-space")); });
    par->addSeparator();
    acknowledge(par, QStringLiteral("&Indents..."), QStringLiteral("parIndents"),
                QStringLiteral("indents"));

    QMenu* doc = addMenu(QStringLiteral("&Document"), QStringLiteral("documentMenu"));
    addItem(doc, QStringLiteral("&Ruler On"), QStringLiteral("docRuler"), [this] {
        QAction* a = action(QStringLiteral("docRuler"));
        // The caption is the state: it names what the next choice does, so "&Ruler On" makes on
        // true and turns into "&Ruler Off". The text must match exactly; giving the item shortcut
        // keys would add a tab to it and make the first choice count as off.
        const bool on = a->text() == QLatin1String("&Ruler On");
        a->setText(on ? QStringLiteral("&Ruler Off") : QStringLiteral("&Ruler On"));
        command(on ? QStringLiteral("ruler-on") : QStringLiteral("ruler-off"));
        status(on ? QStringLiteral("Ruler on") : QStringLiteral("Ruler off"));
    });
    acknowledge(doc, QStringLiteral("&Tabs..."), QStringLiteral("docTabs"), QStringLiteral("tabs"));
    acknowledge(doc, QStringLiteral("&Page Layout..."), QStringLiteral("docPageLayout"),
                QStringLiteral("page-layout"));
}

}  // namespace ks::standin
