// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// write.exe's window: a text area showing a Document under a menu bar whose menus, dialogs and
// shortcuts answer the keystrokes the bar types. Its commands are one table (commands.h); its
// keys go through a KeyRouter (key_router.h). What it does is reported, for whoever listens:
// the event log of the tests (log/editor_log.h) attaches from outside.

#include <QMainWindow>
#include <array>
#include <memory>
#include <optional>
#include <span>

#include "standin/dialogs/save_dialogs.h"
#include "standin/document/document.h"
#include "standin/document/page_layout.h"
#include "standin/document/search.h"
#include "standin/formats/document_files.h"
#include "standin/formats/dos_paths.h"
#include "standin/formats/save_guard.h"
#include "standin/window/commands.h"
#include "standin/window/key_router.h"
#include "standin/window/menu_bar.h"
#include "standin/window/text_area.h"

class QPagedPaintDevice;

namespace ks::standin {

class Ruler;
enum class HeadKind;

// What the Character menu's Normal, Bold, Italic, Underline, Superscript and Subscript set.
enum class CharStyle { Normal, Bold, Italic, Underline, Superscript, Subscript };

class EditorWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit EditorWindow(DriveMap drives, QWidget* parent = nullptr);
    // With the event log at logPath attached from the start (none when it is empty), as the
    // tests and KSWRITE_EDITOR_LOG have it; defined with the log.
    EditorWindow(const QString& logPath, DriveMap drives, QWidget* parent = nullptr);
    ~EditorWindow() override;

    // A document path as given on the command line (a DOS path when it has a drive or a
    // backslash, else a host path) or, with dos set, as typed into the Open dialog.
    bool openPath(const QString& typed, bool dos = false);

    TextArea* textArea() const { return text_; }
    MenuBar* menus() const { return bar_; }
    Document& document() { return doc_; }
    const QString& fileName() const { return doc_.file; }  // host path; empty when untitled
    DocumentFormat documentFormat() const { return doc_.format; }
    KeyRouter& keyRouter() const { return *keys_; }
    bool keysPending() const { return keys_->keysPending(); }  // keys held while a dialog closed
    bool landscape() const { return doc_.landscape; }
    DosPaths& paths() { return paths_; }
    Ruler* ruler() const { return ruler_; }

    // The page Print, Go To Page and the ruler follow.
    const PageLayout& pageLayout() const { return doc_.layout; }
    void setPageLayout(const PageLayout& layout);
    // The position of the first character of each printed page.
    QList<int> pageStarts() const;
    // Prints the document as Print does; returns its number of pages.
    int printTo(QPagedPaintDevice& device) const;

    // Carries out a command, as its menu item or its shortcut does.
    void run(Command command);
    // The command whose shortcut keys are; none when no command has them.
    static std::optional<Command> commandFor(QKeyCombination keys);
    static std::span<const CommandRow> commandTable();
    QAction* menuItem(Command command) const;  // nullptr for a command in no menu

    // Menu commands (also reached by the menus).
    void newDocument();
    void openDocument();
    bool save();
    bool saveAs();

signals:
    // A command carried out, or something else the editor did or was told (started, focus-in,
    // answer), with its detail.
    void reported(const QString& what, const QString& detail);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();

    bool maybeSave();
    void openFailed(const QString& typed, const QString& message);
    // The host path of a name typed to open; empty once the user has been told why not.
    QString openTarget(const QString& typed, bool dos);
    bool openHost(const QString& typed, const QString& host);
    // write: the Write export the questions before the save looked at, if any.
    bool writeTo(const QString& hostPath, DocumentFormat format, const WriteExport* write);
    // Before the document's own file (or any file) is written: refuses a file the user may not
    // write, and asks when the file on disk is no longer the one read. Overwrite goes on.
    ChangedAnswer guardSave(const QString& hostPath);
    void notWritable(const QString& hostPath);
    // Save As starting on the type that writes startOn.
    bool saveAsType(DocumentFormat startOn);
    // Before a Write document is written: Yes writes it (as write, exported here for the
    // questions), No saves in another format instead (its result in saved), Cancel neither.
    int confirmWriteLosses(const QString& hostPath, bool& saved, WriteExport& write);
    // Before an HTML document that has a header or footer is written, as above: HTML cannot
    // hold them, and No saves as ODF text, which does.
    int confirmHeadLosses(const QString& hostPath, bool& saved);
    void updateTitle();
    void status(const QString& text);
    // Tells whoever listens what was done (reported()).
    void report(const QString& what, const QString& detail = {});

    // Find, replace, go to page, and the paragraph, character and page dialogs.
    void find();
    void findNext();
    bool findFromCaret();
    void replace();
    void goToPage();
    void fonts();
    void indents();
    void tabs();
    void pageLayoutDialog();
    void editHead(HeadKind kind);
    void print();
    void printPreview();
    void toggleRuler();
    void updateRuler();

    void printSetup();
    void toggleFormat(CharStyle style);
    void paragraphNormal();
    void stepFontSize(int points);
    void setSpacing(int percent, const QString& name);
    void setAlignment(Qt::Alignment alignment, const QString& name);
    void pageBreak();
    // A hyphen shown only where the line breaks at it.
    void optionalHyphen();

    DosPaths paths_;
    MenuBar* bar_;
    TextArea* text_;
    Document doc_;
    bool active_ = false;
    SearchTerms search_;
    QString replaceWith_;
    Ruler* ruler_;
    std::array<QAction*, kCommandCount> actions_{};  // each command's menu item
    std::unique_ptr<KeyRouter> keys_;
};

}  // namespace ks::standin
