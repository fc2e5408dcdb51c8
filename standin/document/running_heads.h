// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Headers and footers: paragraphs printed in the top or bottom margin of the pages, in which a
// page-number field shows each page's own number. A document's running heads are children of
// its QTextDocument, so whatever carries the document (opening, saving and the read-back of a
// save, printing) carries them with it.

#include <QObject>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextObjectInterface>
#include <memory>

class QTextCursor;

namespace ks::standin {

enum class HeadKind { Header, Footer };

inline constexpr int kDefaultHeadDistance = 1080;  // twips: 0.75"

class RunningHead : public QTextDocument {
    Q_OBJECT
public:
    RunningHead(HeadKind kind, QTextDocument& owner);
    HeadKind kind() const { return kind_; }
    bool hasText() const;
    // The paragraphs of from, formats and fields included, in place of its own.
    void setContent(const QTextDocument& from);

    bool firstPage = false;               // printed on the first page too
    int distance = kDefaultHeadDistance;  // twips from the paper's top (header) or bottom edge

private:
    HeadKind kind_;
};

// The document's header or footer; nullptr when it has none.
RunningHead* runningHead(const QTextDocument& doc, HeadKind kind);
// The document's header or footer, made (empty) when it had none.
RunningHead& makeRunningHead(QTextDocument& doc, HeadKind kind);
void removeRunningHead(QTextDocument& doc, HeadKind kind);
// Copies the paragraphs of from into to, after what to holds (to's first block takes the
// format of from's first).
void copyParagraphs(const QTextDocument& from, QTextDocument& to);

// The page-number field: one object character of this type, in the look of the text around it.
inline constexpr int kPageNumberObject = QTextFormat::UserObject + 1;
bool isPageNumber(const QTextFormat& f);
void insertPageNumber(QTextCursor& cursor);
// A copy of head with every page-number field replaced by the number.
std::unique_ptr<QTextDocument> withPageNumber(const QTextDocument& head, int number);

// Draws page-number fields as "(page)" where a running head is edited.
class PageNumberShown : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    // Registered with doc's layout, and owned by doc.
    static void install(QTextDocument& doc);
    QSizeF intrinsicSize(QTextDocument* doc, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int position,
                    const QTextFormat& format) override;

private:
    using QObject::QObject;
};

}  // namespace ks::standin
