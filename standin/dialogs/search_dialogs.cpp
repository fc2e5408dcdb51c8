// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin/dialogs/search_dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ks::standin {

namespace {

// Builds the Find, Replace and Go To dialogs from labelled line edits on a grid and reads back
// what was typed. FindDialog fills rows 0, 2 and 3. ReplaceDialog runs that constructor without
// its buttons, then puts its own field in row 1 and its own buttons in column 2. Find Next in the
// Find dialog accepts and closes it, while the Replace dialog emits requested() and stays open.
// The accessors read the widgets at the moment of the call.
QLineEdit* labelledBox(QWidget* parent, QGridLayout* grid, int row, const QString& caption,
                       const QString& name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    auto* label = new QLabel(caption, parent);
    label->setBuddy(box);
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row, 1);
    return box;
}

// The box owns the button it makes; the pointer is handed back only so that the caller can connect
// it or make it the default.
QPushButton* button(QDialogButtonBox* box, const QString& caption, const QString& name,
                    QDialogButtonBox::ButtonRole role) {
    QPushButton* b = box->addButton(caption, role);
    b->setObjectName(name);
    return b;
}

}  // namespace

FindDialog::FindDialog(const SearchTerms& last, QWidget* parent, bool findButtons)
    : QDialog(parent) {
    setObjectName(QStringLiteral("findDialog"));
    setWindowTitle(QStringLiteral("Find"));
    auto* grid = new QGridLayout(this);
    what_ = labelledBox(this, grid, 0, QStringLiteral("Fi&nd What:"), QStringLiteral("findWhat"));
    what_->setText(last.what);
    // With the old text selected, the first key typed replaces it, while Enter searches for it
    // again.
    what_->selectAll();
    wholeWord_ = new QCheckBox(QStringLiteral("Match &Whole Word Only"), this);
    wholeWord_->setObjectName(QStringLiteral("wholeWord"));
    wholeWord_->setChecked(last.wholeWord);
    matchCase_ = new QCheckBox(QStringLiteral("Match &Upper/Lowercase"), this);
    matchCase_->setObjectName(QStringLiteral("matchCase"));
    matchCase_->setChecked(last.matchCase);
    // Row 1 is skipped on purpose: ReplaceDialog puts its second field there.
    grid->addWidget(wholeWord_, 2, 0, 1, 2);
    grid->addWidget(matchCase_, 3, 0, 1, 2);
    what_->setFocus(Qt::OtherFocusReason);
    if (!findButtons) return;  // Replace has a set of its own
    auto* box = new QDialogButtonBox(Qt::Vertical, this);
    // The accept role makes a click raise the box's accepted signal, which closes the dialog
    // through accept().
    QPushButton* next = button(box, QStringLiteral("&Find Next"), QStringLiteral("findNext"),
                               QDialogButtonBox::AcceptRole);
    button(box, QStringLiteral("Cancel"), QStringLiteral("cancel"), QDialogButtonBox::RejectRole);
    next->setDefault(true);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(box, 0, 2, 4, 1);
}

// Can be called while the dialog is open or after it has closed, as long as the dialog object
// lives. The text is not trimmed, so spaces count in the search.
SearchTerms FindDialog::terms() const {
    return {what_->text(), wholeWord_->isChecked(), matchCase_->isChecked()};
}

// The base constructor has already made the grid, the search field and the check boxes when this
// body runs; only the second field and the buttons are added here.
ReplaceDialog::ReplaceDialog(const SearchTerms& last, const QString& lastWith, QWidget* parent)
    : FindDialog(last, parent, false) {
    setObjectName(QStringLiteral("replaceDialog"));
    setWindowTitle(QStringLiteral("Replace"));
    // Holds only because FindDialog installs a QGridLayout on itself. Another layout type there
    // would still compile and break here at run time.
    auto* grid = static_cast<QGridLayout*>(layout());
    with_ =
        labelledBox(this, grid, 1, QStringLiteral("Re&place With:"), QStringLiteral("replaceWith"));
    with_->setText(lastWith);
    auto* box = new QDialogButtonBox(Qt::Vertical, this);
    // The action role raises neither accepted nor rejected, so these three buttons leave the
    // dialog open and each needs a connection of its own.
    QPushButton* next = button(box, QStringLiteral("&Find Next"), QStringLiteral("findNext"),
                               QDialogButtonBox::ActionRole);
    QPushButton* one = button(box, QStringLiteral("&Replace"), QStringLiteral("replace"),
                              QDialogButtonBox::ActionRole);
    QPushButton* all = button(box, QStringLiteral("Replace &All"), QStringLiteral("replaceAll"),
                              QDialogButtonBox::ActionRole);
    QPushButton* close = button(box, QStringLiteral("&Close"), QStringLiteral("close"),
                                QDialogButtonBox::RejectRole);
    next->setDefault(true);
    connect(next, &QPushButton::clicked, this, [this] { emit requested(Action::FindNext); });
    connect(one, &QPushButton::clicked, this, [this] { emit requested(Action::Replace); });
    connect(all, &QPushButton::clicked, this, [this] { emit requested(Action::ReplaceAll); });
    // Connected to the button itself, since nothing here listens to the box's rejected signal.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    grid->addWidget(box, 0, 2, 4, 1);
    what_->setFocus(Qt::OtherFocusReason);
}

// Returned exactly as typed; an empty field gives an empty string.
QString ReplaceDialog::replacement() const { return with_->text(); }

GoToPageDialog::GoToPageDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("goToPage"));
    setWindowTitle(QStringLiteral("Go To"));
    auto* grid = new QGridLayout(this);
    page_ = labelledBox(this, grid, 0, QStringLiteral("&Page Number:"), QStringLiteral("page"));
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(box, 1, 0, 1, 2);
    page_->setFocus(Qt::OtherFocusReason);
}

// Surrounding spaces are allowed: " 12 " gives 12. Empty text, "abc", "0", "-3" and numbers too
// large for an int all give 0. There is no upper check against the document's page count, so that
// is left to the caller.
int GoToPageDialog::page() const {
    bool ok = false;
    const int n = page_->text().trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

}  // namespace ks::standin
