// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the stand-in reads and writes. Reading finds the type from the content: a document the
// word-processor library recognises (Write 3.x above all), HTML this editor wrote, or plain
// text. Writing offers only what really comes out right: Write 3.x, ODF text, HTML and plain
// text.

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

#include "standin/document/document.h"
#include "standin/document/page_layout.h"
#include "standin/formats/write_save.h"

class QTextDocument;

namespace ks::standin {

struct ReadResult {
    enum class Status { Read, NotReadable, Encrypted };
    Status status = Status::NotReadable;
    DocumentFormat format = DocumentFormat::Text;
    QString formatName;  // the library's format of an imported document, "Write 3.x"
    bool utf8 = true;    // plain text: its encoding
    bool crlf = true;    // plain text: its line ends
    PageLayout layout;   // a Write document's page
    bool whole = true;   // false when the reader left part of the file out
    QString missing;     // what, when not whole
};

// Reads bytes into doc, a fresh document; on any status but Read doc is to be discarded.
ReadResult readDocument(const QByteArray& bytes, QTextDocument& doc);

// Saved or not, why not, and how (see write_save.h).
using WriteResult = FileSaveResult;

// Writes doc to hostPath as write_save.h saves (a temporary file renamed over it, or the file
// rewritten in place after a backup where a rename would lose its owner, mode or links). utf8 says
// the plain text's encoding and is updated: cp1252 text that gained a character cp1252 cannot
// carry becomes UTF-8 rather than losing it. A Write document is read back before it replaces
// the file, and is laid out on layout; HTML and ODF text keep layout too.
WriteResult writeDocument(const QTextDocument& doc, DocumentFormat format, bool crlf, bool& utf8,
                          const QString& hostPath, const PageLayout& layout = {});

// The whole document, read and written: its text and what its file records besides.

// Reads bytes, the file at hostPath as stamp saw it, in place of what doc held: the text, its
// type, page, encoding and line ends. On any status but Read, doc is left as it was.
ReadResult readDocument(const QByteArray& bytes, const QString& hostPath,
                        const std::optional<FileStamp>& stamp, Document& doc);

// Writes doc to hostPath in format, on its printed page, with its line ends and (plain text)
// its encoding, which is updated as above. write, when given, is the Write export of doc made
// for the questions before the save; it is used when doc has not changed since.
WriteResult writeDocument(Document& doc, DocumentFormat format, const QString& hostPath,
                          const WriteExport* write = nullptr);

QString formatName(DocumentFormat format);

}  // namespace ks::standin
