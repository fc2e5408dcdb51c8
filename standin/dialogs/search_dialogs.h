// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Find, Replace and Go To Page dialogs. They only collect what the user asks for; the
// editor carries it out (Replace's buttons through the signal, the dialog staying open).

#include <QDialog>

#include "standin/document/search.h"

class QCheckBox;
class QLineEdit;

namespace ks::standin {

class FindDialog : public QDialog {
    Q_OBJECT
public:
    // The Find dialog; closing on Find Next, so the next keys reach the document.
    FindDialog(const SearchTerms& last, QWidget* parent, bool findButtons = true);
    SearchTerms terms() const;

protected:
    QLineEdit* what_;
    QCheckBox* wholeWord_;
    QCheckBox* matchCase_;
};

class ReplaceDialog : public FindDialog {
    Q_OBJECT
public:
    enum class Action { FindNext, Replace, ReplaceAll };
    ReplaceDialog(const SearchTerms& last, const QString& lastWith, QWidget* parent);
    QString replacement() const;

signals:
    void requested(ReplaceDialog::Action action);

private:
    QLineEdit* with_;
};

class GoToPageDialog : public QDialog {
    Q_OBJECT
public:
    explicit GoToPageDialog(QWidget* parent);
    int page() const;  // 0 when what was typed is not a number
    QLineEdit* pageBox() const { return page_; }

private:
    QLineEdit* page_;
};

}  // namespace ks::standin
