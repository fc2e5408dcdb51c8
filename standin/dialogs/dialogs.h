// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's small dialogs: the save-changes / replace question (answered by Y or N), the
// Open and Save As dialogs (file-name box on Alt+N, file-type list on Alt+T) and the page
// set-up dialog (Alt+R portrait, Alt+L landscape). All of them close at once on their keys,
// so the keystrokes that follow in the same script reach the next control without delay.

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

#include "standin/formats/document_files.h"
#include "standin/formats/dos_paths.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace ks::standin {

class Question : public QDialog {
    Q_OBJECT
public:
    enum Answer { Cancel = 0, Yes = 1, No = 2 };
    Question(const QString& text, bool withCancel, QWidget* parent);
    static Answer ask(QWidget* parent, const QString& objectName, const QString& text,
                      bool withCancel = true);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A message with one OK button (Enter, Esc or O closes it), as the editor's own messages are.
class Notice : public QDialog {
    Q_OBJECT
public:
    Notice(const QString& text, QWidget* parent);
    static void show(QWidget* parent, const QString& objectName, const QString& text);
};

struct FileType {
    QString caption;                               // "Text Files (*.TXT)"
    QString mask;                                  // "*.TXT"
    DocumentFormat format = DocumentFormat::Text;  // what Save As writes for it
};

class FileDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Open, SaveAs };
    // paths is the editor's own: changing directory in the dialog changes it for the editor.
    // A Save As dialog starts on initialType (an index into types()).
    FileDialog(Kind kind, DosPaths& paths, const QString& initialName, QWidget* parent,
               int initialType = 0);

    static QList<FileType> types(Kind kind);

    QLineEdit* nameBox() const { return name_; }
    QComboBox* typeList() const { return type_; }
    QString typedName() const;
    QString extension() const;      // ".TXT" of the chosen type, empty for "*.*"
    DocumentFormat format() const;  // of the chosen type

    void accept() override;

private:
    void typeChosen(int index);
    void refresh();

    Kind kind_;
    DosPaths& paths_;
    QString mask_;
    QLineEdit* name_;
    QComboBox* type_;
    QListWidget* files_;
    QLabel* directory_;
};

class PageSetup : public QDialog {
    Q_OBJECT
public:
    PageSetup(bool landscape, QWidget* parent);
    bool landscape() const;

private:
    QRadioButton* portrait_;
    QRadioButton* landscape_;
};

// The mnemonic letter of a caption ("Fi&nd" -> 'N'), upper case; null when it has none.
QChar mnemonicOf(const QString& caption);

// Carries out an Alt+letter inside a dialog: focus the control a label names (selecting a
// name box's text) or press the button. Returns whether some control has that letter.
bool dialogMnemonic(QWidget* dialog, QChar letter);

// Runs a dialog until it is closed. Keys typed ahead arrive at the window that had the focus
// before the dialog was on screen; a keyboard-driven editor hands them to the dialog rather
// than dropping them, so the dialog is not made modal (which would drop them) and the editor
// forwards them to currentDialog().
int runDialog(QDialog& dialog);
QDialog* currentDialog();
// A dialog has finished but its runDialog has not returned: the X server hands over queued keys
// in one batch, so keys typed after the one that closed it arrive now, and they belong to
// whatever comes next (the next dialog, or the editor), not to the closed dialog.
bool dialogClosing();
// Called each time runDialog returns.
void setDialogReturnedHook(std::function<void()> hook);

}  // namespace ks::standin
