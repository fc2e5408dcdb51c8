// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Documents of the old word processors (Write 3.x, and the other text formats libwps knows)
// read through libwps: the library finds the format from the content and reports text,
// paragraphs and character runs, which land in a QTextDocument.

#include <QByteArray>
#include <QString>

#include "standin/document/page_layout.h"

class QTextDocument;

namespace ks::standin {

struct ImportResult {
    enum class Status { Read, NotRecognised, Encrypted, Failed };
    Status status = Status::NotRecognised;
    QString format;  // "Write 3.x" etc. when recognised
    // Whether the document holds only what was read: false when the reader left something
    // out (comments, objects, heads for some pages only) or the file's own description of its parts
    // does not match them.
    bool whole = true;
    QString missing;  // what, when not whole
};

// Reads the document in bytes into doc, a fresh document, when the library recognises it.
// On any status but Read, doc may hold part of it and is to be discarded. layout, when given,
// receives the document's page.
ImportResult importDocument(const QByteArray& bytes, QTextDocument& doc,
                            PageLayout* layout = nullptr);

// Whether bytes hold a Write 3.x document whose header and property pages agree with the
// file and with each other, without pictures or objects; what is amiss otherwise.
QString writeStructureProblem(const QByteArray& bytes);

}  // namespace ks::standin
