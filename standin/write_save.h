// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Saving a Write document without ever leaving a damaged one: the bytes go to a temporary file
// beside the target, are read back from there by the word-processor library and compared
// with the document, and only when they agree does the file replace the target, in one
// rename. Otherwise the target is left as it was.

#include <QString>

#include "standin/page_layout.h"

class QTextDocument;

namespace ks::standin {

struct WriteSaveResult {
    bool ok = false;
    QString error;  // why nothing was replaced
};

WriteSaveResult saveWriteDocument(const QTextDocument& doc, const PageLayout& layout,
                                  const QString& path);

// Reads bytes back as the library sees them and says where they differ from doc and layout;
// empty when they agree.
QString writeReadBackDifference(const QByteArray& bytes, const QTextDocument& doc,
                                const PageLayout& layout);

}  // namespace ks::standin
