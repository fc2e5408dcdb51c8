// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Fonts dialog, and the Indents, Tabs and Page Layout dialogs. Lengths are shown and typed in
// the page's unit (inch or cm) and kept in twips; a length that does not read keeps the dialog
// open.

#include <QDialog>
#include <QFontDialog>
#include <QList>
#include <optional>

#include "standin/document/page_layout.h"

class QCheckBox;
class QLineEdit;
class QListView;
class QRadioButton;

namespace ks::standin {

// "1.25"" or "3.17 cm".
QString showLength(int twips, LengthUnit unit);
// A number with or without its unit's mark ("1.5", "1.5"", "1.5in", "4 cm"); nullopt when it
// is not one.
std::optional<int> readLength(const QString& text, LengthUnit unit);

struct Indents {
    int left = 0;
    int firstLine = 0;  // from the left indent
    int right = 0;
    bool operator==(const Indents&) const = default;
};

struct TabStop {
    int position = 0;  // twips from the left margin
    bool decimal = false;
    bool operator==(const TabStop&) const = default;
};

// Qt's font dialog, with the style kept by its weight and slant rather than its name. Qt's keeps
// the name, and a family without it gets its first style, often an italic one: DejaVu Sans has
// no "Normal" to start on, Liberation Serif no "Oblique" to change to. Here the style starts
// as the text's own and, when another family is picked, becomes that family's nearest style;
// a style picked in the list is the one kept from then on. The styles are listed in a fixed
// order, upright before slanted, rather than the font database's.
class FontsDialog : public QFontDialog {
    Q_OBJECT
public:
    FontsDialog(const QFont& now, QWidget* parent);

private:
    QFont styleFont(const QString& style) const;  // of the family the list shows
    void sortStyles();
    void fontChanged(const QFont& font);
    void selectStyle();

    QListView* families_ = nullptr;
    QListView* styles_ = nullptr;
    QString family_;
    int weight_;
    bool italic_;
    bool selecting_ = false;
};

// The dialogs' common OK: every box must read; the first that does not gets a message and
// the focus.
class LengthDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    void accept() override;

protected:
    virtual bool valid() = 0;
    void refuse(QLineEdit* box, const QString& message);
    // A length shown in a box reads back as exactly the twips it was shown for, whatever
    // rounding the display did; a changed text is read as typed.
    static void showIn(QLineEdit* box, int twips, LengthUnit unit);
    static std::optional<int> lengthIn(const QLineEdit* box, LengthUnit unit);
    void addButtons(QWidget* inLayoutOf, int row, int column);
};

class IndentsDialog : public LengthDialog {
    Q_OBJECT
public:
    IndentsDialog(const Indents& now, LengthUnit unit, QWidget* parent);
    Indents indents() const { return result_; }

protected:
    bool valid() override;

private:
    LengthUnit unit_;
    QLineEdit* left_;
    QLineEdit* first_;
    QLineEdit* right_;
    Indents result_;
};

class TabsDialog : public LengthDialog {
    Q_OBJECT
public:
    static constexpr int kStops = 12;
    TabsDialog(const QList<TabStop>& now, LengthUnit unit, QWidget* parent);
    QList<TabStop> stops() const { return result_; }  // in position order

protected:
    bool valid() override;

private:
    LengthUnit unit_;
    QList<QLineEdit*> positions_;
    QList<QCheckBox*> decimals_;
    QList<TabStop> result_;
};

class PageLayoutDialog : public LengthDialog {
    Q_OBJECT
public:
    PageLayoutDialog(const PageLayout& now, QWidget* parent);
    PageLayout layout() const { return result_; }

protected:
    bool valid() override;

private:
    LengthUnit unit() const;
    void unitChosen();

    PageLayout result_;
    LengthUnit shown_;
    QLineEdit* first_;
    QLineEdit* left_;
    QLineEdit* right_;
    QLineEdit* top_;
    QLineEdit* bottom_;
    QRadioButton* inch_;
    QRadioButton* cm_;
};

}  // namespace ks::standin
