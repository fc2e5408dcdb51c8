// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin/dialogs/running_head_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>

namespace ks::standin {

// Edits one page header or footer in a text box of its own, along with its first-page switch and
// its distance from the paper's edge. An existing head fills the controls; without one they start
// empty, unticked and at the default distance. OK goes through LengthDialog::accept() to valid(),
// which checks the distance alone. text(), hasText() and firstPage() read the controls live, even
// after a cancel, so a caller should use them only once the dialog was accepted.
RunningHeadDialog::RunningHeadDialog(HeadKind kind, const RunningHead* now, const QFont& font,
                                     const QTextCharFormat& look, LengthUnit unit, QWidget* parent)
    : LengthDialog(parent), unit_(unit), distance_(now ? now->distance : kDefaultHeadDistance) {
    const bool header = kind == HeadKind::Header;
    setObjectName(header ? QStringLiteral("pageHeader") : QStringLiteral("pageFooter"));
    setWindowTitle(header ? QStringLiteral("Page Header") : QStringLiteral("Page Footer"));
    auto* grid = new QGridLayout(this);

    text_ = new QTextEdit(this);
    text_->setObjectName(QStringLiteral("headText"));
    text_->setAccessibleName(header ? QStringLiteral("Header") : QStringLiteral("Footer"));
    // Tab moves on to the next control instead of putting a tab character into the head.
    text_->setTabChangesFocus(true);
    text_->document()->setDefaultFont(font);
    if (now)
        copyParagraphs(*now, *text_->document());
    else
        text_->setCurrentCharFormat(look);
    PageNumberShown::install(*text_->document());
    text_->setMinimumHeight(text_->fontMetrics().height() * 5);
    grid->addWidget(text_, 0, 0, 1, 3);

    auto* page = new QPushButton(QStringLiteral("&Insert Page #"), this);
    page->setObjectName(QStringLiteral("insertPageNumber"));
    // Without this, the button would become the default one when focused and take Enter away from
    // OK.
    page->setAutoDefault(false);
    connect(page, &QPushButton::clicked, this, [this] {
        // textCursor() returns a copy, so the moved cursor has to be set back on the box after the
        // insertion.
        QTextCursor c = text_->textCursor();
        insertPageNumber(c);
        text_->setTextCursor(c);
        text_->setFocus(Qt::OtherFocusReason);
    });
    auto* clear = new QPushButton(
        header ? QStringLiteral("&Clear Header") : QStringLiteral("&Clear Footer"), this);
    clear->setObjectName(QStringLiteral("clearHead"));
    clear->setAutoDefault(false);
    connect(clear, &QPushButton::clicked, this, [this] {
        text_->clear();
        text_->setFocus(Qt::OtherFocusReason);
    });
    grid->addWidget(page, 1, 0);
    grid->addWidget(clear, 1, 1);

    first_ = new QCheckBox(QStringLiteral("&Print on First Page"), this);
    first_->setObjectName(QStringLiteral("firstPage"));
    first_->setChecked(now && now->firstPage);
    grid->addWidget(first_, 2, 0, 1, 3);

    distanceBox_ = new QLineEdit(this);
    distanceBox_->setObjectName(QStringLiteral("distance"));
    auto* label = new QLabel(
        header ? QStringLiteral("&Distance from Top:") : QStringLiteral("&Distance from Bottom:"),
        this);
    label->setBuddy(distanceBox_);
    showIn(distanceBox_, distance_, unit);
    grid->addWidget(label, 3, 0);
    grid->addWidget(distanceBox_, 3, 1);
    addButtons(this, 4, 0);
    text_->setFocus(Qt::OtherFocusReason);
    text_->moveCursor(QTextCursor::End);
}

// Refers to the text box's own document, so it is valid only while the dialog exists.
const QTextDocument& RunningHeadDialog::text() const { return *text_->document(); }

// Spaces and empty paragraphs alone count as no text, since trimmed() also removes the paragraph
// separators in the raw text.
bool RunningHeadDialog::hasText() const {
    return !text_->document()->toRawText().trimmed().isEmpty();
}

bool RunningHeadDialog::firstPage() const { return first_->isChecked(); }

bool RunningHeadDialog::valid() {
    const std::optional<int> d = lengthIn(distanceBox_, unit_);
    // Accepts 0 up to and including 22 inches; distance_ keeps its former value when the box is
    // refused.
    if (!d || *d < 0 || *d > 22 * kTwipsPerInch) {
        refuse(distanceBox_, QStringLiteral("Not a valid measurement."));
        return false;
    }
    distance_ = *d;
    return true;
}

}  // namespace ks::standin
