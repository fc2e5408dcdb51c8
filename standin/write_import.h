// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Documents of the old word processors (Write 3.x, and the other text formats libwps knows)
// read through libwps: the library finds the format from the content and reports text,
// paragraphs and character runs, which land in a QTextDocument.

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace ks::standin {

struct ImportResult {
    enum class Status { Read, NotRecognised, Encrypted, Failed };
    Status status = Status::NotRecognised;
    QString format;  // "Write 3.x" etc. when recognised
};

// Reads the document in bytes into doc, a fresh document, when the library recognises it.
// On any status but Read, doc may hold part of it and is to be discarded.
ImportResult importDocument(const QByteArray& bytes, QTextDocument& doc);

}  // namespace ks::standin
