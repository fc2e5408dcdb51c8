// SPDX-License-Identifier: GPL-3.0-or-later
// The stand-in editor with real Write documents (made by tests/fixtures/write_documents.py):
// what each shows, broken ones refused, and no Write document ever written over.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "standin/dialogs/dialogs.h"
#include "standin/dialogs/running_head_dialog.h"
#include "standin/document/running_heads.h"
#include "standin/formats/document_files.h"
#include "standin/formats/write_export.h"
#include "standin/formats/write_import.h"
#include "tests/support/qt_print.h"
#include "tests/support/standin_window.h"

using ks::standin::DocumentFormat;
using ks::standin::FileDialog;
using ks::standin::Notice;
using ks::standin::Question;
using ks::test::StandinWindowTest;

namespace {

// Puts fixture documents and small hand-made files in the window's directory, loads them with
// typed keys, and checks the text, formats, title, document format and the bytes left on disk. The
// same few steps recur: bytes are written under a name, the name is loaded, edits and saves are
// typed, and the result is read back by loading it again or by importing its bytes without a
// window. The fixture directory comes from an environment variable; a fixture that cannot be
// opened fails the test but still yields empty bytes.
QByteArray fixture(const QString& name) {
    QFile f(qEnvironmentVariable("KS_WRITE_FIXTURES") + QLatin1Char('/') + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    return f.readAll();
}

class StandinDocuments : public StandinWindowTest {
public:
    QTextDocument* doc() const { return window->textArea()->document(); }

    // The character format of the first character of word in the document.
    QTextCharFormat formatOf(const QString& word) const {
        const qsizetype at = doc()->toPlainText().indexOf(word);
        // A cursor reports the format of the character before it, hence the position one past the
        // match; only the first occurrence is looked at.
        EXPECT_GE(at, 0) << word.toStdString();
        QTextCursor c(doc());
        c.setPosition(static_cast<int>(at) + 1);
        return c.charFormat();
    }
    QTextBlock blockWith(const QString& text) const {
        // Only a paragraph whose whole text matches counts, and the first one wins. Without a
        // match the test fails here and an invalid block goes back.
        for (QTextBlock b = doc()->begin(); b.isValid(); b = b.next())
            if (b.text() == text) return b;
        ADD_FAILURE() << "no paragraph " << text.toStdString();
        return {};
    }

protected:
    // The File Finder's "Don't save current; load selected" script for C:\name.
    void load(const QString& name) {
        typist.keys("%(FO)N%(TN){DEL}").text(QStringLiteral("C:\\") + name).keys("~").run();
    }
    // Loads a file the editor refuses; returns the message it showed.
    QString loadRefused(const QString& name) {
        // The step writes to this local through a reference, which works because the queue is
        // played to its end before the function returns.
        QString message;
        typist.keys("%(FO)N%(TN){DEL}")
            .text(QStringLiteral("C:\\") + name)
            .keys("~")
            .then([&] {
                // The notice is found by its object name, so some other message box would fail the
                // check rather than pass for the refusal.
                auto* notice = window->findChild<Notice*>(QStringLiteral("openFailed"));
                ASSERT_NE(notice, nullptr) << name.toStdString();
                message = notice->findChild<QLabel*>(QStringLiteral("text"))->text();
            })
            .keys("~")
            .run();
        return message;
    }
};

}  // namespace

TEST_F(StandinDocuments, EachWriteFixtureShowsItsFeature) {
    struct Case {
        const char* file;
        QString text;
        // The running test is passed in, since the checks capture nothing and need its window with
        // the document just loaded.
        std::function<void(StandinDocuments&)> check;
    } cases[] = {
        {"paragraphs.wri", QStringLiteral("First paragraph.\nSecond paragraph.\nThird paragraph."),
         [](StandinDocuments& t) { EXPECT_EQ(t.doc()->blockCount(), 3); }},
        {"bold.wri", QStringLiteral("plain bold plain"),
         [](StandinDocuments& t) {
             EXPECT_EQ(t.formatOf(QStringLiteral("bold")).fontWeight(), QFont::Bold);
             EXPECT_EQ(t.formatOf(QStringLiteral("plain")).fontWeight(), QFont::Normal);
         }},
        {"italic.wri", QStringLiteral("plain italic plain"),
         [](StandinDocuments& t) {
             EXPECT_TRUE(t.formatOf(QStringLiteral("italic")).fontItalic());
             EXPECT_FALSE(t.formatOf(QStringLiteral("plain")).fontItalic());
         }},
        {"underline.wri", QStringLiteral("plain underlined plain"),
         [](StandinDocuments& t) {
             EXPECT_TRUE(t.formatOf(QStringLiteral("underlined")).fontUnderline());
             EXPECT_FALSE(t.formatOf(QStringLiteral("plain")).fontUnderline());
         }},
        {"size.wri", QStringLiteral("twelve twenty-four twelve"),
         [](StandinDocuments& t) {
             EXPECT_EQ(t.formatOf(QStringLiteral("twenty-four")).fontPointSize(), 24.0);
             EXPECT_EQ(t.formatOf(QStringLiteral("twelve")).fontPointSize(), 12.0);
         }},
        {"alignment.wri", QStringLiteral("left\ncentered\nright\njustified"),
         [](StandinDocuments& t) {
             EXPECT_EQ(t.blockWith(QStringLiteral("left")).blockFormat().alignment() &
                           Qt::AlignHorizontal_Mask,
                       Qt::AlignLeft);
             EXPECT_EQ(t.blockWith(QStringLiteral("centered")).blockFormat().alignment() &
                           Qt::AlignHorizontal_Mask,
                       Qt::AlignHCenter);
             EXPECT_EQ(t.blockWith(QStringLiteral("right")).blockFormat().alignment() &
                           Qt::AlignHorizontal_Mask,
                       Qt::AlignRight);
             EXPECT_EQ(t.blockWith(QStringLiteral("justified")).blockFormat().alignment() &
                           Qt::AlignHorizontal_Mask,
                       Qt::AlignJustify);
         }},
        {"pagebreak.wri", QStringLiteral("before the break\n\nafter the break"),
         [](StandinDocuments& t) {
             // The break is a paragraph of its own, which starts the new page.
             int breaks = 0;
             // The break must occur once and sit on an empty paragraph; a reader that put it on
             // the text that follows would fail the check on the paragraph's text.
             for (QTextBlock b = t.doc()->begin(); b.isValid(); b = b.next()) {
                 const bool brk =
                     b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
                 breaks += brk;
                 if (brk) {
                     EXPECT_EQ(b.text(), QString());
                 }
             }
             EXPECT_EQ(breaks, 1);
         }},
        {"position.wri", QStringLiteral("E=mc2 H2O"),
         [](StandinDocuments& t) {
             const QString text = t.doc()->toPlainText();
             QTextCursor c(t.doc());
             // In E=mc2 H2O the first 2 is at 4 and the last at 7; the cursor goes one past each
             // to read its format.
             c.setPosition(static_cast<int>(text.indexOf(QLatin1Char('2'))) + 1);
             EXPECT_EQ(c.charFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);
             c.setPosition(static_cast<int>(text.lastIndexOf(QLatin1Char('2'))) + 1);
             EXPECT_EQ(c.charFormat().verticalAlignment(), QTextCharFormat::AlignSubScript);
             EXPECT_EQ(t.formatOf(QStringLiteral("E=mc")).verticalAlignment(),
                       QTextCharFormat::AlignNormal);
         }},
        {"objects.wri", QStringLiteral("a document that may hold objects"),
         [](StandinDocuments&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString name = QString::fromLatin1(c.file);
        write(name, fixture(name));
        load(name);
        EXPECT_EQ(doc()->toPlainText(), c.text);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Write - ") + name);
        EXPECT_EQ(window->documentFormat(), DocumentFormat::Write);
        // The log runs on through all the rows, so only its newest format entry belongs to this
        // file.
        EXPECT_EQ(commands().filter(QStringLiteral("cmd format")).last(),
                  QStringLiteral("cmd format Write 3.x"));
        c.check(*this);
        // Applying the formats while loading must not leave the document marked as changed.
        EXPECT_FALSE(doc()->isModified());
    }
}

TEST_F(StandinDocuments, BrokenFilesNeitherCrashNorOpenAsText) {
    // The library rejects these, and with their NULs they are not plain text either.
    for (const char* file : {"truncated.wri", "lying.wri"}) {
        SCOPED_TRACE(file);
        typist.type("kept");
        doc()->setModified(false);
        const QString name = QString::fromLatin1(file);
        write(name, fixture(name));
        EXPECT_EQ(loadRefused(name),
                  QStringLiteral("Cannot read C:\\%1.\nIt is neither a document this "
                                 "editor can read nor plain text.")
                      .arg(name));
        // The refused load leaves text and title as they were; the text area is then emptied for
        // the next file.
        EXPECT_EQ(doc()->toPlainText(), QStringLiteral("kept"));
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Write - (Untitled)"));
        window->textArea()->clear();
    }
    // These lie about where their property pages are or how long their runs are; the library
    // reads past the lies, and what it reads is the text.
    for (const char* file : {"lying-pages.wri", "lying-properties.wri"}) {
        SCOPED_TRACE(file);
        const QString name = QString::fromLatin1(file);
        write(name, fixture(name));
        load(name);
        EXPECT_TRUE(doc()->toPlainText().contains(QStringLiteral("Second paragraph.")));
        EXPECT_EQ(window->documentFormat(), DocumentFormat::Write);
    }
}

TEST_F(StandinDocuments, PlainTextIsRecognisedByContent) {
    struct Case {
        const char* name;
        // Splitting a literal ends an escape: in the first row the e after \x9f would otherwise be
        // read as one more hex digit. The rows with a NUL inside give their length, 9 and 6, since
        // the bytes would otherwise end at the first NUL.
        QByteArray bytes;
        // False where the bytes hold a NUL, a control character such as the bell, or a byte that
        // neither UTF-8 nor cp1252 can account for; tabs and line ends are allowed.
        bool text;
        QString shown;
    } cases[] = {
        {"utf8.wri",
         "Gr\xc3\xbc\xc3\x9f"
         "e \xe2\x82\xac\r\nzwei",
         true, QStringLiteral("Grüße €\nzwei")},
        {"cp1252.wri", "\x93quoted\x94 \x80\tand a tab", true,
         QStringLiteral("“quoted” €\tand a tab")},
        {"empty.wri", "", true, QString()},
        {"nul.wri", QByteArray("text\0more", 9), false, {}},
        {"undefined.wri", "cp1252 has no \x81", false, {}},
        {"control.wri", "bell \x07", false, {}},
        {"magic-only.wri", QByteArray("\x31\xbe\0\0\0\xab", 6), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        write(name, c.bytes);
        if (!c.text) {
            EXPECT_TRUE(loadRefused(name).startsWith(QStringLiteral("Cannot read")));
            continue;
        }
        load(name);
        EXPECT_EQ(doc()->toPlainText(), c.shown);
        EXPECT_EQ(window->documentFormat(), DocumentFormat::Text);
        // Saved unchanged, the plain text keeps its bytes.
        typist.type("%(FS)");
        // The text shown has plain line ends, yet CR LF, the UTF-8 or cp1252 encoding and even the
        // empty file come back byte for byte.
        EXPECT_EQ(read(name), c.bytes);
    }
}

TEST_F(StandinDocuments, SaveKeepsAWriteDocumentAWriteDocument) {
    write(QStringLiteral("bold.wri"), fixture(QStringLiteral("bold.wri")));
    load(QStringLiteral("bold.wri"));
    typist.type("^{END}!%(FS)");
    // No file dialog means that Save wrote to the document's own path without asking for a name.
    EXPECT_EQ(window->findChild<FileDialog*>(), nullptr);
    EXPECT_FALSE(doc()->isModified());
    EXPECT_TRUE(logged(QStringLiteral("cmd save ") + dir.filePath(QStringLiteral("bold.wri"))));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Write - bold.wri"));
    EXPECT_EQ(window->documentFormat(), DocumentFormat::Write);
    // Only the file itself: no temporary one is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*bold*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("bold.wri")});

    // Loaded from disk once more, so the text and formats seen here are what was written, not what
    // was still in the window.
    load(QStringLiteral("bold.wri"));
    EXPECT_EQ(doc()->toPlainText(), QStringLiteral("plain bold plain!"));
    EXPECT_EQ(formatOf(QStringLiteral("bold")).fontWeight(), QFont::Bold);
    EXPECT_EQ(formatOf(QStringLiteral("plain")).fontWeight(), QFont::Normal);
    EXPECT_EQ(window->documentFormat(), DocumentFormat::Write);
}

TEST_F(StandinDocuments, EveryFixtureSavedUnchangedReadsBackTheSame) {
    for (const char* file : {"paragraphs.wri", "bold.wri", "italic.wri", "underline.wri",
                             "size.wri", "alignment.wri", "pagebreak.wri", "position.wri",
                             "objects.wri", "lying-pages.wri", "lying-properties.wri"}) {
        SCOPED_TRACE(file);
        const QString name = QString::fromLatin1(file);
        write(name, fixture(name));
        load(name);
        const QString text = doc()->toPlainText();
        // Taken before saving, since loading the copy replaces this document. The snapshot is
        // drawn from both the document and the page, so it compares more than the text.
        const ks::standin::WriteContent before =
            ks::standin::writeContentOf(*doc(), window->pageLayout());
        // Save As starts on Write; a new name gets its extension.
        QFile::remove(dir.filePath(QStringLiteral("copy.WRI")));
        // The copy made for the row before has just been removed, so no question about replacing
        // it gets in the way of the keys.
        typist.type("%(FA)%(N){DEL}copy~");
        EXPECT_TRUE(logged(QStringLiteral("cmd save ") + dir.filePath(QStringLiteral("copy.WRI"))));
        load(QStringLiteral("copy.WRI"));
        EXPECT_EQ(window->documentFormat(), DocumentFormat::Write);
        EXPECT_EQ(doc()->toPlainText(), text);
        // An empty string means no difference; otherwise the string shows up in the failure and
        // tells what differs first.
        EXPECT_EQ(ks::standin::firstDifference(
                      before, ks::standin::writeContentOf(*doc(), window->pageLayout())),
                  QString());
        // Saving under the new name must leave the source file's bytes alone.
        EXPECT_EQ(read(name), fixture(name));
    }
}

TEST_F(StandinDocuments, AWriteFileNotReadWholeIsNeverWrittenOver) {
    // Its property pages disagree with the file: what the reader made of it may not be all.
    const QByteArray before = fixture(QStringLiteral("lying-properties.wri"));
    write(QStringLiteral("partly.wri"), before);
    // The link gives the same file a second, unlike name, so a guard that compared names alone
    // would miss it.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("partly.wri")),
                            dir.filePath(QStringLiteral("alias.wri"))));
    load(QStringLiteral("partly.wri"));
    EXPECT_TRUE(logged(QStringLiteral("cmd read-partly a property page that overflows")));
    typist.type("x");
    // Save asks for a new name; the same file by its name, another case of it, and a link to
    // it are refused, in every type.
    const struct {
        // Each row goes at the one file by a different route: its own name with the first type in
        // the list, another case with the last type, and the link with the second.
        const char* name;
        const char* type;
    } cases[] = {{"partly.wri", "{HOME}"}, {"PARTLY.WRI", "{END}"}, {"alias.wri", "{HOME}{DOWN}"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Save opens Save As here, because the file was not read whole, so a type and a name can
        // be typed straight after it.
        typist.keys(std::string("%(FS)%(T)") + c.type + "%(N){DEL}")
            .text(QString::fromLatin1(c.name))
            .keys("~")
            .then([&] {
                auto* notice = window->findChild<Notice*>(QStringLiteral("saveRefused"));
                ASSERT_NE(notice, nullptr);
                EXPECT_TRUE(notice->findChild<QLabel*>(QStringLiteral("text"))
                                ->text()
                                .contains(QStringLiteral("holds what this editor cannot read")));
            })
            .keys("~")
            .run();
        // After each refusal the file, the format and the unsaved state are all as before, which
        // lets the next row start from the same point.
        EXPECT_EQ(read(QStringLiteral("partly.wri")), before);
        EXPECT_EQ(window->documentFormat(), DocumentFormat::Write);
        EXPECT_TRUE(doc()->isModified());
    }
    // Under a new name it is a Write document of its own, which Save then writes.
    typist.type("%(FS)%(N){DEL}whole~");
    // The typed name had no ending and gets the one of the chosen type.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Write - whole.WRI"));
    // This Save goes straight to whole.WRI: the protection belonged to the old file, not to the
    // document.
    typist.type("y%(FS)");
    EXPECT_FALSE(doc()->isModified());
    EXPECT_EQ(read(QStringLiteral("partly.wri")), before);
}

TEST_F(StandinDocuments, SaveAsksBeforeWritingWhatWriteCannotHold) {
    write(QStringLiteral("letter.wri"), fixture(QStringLiteral("paragraphs.wri")));
    load(QStringLiteral("letter.wri"));
    const QByteArray before = read(QStringLiteral("letter.wri"));
    typist.keys("^{END}").text(QStringLiteral(" Ω")).run();
    // No: Save As in another format, HTML, which keeps it.
    typist.keys("%(FS)")
        .then([&] {
            // The question comes before the file is touched, so No still leaves letter.wri as it
            // was.
            auto* q = window->findChild<Question*>(QStringLiteral("writeLosses"));
            ASSERT_NE(q, nullptr);
            const QString text = q->findChild<QLabel*>(QStringLiteral("text"))->text();
            EXPECT_TRUE(
                text.contains(QStringLiteral("1 character(s) outside the Windows character set")))
                << text.toStdString();
        })
        .keys("N")
        .then([&] {
            auto* dlg = window->findChild<FileDialog*>();
            ASSERT_NE(dlg, nullptr);
            // Save As opens ready to go, with the same base name and the ending of HTML, so that
            // Enter alone finishes the save.
            EXPECT_EQ(dlg->nameBox()->text(), QStringLiteral("letter.HTM"));
            EXPECT_EQ(dlg->typeList()->currentText(), QStringLiteral("HTML Document (*.HTM)"));
        })
        .keys("~")
        .run();
    EXPECT_EQ(read(QStringLiteral("letter.wri")), before);
    EXPECT_EQ(window->documentFormat(), DocumentFormat::Html);
    // The two bytes are the UTF-8 form of the omega.
    EXPECT_TRUE(read(QStringLiteral("letter.HTM")).contains("\xce\xa9"));

    // Yes: written as Write, the character as '?'.
    load(QStringLiteral("letter.wri"));
    // The document had become the HTML one, so the Write file was loaded again and needs the
    // letter added anew.
    typist.keys("^{END}").text(QStringLiteral(" Ω")).run();
    typist.type("%(FS)Y");
    EXPECT_FALSE(doc()->isModified());
    load(QStringLiteral("letter.wri"));
    EXPECT_TRUE(doc()->toPlainText().endsWith(QStringLiteral("Third paragraph. ?")));
}

TEST_F(StandinDocuments, AWriteFileThatWouldNotReadBackIsKept) {
    write(QStringLiteral("letter.wri"), fixture(QStringLiteral("paragraphs.wri")));
    load(QStringLiteral("letter.wri"));
    const QByteArray before = read(QStringLiteral("letter.wri"));
    // An indent the format's lengths cannot hold.
    QTextBlockFormat wide;
    // At 15 twips to a unit this is 75 000 twips, more than 16 bits can count.
    wide.setLeftMargin(5000);
    QTextCursor(doc()).mergeBlockFormat(wide);
    typist.keys("%(FS)")
        .then([&] {
            auto* notice = window->findChild<Notice*>(QStringLiteral("saveFailed"));
            ASSERT_NE(notice, nullptr);
            EXPECT_TRUE(notice->findChild<QLabel*>(QStringLiteral("text"))
                            ->text()
                            .contains(QStringLiteral("The file on disk is as it was.")));
        })
        .keys("~")
        .run();
    EXPECT_EQ(read(QStringLiteral("letter.wri")), before);
    // A failed save keeps the document marked as changed, so the edit does not pass for saved.
    EXPECT_TRUE(doc()->isModified());
    // Hidden files are listed too, so a temporary file left beside the document would show.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*letter*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("letter.wri")});
}

TEST_F(StandinDocuments, SaveChangesYesOnAWriteDocumentAsksBeforeReplacingAnything) {
    // "Save current; load selected" on a changed Write document it could not read whole: once
    // the document to load is chosen, the user's Yes to saving becomes Save As, and the file
    // to be loaded, typed there, is only replaced on Yes.
    const QByteArray before = fixture(QStringLiteral("lying-properties.wri"));
    // The name says nothing here: the bytes are those of the fixture that is read only in part,
    // which is what turns Yes into Save As.
    write(QStringLiteral("underline.wri"), before);
    write(QStringLiteral("next.wri"), "next");
    load(QStringLiteral("underline.wri"));
    typist.type("x");
    typist.keys("%(FO)Y%(TN){DEL}")
        .text(QStringLiteral("C:\\next.wri"))
        .keys("~")
        .then([&] {
            EXPECT_NE(window->findChild<Question*>(QStringLiteral("saveChanges")), nullptr);
        })
        .keys("Y%(TN){DEL}")
        .text(QStringLiteral("C:\\next.wri"))
        .keys("~")
        .then([&] {
            // The name typed into Save As is the very file waiting to be loaded; without this
            // question the save would destroy it before the load.
            EXPECT_NE(window->findChild<Question*>(QStringLiteral("replaceFile")), nullptr);
        })
        .keys("N")
        .run();
    EXPECT_EQ(read(QStringLiteral("underline.wri")), before);
    EXPECT_EQ(read(QStringLiteral("next.wri")), QByteArray("next"));
    // No ends the whole chain: neither the save nor the load took place, and the title still names
    // the first document.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Write - underline.wri"));
}

TEST_F(StandinDocuments, SaveAsOdfWritesAnOdfTextPackage) {
    write(QStringLiteral("size.wri"), fixture(QStringLiteral("size.wri")));
    load(QStringLiteral("size.wri"));
    typist.type("%(FA)%(T){HOME}{DOWN}%(N){DEL}letter~");
    const QByteArray odt = read(QStringLiteral("letter.ODT"));
    EXPECT_TRUE(odt.startsWith("PK"));
    // In a zip an entry's name is followed directly by its data when it is stored uncompressed and
    // without an extra field, so this one run of bytes shows both.
    EXPECT_TRUE(odt.contains("mimetypeapplication/vnd.oasis.opendocument.text"));
    // The next Save As starts on ODF text, the second type, and four steps down from there lead to
    // text only.
    EXPECT_EQ(window->documentFormat(), DocumentFormat::Odf);
    // Plain text of the same document, as the bar's ".txt" button chooses it.
    typist.type("%(FA)%(T){DOWN}{DOWN}{DOWN}{DOWN}%(N){DEL}letter~");
    EXPECT_EQ(read(QStringLiteral("letter.TXT")), QByteArray("twelve twenty-four twelve"));
}

// Every cut of a document and every byte of its header changed: read or refused, never a
// crash or a hang (run under the sanitizers too).
TEST(StandinDocumentFiles, DamagedDocumentsAreReadOrRefused) {
    for (const char* name : {"paragraphs.wri", "pagebreak.wri", "alignment.wri"}) {
        const QByteArray whole = fixture(QString::fromLatin1(name));
        ASSERT_FALSE(whole.isEmpty());
        int read = 0;
        // The bound is inclusive: n runs from the empty prefix to the whole file, so both ends are
        // among the cuts.
        for (qsizetype n = 0; n <= whole.size(); ++n) {
            QTextDocument doc;
            read += ks::standin::readDocument(whole.left(n), doc).status ==
                    ks::standin::ReadResult::Status::Read;
        }
        EXPECT_GE(read, 2) << name;  // the empty file (plain text) and the whole document
        for (qsizetype at = 0; at < 128; ++at) {
            for (const char value : {'\x00', '\x7f', '\xff'}) {
                QByteArray bytes = whole;
                // One byte is changed at a time on a fresh copy, so damages do not add up. Where
                // the byte already has the value, the file stays intact.
                bytes[at] = value;
                QTextDocument doc;
                ks::standin::readDocument(bytes, doc);
            }
        }
    }
}

TEST_F(StandinDocuments, SaveAsStartsOnTheTypeTheDocumentIsIn) {
    // Content decides between Write and text, so plain.wri holding text starts on text only
    // although its name says otherwise; among the text types the ending decides, as old.DOC shows.
    struct Case {
        const char* file;  // nullptr: untitled
        QByteArray bytes;
        QString name;
        QString type;
    } cases[] = {
        {nullptr, {}, QString(), QStringLiteral("Text Files, Text Only (*.TXT)")},
        {"notes.txt", "text", QStringLiteral("notes.txt"),
         QStringLiteral("Text Files, Text Only (*.TXT)")},
        {"plain.wri", "text", QStringLiteral("plain.wri"),
         QStringLiteral("Text Files, Text Only (*.TXT)")},
        {"old.DOC", "text", QStringLiteral("old.DOC"),
         QStringLiteral("Word for DOS/Txt Only (*.DOC)")},
        {"real.wri", fixture(QStringLiteral("bold.wri")), QStringLiteral("real.wri"),
         QStringLiteral("Write Files (*.WRI)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "untitled");
        // The untitled row must come first: only then does the window still have the new document
        // it opened with.
        if (c.file) {
            write(QString::fromLatin1(c.file), c.bytes);
            load(QString::fromLatin1(c.file));
        }
        typist.keys("%(FA)")
            .then([&] {
                auto* dlg = window->findChild<FileDialog*>();
                ASSERT_NE(dlg, nullptr);
                EXPECT_EQ(dlg->nameBox()->text(), c.name);
                EXPECT_EQ(dlg->typeList()->currentText(), c.type);
                // Rejected here so that no dialog is left open for the next row.
                dlg->reject();
            })
            .run();
    }
}

namespace {

struct Read {
    QTextDocument doc;
    ks::standin::PageLayout layout;
    ks::standin::ImportResult result;
    // Imports bytes as they are on disk, with no window, so a check cannot be misled by what the
    // window still holds. The layout is filled through its pointer; format and completeness come
    // back in the result.
    explicit Read(const QByteArray& bytes) {
        result = ks::standin::importDocument(bytes, doc, &layout);
    }
    // A fixed marker tells a missing head from one that is there but empty; raw text keeps the
    // character of a page number as it is.
    QString head(ks::standin::HeadKind kind) const {
        const auto* h = ks::standin::runningHead(doc, kind);
        return h ? h->toRawText() : QStringLiteral("<none>");
    }
};

}  // namespace

// A document's header and footer: opened whole, edited from the Document menu, saved in place
// as Write's running heads.
TEST_F(StandinDocuments, HeaderAndFooterAreEditedAndSavedInPlace) {
    using ks::standin::HeadKind;
    using ks::standin::RunningHeadDialog;
    // A page number in a head is one object replacement character in its text.
    const QString field(QChar::ObjectReplacementCharacter);
    write(QStringLiteral("rules.wri"), fixture(QStringLiteral("rulebook.wri")));
    load(QStringLiteral("rules.wri"));
    // Had the file been read only in part, the Save below would ask for a new name instead.
    EXPECT_FALSE(logged(QStringLiteral("cmd read-partly")));

    typist.keys("%(DF)")
        .then([&] {
            auto* dlg = window->findChild<RunningHeadDialog*>(QStringLiteral("pageFooter"));
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->textBox()->toPlainText(), QStringLiteral("First Issue - Janurary 1997"));
            EXPECT_TRUE(dlg->firstPage());
        })
        .keys("^{END}")
        .text(QStringLiteral(", page "))
        .then([&] {
            auto* dlg = window->findChild<RunningHeadDialog*>(QStringLiteral("pageFooter"));
            ASSERT_NE(dlg, nullptr);
            // The button inserts at the caret, which the typed text left at the end.
            dlg->findChild<QPushButton*>(QStringLiteral("insertPageNumber"))->click();
            dlg->findChild<QCheckBox*>(QStringLiteral("firstPage"))->setChecked(false);
            dlg->accept();
        })
        .run();
    EXPECT_TRUE(doc()->isModified());
    // The log writes (page) where the text holds the page number's character.
    EXPECT_TRUE(logged(QStringLiteral("cmd set-footer First Issue - Janurary 1997, page (page)")));

    // The header cleared is no header.
    typist.keys("%(DH)")
        .then([&] {
            auto* dlg = window->findChild<RunningHeadDialog*>(QStringLiteral("pageHeader"));
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->textBox()->toPlainText(),
                      QStringLiteral("Contest Rules - Page ") + field);
            dlg->findChild<QPushButton*>(QStringLiteral("clearHead"))->click();
            dlg->accept();
        })
        .run();

    typist.type("%(FS)");
    EXPECT_EQ(window->findChild<FileDialog*>(), nullptr);
    EXPECT_FALSE(doc()->isModified());
    const Read back(read(QStringLiteral("rules.wri")));
    EXPECT_TRUE(back.result.whole);
    EXPECT_EQ(back.head(HeadKind::Header), QStringLiteral("<none>"));
    EXPECT_EQ(back.head(HeadKind::Footer),
              QStringLiteral("First Issue - Janurary 1997, page ") + field);
    // The first-page box was unchecked in the dialog, and the file has to say so too.
    EXPECT_FALSE(ks::standin::runningHead(back.doc, HeadKind::Footer)->firstPage);
    // Changing the heads must not disturb the body.
    EXPECT_EQ(back.doc.toPlainText(), doc()->toPlainText());
}

// HTML cannot hold a header or footer: saving one there asks. Yes drops them, No saves ODF text
// instead, which keeps them.
TEST_F(StandinDocuments, SaveAsHtmlAsksBeforeDroppingTheHeaderAndFooter) {
    write(QStringLiteral("rules.wri"), fixture(QStringLiteral("rulebook.wri")));
    load(QStringLiteral("rules.wri"));
    // Three steps down from the top of the type list is HTML.
    typist.keys("%(FA)%(T){HOME}{DOWN}{DOWN}{DOWN}%(N){DEL}rules~")
        .then([&] {
            auto* q = window->findChild<Question*>(QStringLiteral("headLosses"));
            ASSERT_NE(q, nullptr);
            const QString text = q->findChild<QLabel*>(QStringLiteral("text"))->text();
            EXPECT_TRUE(text.contains(QStringLiteral("loses its header and footer")))
                << text.toStdString();
            // While the question is open, nothing has been written yet.
            EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("rules.HTM"))));
        })
        .keys("Y")
        .run();
    EXPECT_EQ(window->documentFormat(), DocumentFormat::Html);
    const QByteArray html = read(QStringLiteral("rules.HTM"));
    EXPECT_FALSE(html.isEmpty());
    EXPECT_FALSE(html.contains("Contest Rules"));

    // Saved again with the same heads (an AutoSave), it asks no more.
    typist.keys("^{END}x%(FS)").run();
    EXPECT_EQ(window->findChild<Question*>(QStringLiteral("headLosses")), nullptr);
    // Kept to show below that the declined save left this file alone.
    const QByteArray saved = read(QStringLiteral("rules.HTM"));
    {
        QTextDocument back;
        // Parsed back to plain text, as the markup after the last letter would hide the x from a
        // check on the raw bytes.
        back.setHtml(QString::fromUtf8(saved));
        EXPECT_TRUE(back.toPlainText().endsWith(QLatin1Char('x')));
    }

    // Under another name it asks again: No goes to Save As on ODF text.
    typist.keys("%(FA)%(N){DEL}other~")
        .then(
            [&] { ASSERT_NE(window->findChild<Question*>(QStringLiteral("headLosses")), nullptr); })
        .keys("N~")
        .run();
    // N declines HTML and Enter accepts Save As as it is offered, which is rules.ODT, after the
    // document's own name and not after the declined one.
    EXPECT_EQ(read(QStringLiteral("rules.HTM")), saved);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("other.HTM"))));
    EXPECT_EQ(window->documentFormat(), DocumentFormat::Odf);
    // The text can be sought in the raw bytes only because the package stores this entry
    // uncompressed.
    EXPECT_TRUE(read(QStringLiteral("rules.ODT")).contains("Contest Rules - Page "));
}

// A name ending in .wri is a Write document: typed in Save As with the type left as it was, or
// an empty file filled; a type chosen on purpose is asked about.
TEST_F(StandinDocuments, AWriteNameIsSavedAsAWriteDocument) {
    // The first ^B turns bold on and the second off, so only the first word has it.
    typist.type("^Bbold^B plain");
    typist.keys("%(FA)%(N){DEL}").text(QStringLiteral("letter.wri")).keys("~").run();
    EXPECT_EQ(window->documentFormat(), DocumentFormat::Write);
    {
        const Read letter(read(QStringLiteral("letter.wri")));
        EXPECT_EQ(letter.result.format, QStringLiteral("Write 3.x"));
        EXPECT_EQ(letter.doc.toPlainText(), QStringLiteral("bold plain"));
        // QTextCursor takes a non-const document, so the const is cast away; the cursor only
        // reads.
        QTextCursor c(const_cast<QTextDocument*>(&letter.doc));
        c.setPosition(1);
        EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    }

    write(QStringLiteral("empty.wri"), {});
    load(QStringLiteral("empty.wri"));
    // An empty file loads as plain text; it turns into a Write document only at this save.
    typist.type("filled%(FS)");
    EXPECT_EQ(Read(read(QStringLiteral("empty.wri"))).result.format, QStringLiteral("Write 3.x"));
    EXPECT_EQ(window->documentFormat(), DocumentFormat::Write);

    // Plain text chosen on purpose, under a Write name: asked, and No keeps the type chosen.
    bool asked = false;
    typist.keys("%(FA)%(T){END}%(N){DEL}")
        .text(QStringLiteral("notes.wri"))
        .keys("~")
        .then([&] { asked = window->findChild<Question*>(QStringLiteral("writeName")); })
        .keys("n")
        .run();
    // Recorded in a flag while the question was open, as it has been answered by the time the
    // script ends.
    EXPECT_TRUE(asked);
    EXPECT_EQ(read(QStringLiteral("notes.wri")), QByteArray("filled"));
}

// The page turned by Print Setup is saved as the document's page, and read back turned.
TEST_F(StandinDocuments, LandscapeIsSavedWithThePage) {
    write(QStringLiteral("wide.wri"), fixture(QStringLiteral("landscape.wri")));
    load(QStringLiteral("wide.wri"));
    EXPECT_TRUE(window->landscape());
    // The window keeps the upright 8.5 inch width, 12240 twips, and holds the turn apart from it;
    // in the file the turn shows as width and height exchanged, 15840 by 12240.
    EXPECT_EQ(window->pageLayout().pageWidth, 12240);  // the upright page, turned
    typist.type("%(FRR){ENTER}");
    // Turning the page alone, with no typing, has to count as a change.
    EXPECT_TRUE(doc()->isModified());
    typist.type("%(FS)");
    const Read upright(read(QStringLiteral("wide.wri")));
    EXPECT_EQ(upright.layout.pageWidth, 12240);
    EXPECT_EQ(upright.layout.pageHeight, 15840);
    // Turned back and saved a second time, so both directions go through the file.
    typist.type("%(FRL){ENTER}%(FS)");
    const Read turned(read(QStringLiteral("wide.wri")));
    EXPECT_EQ(turned.layout.pageWidth, 15840);
    EXPECT_EQ(turned.layout.pageHeight, 12240);
}

// A document past what the format's page numbers reach is not a Write document: Save says it is
// too large for one and offers the formats that hold it.
TEST_F(StandinDocuments, ADocumentTooLargeForWriteIsNamedSo) {
    write(QStringLiteral("big.wri"), fixture(QStringLiteral("paragraphs.wri")));
    load(QStringLiteral("big.wri"));
    const QByteArray before = read(QStringLiteral("big.wri"));
    // 100 000 paragraphs of 84 characters: 8.6 MB of text, past 65 535 pages of 128 bytes.
    QString line(84, QLatin1Char('x'));
    QStringList lines;
    for (int i = 0; i < 100'000; ++i) lines << line;
    // Inserted as one joined text, a single edit, rather than 100 000 separate ones.
    QTextCursor(doc()).insertText(lines.join(QLatin1Char('\n')));
    QString said;
    typist.keys("%(FS)")
        .then([&] {
            auto* q = window->findChild<Question*>(QStringLiteral("tooLargeForWrite"));
            ASSERT_NE(q, nullptr);
            said = q->findChild<QLabel*>(QStringLiteral("text"))->text();
        })
        .keys("n")
        .run();
    EXPECT_TRUE(said.contains(QStringLiteral("too large for a Write document")))
        << said.toStdString();
    for (const char* format : {"ODF text", "HTML", "plain text"})
        EXPECT_TRUE(said.contains(QLatin1String(format))) << format;
    // Size has to be named as the reason; the message must not put it down to a failed reading
    // back.
    EXPECT_FALSE(said.contains(QStringLiteral("read back")));
    EXPECT_EQ(read(QStringLiteral("big.wri")), before);
    EXPECT_TRUE(doc()->isModified());
}
