// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding and replacing text in a document: forward from a position, round past the end.

#include <QString>
#include <QTextCursor>

class QTextDocument;

namespace ks::standin {

struct SearchTerms {
    QString what;
    bool wholeWord = false;
    bool matchCase = false;
};

// The first match at or after from, else the first from the start; null when none.
QTextCursor findFrom(const QTextDocument& doc, int from, const SearchTerms& terms);

// Whether the text of selection is one match of terms.
bool isMatch(const QTextCursor& selection, const SearchTerms& terms);

// Replaces every match in one undo step; returns how many.
int replaceAll(QTextDocument& doc, const SearchTerms& terms, const QString& with);

}  // namespace ks::standin
