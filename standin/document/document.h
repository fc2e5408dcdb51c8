// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A document: what Save writes and what Open gives back. The text with its formats and its
// running heads (children of the text, see running_heads.h), the page it is laid out on, and
// what its file records besides the text: name, type, encoding and line ends. It knows nothing
// of windows; a view shows text(), the file formats read and write the whole of it.

#include <QString>
#include <memory>
#include <optional>

#include "standin/document/file_stamp.h"
#include "standin/document/page_layout.h"

class QTextDocument;

namespace ks::standin {

enum class DocumentFormat {
    Text,      // plain text, UTF-8 or cp1252
    Html,      // the HTML this editor writes
    Odf,       // ODF text (written only)
    Write,     // Write 3.x, read through the library and written by this editor
    Imported,  // another format read through the library: never written
};

class Document {
public:
    static constexpr int kDefaultPoints = 10;

    Document();  // untitled plain text, in the editor's default font
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    QTextDocument& text() const { return *text_; }
    // Takes text in place of the document's own. The old text is deleted once the event loop
    // is back, so a view still showing it can be handed the new one first.
    void setText(std::unique_ptr<QTextDocument> text);
    // Untitled plain text again: no running heads, no undo, the default page. The text itself
    // is cleared by the view that shows it.
    void reset();

    bool isModified() const;
    void setModified(bool modified);
    // The page as it prints: the layout turned when Print Setup says landscape.
    PageLayout printedPage() const;

    QString file;                    // host path; empty when untitled
    std::optional<FileStamp> stamp;  // the file as it was read or last saved
    DocumentFormat format = DocumentFormat::Text;
    QString formatName;  // the library's name for an imported document's format
    PageLayout layout;
    bool landscape = false;
    bool readWhole = true;  // the file holds nothing the reader left out
    QString missing;        // what it left out
    // Plain text opened under a Write document's name: an empty file, once filled, is saved
    // as a Write document; one that holds text is asked about once it has changed.
    enum class WriteNamed { No, Empty, Text } writeNamed = WriteNamed::No;
    bool crlf = true;  // plain text: its line ends
    bool utf8 = true;  // plain text: its encoding
    // The header and footer (as HTML) that the user agreed to leave out of the HTML file
    // named: saving that file again with the same heads asks no more.
    struct HeadsLeftOut {
        QString file;
        QString heads;
    } headsLeftOut;

private:
    std::unique_ptr<QTextDocument> text_;
};

// A fresh text in the editor's default font, for a document to read a file into.
std::unique_ptr<QTextDocument> newText();

}  // namespace ks::standin
