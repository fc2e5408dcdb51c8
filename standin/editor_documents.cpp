// Documents: new, open, save and save as, and the questions they ask.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <set>

#include "platform/cp1252.h"
#include "standin/dialogs.h"
#include "standin/editor_window.h"

namespace ks::standin {

// Moves a document between the text widget and a host file, asking first when unsaved edits are at
// stake. New, the open dialog and closing the window stop when maybeSave returns false, while
// openPath replaces the text without asking, so its caller must have asked. Reading sets utf8_ and
// crlf_, from which writeTo later builds the bytes. file_ holds the absolute host path, empty for
// an untitled document, and decides whether save writes at once or goes through saveAs.
bool EditorWindow::maybeSave() {
    if (!text_->document()->isModified()) return true;
    command(QStringLiteral("ask-save"));
    const QString name = file_.isEmpty() ? QStringLiteral("(Untitled)") : QFileInfo(file_).fileName();
    const auto answer = Question::ask(this, QStringLiteral("saveChanges"),
                                      QStringLiteral("Save current changes to %1?").arg(name));
    command(QStringLiteral("answer"), answer == Question::Yes  ? QStringLiteral("yes")
                                      : answer == Question::No ? QStringLiteral("no")
                                                               : QStringLiteral("cancel"));
    if (answer == Question::Cancel) return false;
    if (answer == Question::No) return true;
    // A failed write or a cancelled Save As also returns false, so the caller keeps the text
    // instead of discarding it.
    return save();
}

void EditorWindow::newDocument() {
    if (!maybeSave()) return;
    command(QStringLiteral("new"));
    text_->clear();
    // clear() keeps the current character format when the cursor already stands at the start, so
    // bold could otherwise carry over into the new document.
    text_->setCurrentCharFormat(QTextCharFormat());
    text_->document()->clearUndoRedoStacks();
    text_->document()->setModified(false);
    file_.clear();
    crlf_ = true;
    utf8_ = true;
    updateTitle();
    status(QStringLiteral("New document"));
}

void EditorWindow::openDocument() {
    if (!maybeSave()) return;
    command(QStringLiteral("open-dialog"));
    FileDialog dlg(FileDialog::Kind::Open, paths_, QString(), this);
    if (runDialog(dlg) != QDialog::Accepted) {
        command(QStringLiteral("open-cancelled"));
        return;
    }
    openPath(dlg.typedName(), true);
}

// Returns false before the text, file_ or the current directory is touched, so a failed open
// leaves the old document as it was.
bool EditorWindow::openPath(const QString& typed, bool dos) {
    command(QStringLiteral("open"), typed);
    QString host;
    if (dos || DosPaths::looksDos(typed)) {
        const PathResult r = paths_.resolve(typed);
        if (!r.ok()) {
            openFailed(typed, QStringLiteral("Cannot open %1: %2.").arg(typed, r.error));
            return false;
        }
        host = r.host;
    } else {
        host = QDir::cleanPath(QDir(paths_.currentDir()).absoluteFilePath(typed));
    }
    const QFileInfo info(host);
    if (!info.exists()) {
        openFailed(typed, QStringLiteral("Cannot find file %1.\nCheck the path and file name.").arg(typed));
        return false;
    }
    QFile f(host);
    if (info.isDir() || !f.open(QIODevice::ReadOnly)) {
        openFailed(typed, QStringLiteral("Cannot open file %1.").arg(typed));
        return false;
    }
    const QByteArray bytes = f.readAll();
    // Stateless makes an incomplete sequence at the end an error instead of holding it for a next
    // call, so a file ending in the lone byte E9 is read as cp1252.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString content = utf8.decode(bytes);
    utf8_ = !utf8.hasError();
    if (!utf8_) content = cp1252::toQString(bytes.toStdString());
    // One CRLF anywhere makes the whole document CRLF, and so does having no line break at all;
    // "a\nb" gives false.
    crlf_ = bytes.contains("\r\n") || !bytes.contains('\n');
    content.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    // A form feed opening a line is a page break before that paragraph.
    QStringList lines = content.split(QLatin1Char('\n'));
    std::set<int> breaks;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(QLatin1Char('\f'))) {
            breaks.insert(i);
            // Only one form feed goes, as writeTo puts one back for the block's page break; a
            // second one stays in the text.
            lines[i].remove(0, 1);
        }
    }
    text_->clear();
    text_->setCurrentCharFormat(QTextCharFormat());  // a new document starts in plain text
    text_->setPlainText(lines.join(QLatin1Char('\n')));
    if (!breaks.empty()) {
        QTextBlock b = text_->document()->begin();
        for (int i = 0; b.isValid(); b = b.next(), ++i) {
            if (!breaks.count(i)) continue;
            QTextCursor c(b);
            QTextBlockFormat fmt;
            fmt.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            c.mergeBlockFormat(fmt);
        }
    }
    // Setting the page breaks counts as editing, so the undo stack and the modified flag are reset
    // after it; otherwise maybeSave would ask about an untouched file.
    text_->document()->clearUndoRedoStacks();
    text_->document()->setModified(false);
    text_->moveCursor(QTextCursor::Start);
    file_ = QFileInfo(host).absoluteFilePath();
    paths_.setCurrentDir(QFileInfo(file_).absolutePath());
    updateTitle();
    command(QStringLiteral("opened"), file_);
    status(QStringLiteral("Opened ") + paths_.dosName(file_));
    return true;
}

void EditorWindow::openFailed(const QString& typed, const QString& message) {
    command(QStringLiteral("open-failed"), typed);
    status(QString(message).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    Notice::show(this, QStringLiteral("openFailed"), message);
}

bool EditorWindow::writeTo(const QString& hostPath) {
    QString out;
    for (QTextBlock b = text_->document()->begin(); b.isValid(); b = b.next()) {
        // The break goes before each block but the first, so blocks A and B give A, CRLF, B with
        // nothing added at the end.
        if (b != text_->document()->begin()) out += crlf_ ? QStringLiteral("\r\n") : QStringLiteral("\n");
        if (b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) out += QLatin1Char('\f');
        out += b.text();
    }
    // A document read as cp1252 is written back as cp1252 unless it now holds a character
    // cp1252 has no byte for; then it becomes UTF-8 rather than losing that character.
    bool cp = !utf8_;
    if (cp)
        for (char32_t c : out.toUcs4()) cp = cp && cp1252::fromUnicode(c) >= 0;
    const QByteArray bytes = cp ? QByteArray::fromStdString(cp1252::fromQString(out)) : out.toUtf8();
    // A document turned into UTF-8 stays so: later saves start with cp false, even when the
    // character that forced it is gone.
    utf8_ = !cp;

    QSaveFile f(hostPath);
    // QSaveFile replaces the target only at commit, so a failed open or a short write leaves the
    // existing file intact.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        command(QStringLiteral("save-failed"), hostPath);
        status(QStringLiteral("Cannot save %1: %2").arg(hostPath, f.errorString()));
        return false;
    }
    text_->document()->setModified(false);
    command(QStringLiteral("save"), hostPath);
    status(QStringLiteral("Saved ") + paths_.dosName(hostPath));
    return true;
}

bool EditorWindow::save() {
    if (file_.isEmpty()) return saveAs();
    return writeTo(file_);
}

bool EditorWindow::saveAs() {
    command(QStringLiteral("saveas-dialog"));
    const QString initial = file_.isEmpty() ? QString() : QFileInfo(file_).fileName();
    if (!file_.isEmpty()) paths_.setCurrentDir(QFileInfo(file_).absolutePath());
    FileDialog dlg(FileDialog::Kind::SaveAs, paths_, initial, this);
    if (runDialog(dlg) != QDialog::Accepted) {
        command(QStringLiteral("saveas-cancelled"));
        return false;
    }
    const QString typed = dlg.typedName();
    command(QStringLiteral("saveas"), typed);
    QString name = typed;
    const qsizetype sep = std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/')));
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    // Adds the extension when the last part of the name has no dot. In C:\A.B\NOTE the last dot is
    // at 4 and the separator at 6, so it is added; a bare NOTE compares -1 with -1 and gets it
    // too.
    if (name.lastIndexOf(QLatin1Char('.')) <= std::max(sep, colon)) name += dlg.extension();
    const PathResult r = paths_.resolve(name);
    if (!r.ok()) {
        command(QStringLiteral("save-failed"), typed);
        status(QStringLiteral("Cannot save %1: %2").arg(typed, r.error));
        return false;
    }
    const QString host = r.host;
    if (QFileInfo::exists(host) && QFileInfo(host).absoluteFilePath() != file_) {
        command(QStringLiteral("ask-replace"), host);
        const auto answer = Question::ask(this, QStringLiteral("replaceFile"),
                                          QStringLiteral("Replace existing %1?").arg(paths_.dosName(host)),
                                          false);
        if (answer != Question::Yes) return false;
    }
    if (!writeTo(host)) return false;
    // Set only after the write succeeded, so a failed Save As leaves the document tied to its
    // former file.
    file_ = QFileInfo(host).absoluteFilePath();
    paths_.setCurrentDir(QFileInfo(file_).absolutePath());
    updateTitle();
    return true;
}

void EditorWindow::closeEvent(QCloseEvent* e) {
    if (!maybeSave()) {
        e->ignore();
        return;
    }
    command(QStringLiteral("exit"));
    e->accept();
}
}  // namespace ks::standin
