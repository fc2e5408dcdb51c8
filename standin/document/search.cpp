// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin/document/search.h"

#include <QTextDocument>

namespace ks::standin {

namespace {

// Searches a document, checks whether a selection is a match, and replaces matches. All three
// functions turn the terms into flags here, so they agree on what counts as a match.
QTextDocument::FindFlags flagsOf(const SearchTerms& terms) {
    QTextDocument::FindFlags flags;
    if (terms.wholeWord) flags |= QTextDocument::FindWholeWords;
    if (terms.matchCase) flags |= QTextDocument::FindCaseSensitively;
    return flags;
}

}  // namespace

QTextCursor findFrom(const QTextDocument& doc, int from, const SearchTerms& terms) {
    if (terms.what.isEmpty()) return {};
    QTextCursor found = doc.find(terms.what, from, flagsOf(terms));
    // The second pass covers the whole document again, so a null result means there is no match
    // anywhere.
    if (found.isNull() && from > 0) found = doc.find(terms.what, 0, flagsOf(terms));
    return found;
}

bool isMatch(const QTextCursor& selection, const SearchTerms& terms) {
    if (!selection.hasSelection()) return false;
    // Searches again from the selection's start and compares both ends: for "cat", a selection of
    // "cats" fails because the match ends one character earlier.
    const QTextCursor again =
        selection.document()->find(terms.what, selection.selectionStart(), flagsOf(terms));
    return !again.isNull() && again.selectionStart() == selection.selectionStart() &&
           again.selectionEnd() == selection.selectionEnd();
}

int replaceAll(QTextDocument& doc, const SearchTerms& terms, const QString& with) {
    if (terms.what.isEmpty()) return 0;
    int count = 0;
    QTextCursor step(&doc);
    // Edit blocks belong to the document, so the insertions made through m below join this one.
    step.beginEditBlock();
    for (QTextCursor m = doc.find(terms.what, 0, flagsOf(terms)); !m.isNull();
         m = doc.find(terms.what, m.position(), flagsOf(terms))) {
        m.insertText(with);  // leaves m after the new text, so it is not searched again
        ++count;
    }
    step.endEditBlock();
    return count;
}

}  // namespace ks::standin
