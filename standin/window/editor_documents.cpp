// SPDX-License-Identifier: GPL-3.0-or-later
// Documents: new, open, save and save as, and the questions they ask. A Write document is
// saved back as one, unless the file held what the reader left out: that file is never
// written over. Other formats read through the word-processor library are never written back
// over their own file either; Save asks for a new name and type.
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "standin/dialogs/dialogs.h"
#include "standin/dialogs/save_dialogs.h"
#include "standin/document/pages.h"
#include "standin/document/running_heads.h"
#include "standin/formats/write_export.h"
#include "standin/window/editor_window.h"

namespace ks::standin {

namespace {

// The Save As type that writes format: the one with mask when several do, else the last.
int saveType(DocumentFormat format, const QString& mask = {}) {
    const QList<FileType> types = FileDialog::types(FileDialog::Kind::SaveAs);
    // Stays 0, the dialog's first type, if no type writes the format.
    int last = 0;
    for (int i = 0; i < types.size(); ++i) {
        if (types[i].format != format) continue;
        if (types[i].mask.compare(mask, Qt::CaseInsensitive) == 0) return i;
        last = i;
    }
    return last;
}

bool writeName(const QString& path) {
    return path.endsWith(QLatin1String(".wri"), Qt::CaseInsensitive);
}

// A question's answer, as the log says it.
QString answerWord(int answer) {
    return answer == Question::Yes  ? QStringLiteral("yes")
           : answer == Question::No ? QStringLiteral("no")
                                    : QStringLiteral("cancel");
}

// Tells whether two paths lead to one file. An empty path matches nothing, so an untitled document
// never counts as the owner of a file.
bool sameFile(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    const QFileInfo fa(a), fb(b);
    // The canonical path sees through symbolic links, but it is empty for a file that does not
    // exist, and two missing files would then look the same. Unless both exist, the absolute paths
    // are compared instead.
    if (fa.exists() && fb.exists()) return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

}  // namespace

// True means the caller may let the document go: it has no changes, the user gave them up, or they
// were saved. A save that fails or is cancelled gives false, so newDocument(), openDocument() and
// closeEvent() stop and the text stays.
bool EditorWindow::maybeSave() {
    if (!doc_.text().isModified()) return true;
    report(QStringLiteral("ask-save"));
    const QString name =
        doc_.file.isEmpty() ? QStringLiteral("(Untitled)") : QFileInfo(doc_.file).fileName();
    const auto answer = Question::ask(this, QStringLiteral("saveChanges"),
                                      QStringLiteral("Save current changes to %1?").arg(name));
    report(QStringLiteral("answer"), answerWord(answer));
    if (answer == Question::Cancel) return false;
    if (answer == Question::No) return true;
    return save();
}

void EditorWindow::newDocument() {
    if (!maybeSave()) return;
    report(QStringLiteral("new"));
    text_->clear();
    doc_.reset();
    // clear() leaves the current format alone when the caret is already at the start, so bold
    // chosen in an empty document would carry over into the new one.
    text_->setCurrentCharFormat(QTextCharFormat());
    // The reset may have changed the layout, and the wrap width and the ruler have to follow it.
    setPageLayout(doc_.layout);
    updateTitle();
    status(QStringLiteral("New document"));
}

// The question about unsaved changes comes once the user has chosen what to open, not before
// the dialog: keys typed for the dialog (the bar's Open scripts) would otherwise answer it.
void EditorWindow::openDocument() {
    report(QStringLiteral("open-dialog"));
    QString typed;
    {
        // The inner block ends the dialog's life before the path is resolved and any question is
        // asked; just the typed name is kept.
        FileDialog dlg(FileDialog::Kind::Open, paths_, QString(), this);
        if (runDialog(dlg) != QDialog::Accepted) {
            report(QStringLiteral("open-cancelled"));
            return;
        }
        typed = dlg.typedName();
    }
    // Resolved first: a drive that is not there asks nothing, and a Save As on the way may
    // change the current directory the name was typed in.
    report(QStringLiteral("open"), typed);
    const QString host = openTarget(typed, true);
    // openTarget() has already shown why it failed, so an empty path ends the command quietly.
    if (host.isEmpty()) return;
    if (!maybeSave()) {
        report(QStringLiteral("open-cancelled"));
        return;
    }
    openHost(typed, host);
}

// Resolves and reads with no question about unsaved changes in between, unlike openDocument().
// False means that one of the two steps failed and has already told the user.
bool EditorWindow::openPath(const QString& typed, bool dos) {
    report(QStringLiteral("open"), typed);
    const QString host = openTarget(typed, dos);
    return !host.isEmpty() && openHost(typed, host);
}

// Turns a typed name into a host path, or returns an empty string after showing the failure.
// Whether the file exists is left to openHost().
QString EditorWindow::openTarget(const QString& typed, bool dos) {
    QString host;
    if (dos || DosPaths::looksDos(typed)) {
        const PathResult r = paths_.resolve(typed);
        if (!r.ok()) {
            openFailed(typed, QStringLiteral("Cannot open %1: %2.").arg(typed, r.error));
            return {};
        }
        host = r.host;
    } else {
        // A relative name counts from the editor's own current directory, not the process's: with
        // /docs/letters current, "../a.wri" becomes /docs/a.wri. An absolute name is kept, apart
        // from the cleaning.
        host = QDir::cleanPath(QDir(paths_.currentDir()).absoluteFilePath(typed));
    }
    return host;
}

// The window is switched over once the read has succeeded; each failure before that shows its
// message and returns false.
bool EditorWindow::openHost(const QString& typed, const QString& host) {
    const QFileInfo info(host);
    if (!info.exists()) {
        openFailed(
            typed,
            QStringLiteral("Cannot find file %1.\nCheck the path and file name.").arg(typed));
        return false;
    }
    QFile f(host);
    if (info.isDir() || !f.open(QIODevice::ReadOnly)) {
        openFailed(typed, QStringLiteral("Cannot open file %1.").arg(typed));
        return false;
    }
    const QByteArray bytes = f.readAll();
    // Taken from the open file rather than from its path, so it describes the very file the bytes
    // came from even if another takes its name meanwhile. guardSave() compares against it later.
    // The descriptor is valid just while f is open.
    const std::optional<FileStamp> stamp = stampOfDescriptor(static_cast<int>(f.handle()));

    const ReadResult read = readDocument(bytes, info.absoluteFilePath(), stamp, doc_);
    if (read.status != ReadResult::Status::Read) {
        openFailed(
            typed,
            read.status == ReadResult::Status::Encrypted
                ? QStringLiteral("Cannot open %1: the %2 document is protected by a password.")
                      .arg(typed, read.formatName)
                : QStringLiteral("Cannot read %1.\nIt is neither a document this editor can read "
                                 "nor plain text.")
                      .arg(typed));
        return false;
    }
    // The widget must show the document just read before the format and the caret are set, since
    // both act on the widget's current document.
    text_->setDocument(&doc_.text());
    text_->setCurrentCharFormat(QTextCharFormat());  // a new document starts in plain text
    text_->moveCursor(QTextCursor::Start);
    setPageLayout(doc_.layout);
    // Names typed from now on count from the directory of this file.
    paths_.setCurrentDir(info.absolutePath());
    updateTitle();
    report(QStringLiteral("opened"), doc_.file);
    if (doc_.format == DocumentFormat::Write || doc_.format == DocumentFormat::Imported)
        report(QStringLiteral("format"), doc_.formatName);
    // A Write document read in part and an imported one are announced at once as needing a new
    // name, because save() will send both to Save As.
    if (doc_.format == DocumentFormat::Write && !doc_.readWhole) {
        report(QStringLiteral("read-partly"), doc_.missing);
        status(QStringLiteral("Opened %1 (it holds what this editor cannot read: %2; Save asks "
                              "for a new name)")
                   .arg(paths_.dosName(doc_.file), doc_.missing));
    } else if (doc_.format == DocumentFormat::Imported) {
        status(QStringLiteral("Opened %1 (%2: Save asks for a new name)")
                   .arg(paths_.dosName(doc_.file), doc_.formatName));
    } else {
        // The running heads are not on screen: the status line says what they hold.
        QStringList heads;
        // The status line is one line of plain text: a page number object shows as "(page)" and
        // line breaks become spaces. A header "Draft" and a footer made of "Page " and the number
        // give: header “Draft”, footer “Page (page)”.
        for (const auto& [kind, name] : {std::pair{HeadKind::Header, QStringLiteral("header")},
                                         std::pair{HeadKind::Footer, QStringLiteral("footer")}})
            if (const RunningHead* h = runningHead(doc_.text(), kind); h && h->hasText())
                heads << QStringLiteral("%1 \u201c%2\u201d")
                             .arg(name, h->toPlainText()
                                            .replace(QChar::ObjectReplacementCharacter,
                                                     QStringLiteral("(page)"))
                                            .replace(QLatin1Char('\n'), QLatin1Char(' ')));
        status(QStringLiteral("Opened ") + paths_.dosName(doc_.file) +
               (heads.isEmpty() ? QString()
                                : QStringLiteral(" (%1)").arg(heads.join(QStringLiteral(", ")))));
    }
    return true;
}

// The status line gets the message with its line breaks turned into spaces, while the notice keeps
// them. The log gets the name as typed, not the host path.
void EditorWindow::openFailed(const QString& typed, const QString& message) {
    report(QStringLiteral("open-failed"), typed);
    status(QString(message).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    Notice::show(this, QStringLiteral("openFailed"), message);
}

// Yes means go on and write the bytes now in write. With any other answer the caller stops and
// returns saved, which tells whether the document was saved in another format instead. The export
// made here is handed on to writeTo(), so the bytes checked are the bytes written.
int EditorWindow::confirmWriteLosses(const QString& hostPath, bool& saved, WriteExport& write) {
    saved = false;
    write = exportWriteFile(doc_.text(), doc_.printedPage());
    // No bytes means the document does not fit the format. There is nothing to write then, so this
    // branch cannot return Yes.
    if (write.bytes.isEmpty()) {
        report(QStringLiteral("too-large-for-write"), hostPath);
        const auto answer = Question::ask(
            this, QStringLiteral("tooLargeForWrite"),
            QStringLiteral("%1 is too large for a Write document: the format counts its 128-byte "
                           "pages to %2 (8 MB), and this document needs more.\nODF text, HTML "
                           "and plain text can hold it. Save it in one of those?")
                .arg(paths_.dosName(hostPath))
                .arg(kWriteMaxPages),
            false);
        report(QStringLiteral("answer"),
               answer == Question::Yes ? QStringLiteral("yes") : QStringLiteral("no"));
        if (answer == Question::Yes) saved = saveAsType(DocumentFormat::Odf);
        // No, even when the ODF save went through: the Write save must not go on, and saved
        // carries the success.
        return Question::No;
    }
    const WriteLosses& losses = write.content.losses;
    if (!losses.any()) return Question::Yes;
    report(QStringLiteral("ask-write-losses"), hostPath);
    const auto answer = Question::ask(
        this, QStringLiteral("writeLosses"),
        QStringLiteral("A Write document cannot keep everything this one holds. Saved as Write, "
                       "%1 loses:\n%2\n\nSave it as Write all the same? No saves it in another "
                       "format.")
            .arg(paths_.dosName(hostPath), losses.describe().join(QLatin1Char('\n'))));
    report(QStringLiteral("answer"), answerWord(answer));
    // HTML keeps all of it, and this editor reads it back.
    if (answer == Question::No) saved = saveAsType(DocumentFormat::Html);
    // No has already run a complete Save As, so the caller must not write as well. After Cancel
    // saved is still false.
    return answer;
}

// Answers in the same way as confirmWriteLosses(): Yes to go on, otherwise the caller returns
// saved.
int EditorWindow::confirmHeadLosses(const QString& hostPath, bool& saved) {
    saved = false;
    QStringList heads;
    QString content;
    for (const auto& [kind, name] : {std::pair{HeadKind::Header, QStringLiteral("header")},
                                     std::pair{HeadKind::Footer, QStringLiteral("footer")}}) {
        if (const RunningHead* h = runningHead(doc_.text(), kind); h && h->hasText()) {
            heads << name;
            content += h->toHtml();
        }
        // Added for both kinds, present or not. Text A as the header alone gives A, 0, 0, and the
        // same text as the footer alone gives 0, A, 0, so moving a text from one to the other
        // counts as a change.
        content += QChar(0);  // which of the two a text belongs to
    }
    if (heads.isEmpty()) return Question::Yes;
    // Asked once: an AutoSave, or the next Save, of heads already agreed to go is no question.
    const QString file = QFileInfo(hostPath).absoluteFilePath();
    // The agreement holds for one file and for exactly these heads. Another name or an edited head
    // asks again.
    if (doc_.headsLeftOut.file == file && doc_.headsLeftOut.heads == content) return Question::Yes;
    report(QStringLiteral("ask-head-losses"), hostPath);
    const auto answer = Question::ask(
        this, QStringLiteral("headLosses"),
        QStringLiteral("An HTML document cannot keep a header or footer: a browser prints none. "
                       "Saved as HTML, %1 loses its %2.\n\nSave it as HTML all the same? No "
                       "saves it as ODF text, which keeps them.")
            .arg(paths_.dosName(hostPath), heads.join(QStringLiteral(" and "))));
    report(QStringLiteral("answer"), answerWord(answer));
    // Remembered on Yes alone; after No or Cancel the next HTML save asks once more.
    if (answer == Question::Yes) doc_.headsLeftOut = {file, content};
    if (answer == Question::No) saved = saveAsType(DocumentFormat::Odf);
    return answer;
}

// Overwrite also stands for nothing being in the way, so it does not mean that the user was asked.
// SaveAs leaves the new name to the caller, and Cancel has already been explained in the status
// line or a notice.
ChangedAnswer EditorWindow::guardSave(const QString& hostPath) {
    const QString dosName = paths_.dosName(hostPath);
    // Refused before anything is asked or written, as the file's own permission says.
    if (QFileInfo::exists(hostPath) && !mayWrite(hostPath)) {
        notWritable(hostPath);
        return ChangedAnswer::Cancel;
    }
    // Another program or user may have replaced the file since it was read: asked, never
    // overwritten unasked, and a save typed while the question is open answers nothing.
    if (!doc_.stamp || !sameFile(hostPath, doc_.file)) return ChangedAnswer::Overwrite;
    const std::optional<FileStamp> now = stampOf(hostPath);
    // No stamp now, as when the file has been deleted, means that there is no other version to
    // lose, and the save goes ahead.
    if (!now || *now == *doc_.stamp) return ChangedAnswer::Overwrite;
    report(QStringLiteral("ask-changed-on-disk"), hostPath);
    const ChangedAnswer answer = askChangedOnDisk(
        this, QStringLiteral("%1 has changed on disk since this editor read it: another program "
                             "or user has written it.\n\nOverwrite that version with this "
                             "document, save this document under another name, or cancel and "
                             "keep both as they are?")
                  .arg(dosName));
    report(QStringLiteral("answer"), answer == ChangedAnswer::Overwrite
                                         ? QStringLiteral("overwrite")
                                     : answer == ChangedAnswer::SaveAs ? QStringLiteral("save-as")
                                                                       : QStringLiteral("cancel"));
    // The other two answers set no status here, since the save that follows reports its own
    // result.
    if (answer == ChangedAnswer::Cancel)
        status(QStringLiteral("Not saved: %1 has changed on disk; both versions are kept")
                   .arg(dosName));
    return answer;
}

// Reached from guardSave() before anything is written, and from writeTo() when the refusal shows
// up just at the write itself.
void EditorWindow::notWritable(const QString& hostPath) {
    report(QStringLiteral("save-refused"), hostPath);
    const QString why = QStringLiteral(
                            "%1 is read-only: you may not write it.\nIt was not saved; save it "
                            "under another name.")
                            .arg(paths_.dosName(hostPath));
    status(QString(why).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    Notice::show(this, QStringLiteral("notWritable"), why);
}

// The one place where a document is written. It changes neither the document's file nor its
// format; saveAsType() does that after a true result. The export matters for Write, and for other
// formats the callers pass an empty one.
bool EditorWindow::writeTo(const QString& hostPath, DocumentFormat format,
                           const WriteExport* write) {
    const WriteResult w = writeDocument(doc_, format, hostPath, write);
    // Tested before the general failure because it has a notice of its own; otherwise the user
    // would be told twice.
    if (!w.ok && w.notWritable) {
        notWritable(hostPath);
        return false;
    }
    if (!w.ok) {
        report(QStringLiteral("save-failed"), hostPath);
        status(QStringLiteral("Cannot save %1: %2").arg(hostPath, w.error));
        // Whatever the format, and whoever typed the save: a failure is never silent.
        const QString kept =
            w.backup.isEmpty()
                ? QStringLiteral("The file on disk is as it was.")
                : QStringLiteral("The file on disk may be damaged; its old text is kept in %1.")
                      .arg(paths_.dosName(w.backup));
        // The last line depends on the backup name: empty means that the old file was not touched,
        // otherwise the user needs the name to get the old text back.
        Notice::show(this, QStringLiteral("saveFailed"),
                     QStringLiteral("%1 was not saved: %2.\n%3")
                         .arg(paths_.dosName(hostPath), w.error, kept));
        return false;
    }
    doc_.setModified(false);
    // Without a new stamp the next guardSave() would take this editor's own write for a change
    // made by another program.
    doc_.stamp = stampOf(hostPath);  // the document's file from now on
    report(QStringLiteral("save"), hostPath);
    status(QStringLiteral("Saved %1 as %2 (%3)")
               .arg(paths_.dosName(hostPath), formatName(format), describeRoute(w.route)));
    return true;
}

// The cases run from those that need a new name to those that may write over the file. False means
// that the document is not saved, which maybeSave() takes as a reason to keep it open.
bool EditorWindow::save() {
    if (doc_.file.isEmpty()) return saveAs();
    // Asked just when there are changes to save; an unmodified text under a Write name is written
    // back as text with no question.
    if (doc_.format == DocumentFormat::Text && doc_.writeNamed != Document::WriteNamed::No &&
        doc_.text().isModified()) {
        // WriteNamed::Empty becomes a Write document unasked. With the remaining value the user
        // decides.
        bool write = doc_.writeNamed == Document::WriteNamed::Empty;
        if (!write) {
            report(QStringLiteral("ask-write-name"), doc_.file);
            const auto answer = Question::ask(
                this, QStringLiteral("writeName"),
                QStringLiteral("%1 has the name of a Write document but holds plain text. Save "
                               "it as a Write document?\nNo keeps it plain text.")
                    .arg(paths_.dosName(doc_.file)));
            if (answer == Question::Cancel) return false;
            write = answer == Question::Yes;
        }
        // The question is settled for later saves. Cancel returns above this line, so it will be
        // asked again.
        doc_.writeNamed = Document::WriteNamed::No;
        if (write) {
            doc_.format = DocumentFormat::Write;
            doc_.formatName = QStringLiteral("Write 3.x");
        }
    }
    // This test and the next come before anything that could write to doc_.file. saveAsType()
    // refuses the same file as well, so the original cannot be picked again in the dialog.
    if (doc_.format == DocumentFormat::Write && !doc_.readWhole) {
        report(QStringLiteral("save-as-new"), doc_.file);
        status(QStringLiteral("%1 holds what this editor cannot read (%2): save it under a new "
                              "name")
                   .arg(QFileInfo(doc_.file).fileName(), doc_.missing));
        return saveAs();
    }
    if (doc_.format == DocumentFormat::Imported) {
        report(QStringLiteral("save-as-new"), doc_.file);
        status(QStringLiteral(
                   "%1 is a %2 document, which this editor cannot write: save it under a new "
                   "name and type")
                   .arg(QFileInfo(doc_.file).fileName(), doc_.formatName));
        return saveAs();
    }
    switch (guardSave(doc_.file)) {
        case ChangedAnswer::Cancel: return false;
        case ChangedAnswer::SaveAs: return saveAs();
        case ChangedAnswer::Overwrite: break;
    }
    // Filled by confirmWriteLosses() for a Write document and left empty for the other formats.
    WriteExport write;
    if (doc_.format == DocumentFormat::Write) {
        bool saved = false;
        const int answer = confirmWriteLosses(doc_.file, saved, write);
        // Not always a failure: saved is true if the user took another format and that save went
        // through.
        if (answer != Question::Yes) return saved;
    }
    if (doc_.format == DocumentFormat::Html) {
        bool saved = false;
        if (confirmHeadLosses(doc_.file, saved) != Question::Yes) return saved;
    }
    return writeTo(doc_.file, doc_.format, &write);
}

bool EditorWindow::saveAs() {
    // Another format read through the library is offered as Write, the nearest this editor
    // writes.
    return saveAsType(doc_.format == DocumentFormat::Imported ? DocumentFormat::Write
                                                              : doc_.format);
}

// The whole way to a new name: dialog, path, refusals, questions, write. The document takes on the
// new file and format after the write has succeeded, so leaving at any step before that keeps its
// old ones. The questions may call this method again.
bool EditorWindow::saveAsType(DocumentFormat startOn) {
    report(QStringLiteral("saveas-dialog"));
    QString initial = doc_.file.isEmpty() ? QString() : QFileInfo(doc_.file).fileName();
    const QString suffix = QStringLiteral("*.") + QFileInfo(initial).suffix();
    // The old extension picks among types that write the same format. When startOn is a different
    // format, the name takes the type's mask without its star: report.wri with a mask of *.htm is
    // offered as report.htm.
    const int type = saveType(startOn, suffix);
    // A name given another format gets that format's extension.
    if (!initial.isEmpty() && startOn != doc_.format)
        initial = QFileInfo(initial).completeBaseName() +
                  FileDialog::types(FileDialog::Kind::SaveAs)[type].mask.mid(1);
    // The dialog and a name typed without a directory then start from where the document lives.
    if (!doc_.file.isEmpty()) paths_.setCurrentDir(QFileInfo(doc_.file).absolutePath());
    FileDialog dlg(FileDialog::Kind::SaveAs, paths_, initial, this, type);
    if (runDialog(dlg) != QDialog::Accepted) {
        report(QStringLiteral("saveas-cancelled"));
        return false;
    }
    const QString typed = dlg.typedName();
    report(QStringLiteral("saveas"), typed);
    QString name = typed;
    const qsizetype sep =
        std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/')));
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    // A dot counts as an extension just after the last separator or colon. In C:\DOCS.OLD\LETTER
    // the dot is at 7 and the last separator at 11, so the extension is added. "LETTER." has its
    // dot at 6 and no separator, so it stays as typed.
    if (name.lastIndexOf(QLatin1Char('.')) <= std::max(sep, colon)) name += dlg.extension();
    DocumentFormat format = dlg.format();
    const PathResult r = paths_.resolve(name);
    if (!r.ok()) {
        report(QStringLiteral("save-failed"), typed);
        status(QStringLiteral("Cannot save %1: %2").arg(typed, r.error));
        return false;
    }
    const QString host = r.host;
    // False for an untitled document. It decides both the refusal below and whether replacing the
    // file needs a question.
    const bool own = sameFile(host, doc_.file);
    const bool partly = doc_.format == DocumentFormat::Write && !doc_.readWhole;
    // save() sends these documents here because their file must not be overwritten, so choosing
    // that same file again is refused, whatever type was picked.
    if (own && (doc_.format == DocumentFormat::Imported || partly)) {
        report(QStringLiteral("save-refused"), host);
        const QString why = partly
                                ? QStringLiteral(
                                      "%1 is the Write document this text came from, and it holds "
                                      "what this editor cannot read (%2): saving over it would "
                                      "lose that.\nSave it under another name.")
                                      .arg(paths_.dosName(host), doc_.missing)
                                : QStringLiteral(
                                      "%1 is the %2 document this text came from, and this editor "
                                      "cannot write %2 documents.\nSave it under another name.")
                                      .arg(paths_.dosName(host), doc_.formatName);
        status(QString(why).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        Notice::show(this, QStringLiteral("saveRefused"), why);
        return false;
    }
    // A Write document's name is saved as a Write document, unless another type was chosen
    // on purpose: then the user says which.
    if (writeName(name) && format != DocumentFormat::Write) {
        // type is the row the dialog opened on. If the format is still that row's, the type was
        // not chosen on purpose and the name decides: LETTER.WRI typed with the starting type left
        // alone becomes Write. After a switch to another format the user is asked.
        if (format == FileDialog::types(FileDialog::Kind::SaveAs)[type].format) {
            format = DocumentFormat::Write;
        } else {
            report(QStringLiteral("ask-write-name"), typed);
            const auto answer = Question::ask(
                this, QStringLiteral("writeName"),
                QStringLiteral("%1 is the name of a Write document, but the type chosen is %2. "
                               "Save it as a Write document?\nNo saves it as %2.")
                    .arg(typed, formatName(format)));
            if (answer == Question::Cancel) return false;
            if (answer == Question::Yes) format = DocumentFormat::Write;
        }
    }
    switch (guardSave(host)) {
        case ChangedAnswer::Cancel: return false;
        // Starts over with a new dialog, on the format settled so far. The name typed before is
        // not carried over.
        case ChangedAnswer::SaveAs: return saveAsType(format);
        case ChangedAnswer::Overwrite: break;
    }
    // Only the document's own file in its own format is replaced without asking.
    if (QFileInfo::exists(host) && !(own && format == doc_.format)) {
        // The document's own file in its own format has already passed guardSave(). The same file
        // in another format still comes here, since its old form would be lost.
        report(QStringLiteral("ask-replace"), host);
        const auto answer =
            Question::ask(this, QStringLiteral("replaceFile"),
                          QStringLiteral("Replace existing %1?").arg(paths_.dosName(host)), false);
        if (answer != Question::Yes) return false;
    }
    WriteExport write;
    if (format == DocumentFormat::Write) {
        bool saved = false;
        // If another format was chosen there, the inner Save As has already updated the document,
        // so nothing below may run and its result is passed on.
        if (confirmWriteLosses(host, saved, write) != Question::Yes) return saved;
    }
    if (format == DocumentFormat::Html) {
        bool saved = false;
        if (confirmHeadLosses(host, saved) != Question::Yes) return saved;
    }
    if (!writeTo(host, format, &write)) return false;
    // writeTo() has just stamped this file, and guardSave() uses the stamp together with
    // doc_.file, so the two have to change together.
    doc_.file = QFileInfo(host).absoluteFilePath();
    doc_.format = format;
    doc_.formatName = format == DocumentFormat::Write ? QStringLiteral("Write 3.x") : QString();
    // The new file holds what the editor holds and nothing it could not read, so later saves may
    // write over it without asking for a new name.
    doc_.readWhole = true;
    doc_.missing.clear();
    paths_.setCurrentDir(QFileInfo(doc_.file).absolutePath());
    updateTitle();
    return true;
}

// An ignored event keeps the window open. That happens when the user cancels, and also when the
// save they asked for did not go through.
void EditorWindow::closeEvent(QCloseEvent* e) {
    if (!maybeSave()) {
        e->ignore();
        return;
    }
    report(QStringLiteral("exit"));
    e->accept();
}

}  // namespace ks::standin
