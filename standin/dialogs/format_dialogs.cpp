// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin/dialogs/format_dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringListModel>
#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "standin/dialogs/dialogs.h"

namespace ks::standin {

namespace {

// Converts lengths between twips and the text of an input box, and builds the indents, tabs and
// page layout dialogs on that pair of conversions. Values go into boxes through showIn() and come
// back through lengthIn(). OK runs LengthDialog::accept(), which asks the subclass's valid(); that
// checks the boxes and replaces the stored result only when they pass, so a refused or cancelled
// dialog still reports what it was opened with. The fonts dialog works apart from these: it steers
// the lists inside Qt's own dialog through their signals, with a flag to tell its own changes from
// the user's.
constexpr double kTwipsPerCm = kTwipsPerInch / 2.54;

double twipsPer(LengthUnit unit) {
    return unit == LengthUnit::Inch ? double(kTwipsPerInch) : kTwipsPerCm;
}

// Fills two grid cells, the label at column and the box at column + 1, so a second pair in the
// same row has to start at column + 2. The buddy link is what lets the caption's Alt+letter reach
// the box.
QLineEdit* lengthBox(QWidget* parent, QGridLayout* grid, int row, int column,
                     const QString& caption, const QString& name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    auto* label = new QLabel(caption, parent);
    label->setBuddy(box);
    grid->addWidget(label, row, column);
    grid->addWidget(box, row, column + 1);
    return box;
}

}  // namespace

// Two decimals at most, in the C locale so that readLength() can parse the text again. With 1440
// twips to the inch, 2160 gives "1.50" and then 1.5 with the inch mark. The trimming stops once
// the point is gone, so "10.00" becomes "10" and not "1".
QString showLength(int twips, LengthUnit unit) {
    QString n = QLocale::c().toString(twips / twipsPer(unit), 'f', 2);
    // "1.50" reads as "1.5", "2.00" as "2".
    while (n.contains(QLatin1Char('.')) && (n.endsWith(QLatin1Char('0')) || n.endsWith('.')))
        n.chop(1);
    return unit == LengthUnit::Inch ? n + QLatin1Char('"') : n + QStringLiteral(" cm");
}

// A mark in the text overrides the unit passed in: "4 cm" typed in an inch dialog is 4 * 566.93,
// rounded to 2268 twips. The pattern wants a digit on at least one side of the point, so "5." and
// ".5" read but "." and an empty text do not.
std::optional<int> readLength(const QString& text, LengthUnit unit) {
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*(-?(?:\d+(?:\.\d*)?|\.\d+))\s*("|in|cm)?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QString mark = m.captured(2).toLower();
    const LengthUnit given = mark.isEmpty()                ? unit
                             : mark == QLatin1String("cm") ? LengthUnit::Centimetre
                                                           : LengthUnit::Inch;
    const double value = QLocale::c().toDouble(m.captured(1));
    // The limit applies to the number as typed, 100 inches or 100 cm, and keeps the product below
    // well inside an int.
    if (std::abs(value) > 100) return std::nullopt;
    return static_cast<int>(std::lround(value * twipsPer(given)));
}

// ---- FontsDialog

FontsDialog::FontsDialog(const QFont& now, QWidget* parent)
    : QFontDialog(parent), weight_(now.weight()), italic_(now.italic()) {
    setOption(QFontDialog::DontUseNativeDialog);  // the lists below are this dialog's own
    // Qt's dialog holds three lists, of families, styles and sizes, in that order.
    const QList<QListView*> lists = findChildren<QListView*>(Qt::FindDirectChildrenOnly);
    // If Qt's dialog is not built as expected, styles_ stays null, no sorting is connected and
    // selectStyle() does nothing, which leaves Qt's own behaviour.
    if (lists.size() == 3 && qobject_cast<QStringListModel*>(lists[1]->model())) {
        families_ = lists[0];
        styles_ = lists[1];
        connect(styles_->model(), &QAbstractItemModel::modelReset, this, &FontsDialog::sortStyles);
    }
    // Connected before setCurrentFont(), so that the changes made by setting the first font
    // already pass through sortStyles() and fontChanged().
    connect(this, &QFontDialog::currentFontChanged, this, &FontsDialog::fontChanged);
    setCurrentFont(now);
}

// Needs families_ set, which holds for both callers: sortStyles() is connected only when the lists
// were found, and selectStyle() returns early without them. The size of 10 does not matter, as the
// callers read only weight and slant.
QFont FontsDialog::styleFont(const QString& style) const {
    return QFontDatabase::font(families_->currentIndex().data().toString(), style, 10);
}

// Upright before slanted, light before heavy and plain names first: "Regular, Italic, Bold,
// Bold Italic", so a style typed in the list ("B") finds Bold before Bold Italic. Runs as the
// dialog fills the list, before it chooses a row there.
void FontsDialog::sortStyles() {
    auto* model = static_cast<QStringListModel*>(styles_->model());
    const QStringList styles = model->stringList();
    QStringList sorted = styles;
    // Weight is compared first, then slant, then name length. Regular (400, upright) and Italic
    // (400, slanted) therefore both come before Bold (700, upright). The name itself comes last,
    // so two different names never tie and the order is the same on each run.
    const auto key = [this](const QString& style) {
        const QFont f = styleFont(style);
        return std::tuple(f.weight(), f.italic(), style.size(), style);
    };
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const QString& a, const QString& b) { return key(a) < key(b); });
    // setStringList() resets the model, which calls this slot again. The second run finds the list
    // already sorted, and this test ends the recursion.
    if (sorted != styles) model->setStringList(sorted);  // resets it again, sorted this time
}

void FontsDialog::fontChanged(const QFont& font) {
    // Recording the substitute would lose the wish: with 700 kept, a family that has only Regular
    // shows 400, yet the next family with a Bold still gets it.
    if (selecting_) return;  // the nearest style is not the one asked for
    // family_ is updated before selectStyle(), and the new font's weight and slant are not
    // recorded, because they are merely what Qt picked for the new family. A change within the
    // same family falls through and is taken as the user's choice.
    if (font.family() != family_) {
        family_ = font.family();
        selectStyle();  // changes the font again, now in the family just set
        return;
    }
    weight_ = font.weight();
    italic_ = font.italic();
}

// Selects in the style list the family's style nearest the one kept: the same slant, the
// nearest weight, and of equals the plainest (shortest) name, "Book" before "Condensed".
void FontsDialog::selectStyle() {
    if (!styles_) return;
    const QAbstractItemModel* model = styles_->model();
    int best = -1;
    long bestScore = std::numeric_limits<long>::max();
    for (int i = 0; i < model->rowCount(); ++i) {
        const QString style = model->index(i, 0).data().toString();
        const QFont f = styleFont(style);
        // The three parts cannot outweigh one another: weights go up to 1000, so their part stays
        // below 100,000, under the million for a wrong slant, and a name shorter than 100 letters
        // counts less than one step of weight. Keeping 400 upright, Regular scores 7, Medium (500)
        // 10,006 and Italic 1,000,006.
        const long score = (f.italic() != italic_ ? 1'000'000L : 0L) +
                           100L * std::abs(f.weight() - weight_) + style.size();
        if (score < bestScore) {
            bestScore = score;
            best = i;
        }
    }
    // Covers an empty style list, where best is still -1, and a row that is already the current
    // one.
    if (best < 0 || styles_->currentIndex().row() == best) return;
    // setCurrentIndex() makes the dialog report a new font before it returns, so the flag has to
    // be up around exactly this call.
    selecting_ = true;
    styles_->setCurrentIndex(model->index(best, 0));
    selecting_ = false;
}

// ---- LengthDialog

void LengthDialog::accept() {
    // valid() does more than test: it also shows the message for a bad box and stores the result.
    // The dialog closes only when it returns true.
    if (valid()) QDialog::accept();
}

// Leaves the dialog open but returns nothing, so valid() must itself return false afterwards. The
// focus is set after the message, and the text is selected so that the next typing replaces it.
void LengthDialog::refuse(QLineEdit* box, const QString& message) {
    Notice::show(this, QStringLiteral("badLength"), message);
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
}

void LengthDialog::showIn(QLineEdit* box, int twips, LengthUnit unit) {
    box->setText(showLength(twips, unit));
    box->setProperty("twips", twips);
    box->setProperty("shown", box->text());
}

std::optional<int> LengthDialog::lengthIn(const QLineEdit* box, LengthUnit unit) {
    // An untouched text returns the stored twips, whatever unit is passed. The isValid() test
    // matters for a box that never went through showIn(): its missing "shown" equals an empty
    // text, and without the test it would read as 0 instead of nullopt.
    if (box->property("shown").toString() == box->text() && box->property("twips").isValid())
        return box->property("twips").toInt();
    return readLength(box->text(), unit);
}

// The widget must already have a QGridLayout, as the cast is unchecked. The buttons span from
// column to the right edge. accept() is virtual and ends in the subclass's valid().
void LengthDialog::addButtons(QWidget* inLayoutOf, int row, int column) {
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(box, &QDialogButtonBox::accepted, this, &LengthDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &LengthDialog::reject);
    static_cast<QGridLayout*>(inLayoutOf->layout())->addWidget(box, row, column, 1, -1);
}

// ---- IndentsDialog

IndentsDialog::IndentsDialog(const Indents& now, LengthUnit unit, QWidget* parent)
    : LengthDialog(parent), unit_(unit), result_(now) {
    setObjectName(QStringLiteral("indents"));
    setWindowTitle(QStringLiteral("Indents"));
    auto* grid = new QGridLayout(this);
    left_ = lengthBox(this, grid, 0, 0, QStringLiteral("&Left Indent:"), QStringLiteral("left"));
    first_ = lengthBox(this, grid, 1, 0, QStringLiteral("&First Line:"), QStringLiteral("first"));
    right_ = lengthBox(this, grid, 2, 0, QStringLiteral("&Right Indent:"), QStringLiteral("right"));
    showIn(left_, now.left, unit);
    showIn(first_, now.firstLine, unit);
    showIn(right_, now.right, unit);
    addButtons(this, 3, 0);
    left_->selectAll();
    left_->setFocus(Qt::OtherFocusReason);
}

// Reads into a local Indents, so a bad box further down leaves result_ untouched. Boxes are
// checked in the order shown, and the first bad one gets the focus.
bool IndentsDialog::valid() {
    Indents in;
    for (auto [box, into] : {std::pair{left_, &in.left}, std::pair{first_, &in.firstLine},
                             std::pair{right_, &in.right}}) {
        const std::optional<int> v = lengthIn(box, unit_);
        if (!v) {
            refuse(box, QStringLiteral("Not a valid measurement."));
            return false;
        }
        *into = *v;
    }
    // The first line counts from the left indent: left 720 with first line -720 gives 0 and
    // passes, while -1080 gives -360 and is refused.
    if (in.left + in.firstLine < 0) {
        refuse(first_, QStringLiteral("The first line cannot start left of the margin."));
        return false;
    }
    result_ = in;
    return true;
}

// ---- TabsDialog

TabsDialog::TabsDialog(const QList<TabStop>& now, LengthUnit unit, QWidget* parent)
    : LengthDialog(parent), unit_(unit), result_(now) {
    setObjectName(QStringLiteral("tabs"));
    setWindowTitle(QStringLiteral("Tabs"));
    auto* grid = new QGridLayout(this);
    constexpr int kPerRow = kStops / 2;
    for (int i = 0; i < kStops; ++i) {
        // Positions take grid rows 0 and 2, each with its check boxes in the row below. Column 0
        // is left to the label, so index 7 lands in row 2, column 2.
        const int row = i < kPerRow ? 0 : 2;
        auto* position = new QLineEdit(this);
        position->setObjectName(QStringLiteral("position%1").arg(i + 1));
        // Only the first pair has mnemonics: Tab walks on from there.
        auto* decimal =
            new QCheckBox(i == 0 ? QStringLiteral("&Decimal") : QStringLiteral("Decimal"), this);
        decimal->setObjectName(QStringLiteral("decimal%1").arg(i + 1));
        if (i < now.size()) {
            showIn(position, now[i].position, unit);
            decimal->setChecked(now[i].decimal);
        }
        grid->addWidget(position, row, 1 + i % kPerRow);
        grid->addWidget(decimal, row + 1, 1 + i % kPerRow);
        positions_.push_back(position);
        decimals_.push_back(decimal);
    }
    auto* label = new QLabel(QStringLiteral("&Positions:"), this);
    label->setBuddy(positions_[0]);
    grid->addWidget(label, 0, 0);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setDefault(true);
    // The reset role emits neither accepted nor rejected, so the dialog stays open. Clearing
    // touches only the boxes; stops() changes when OK is pressed, and then gives an empty list.
    QPushButton* clear = box->addButton(QStringLiteral("Clear &All"), QDialogButtonBox::ResetRole);
    clear->setObjectName(QStringLiteral("clearAll"));
    connect(clear, &QPushButton::clicked, this, [this] {
        for (QLineEdit* p : positions_) p->clear();
        for (QCheckBox* d : decimals_) d->setChecked(false);
        positions_[0]->setFocus(Qt::OtherFocusReason);
    });
    connect(box, &QDialogButtonBox::accepted, this, &LengthDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &LengthDialog::reject);
    grid->addWidget(box, 4, 0, 1, -1);
    positions_[0]->selectAll();
    positions_[0]->setFocus(Qt::OtherFocusReason);
}

bool TabsDialog::valid() {
    QList<TabStop> stops;
    for (int i = 0; i < kStops; ++i) {
        // An empty box means no stop, even when its Decimal box is ticked. A box with text must
        // give a position above 0.
        if (positions_[i]->text().trimmed().isEmpty()) continue;
        const std::optional<int> v = lengthIn(positions_[i], unit_);
        if (!v || *v <= 0) {
            refuse(positions_[i], QStringLiteral("Not a valid tab position."));
            return false;
        }
        stops.push_back({*v, decimals_[i]->isChecked()});
    }
    // Sorting gives stops() its promised order and puts equal positions side by side, which
    // std::unique needs, as it compares neighbours only.
    std::sort(stops.begin(), stops.end(),
              [](const TabStop& a, const TabStop& b) { return a.position < b.position; });
    // One stop to a place: the later box wins.
    stops.erase(
        std::unique(stops.begin(), stops.end(),
                    [](const TabStop& a, const TabStop& b) { return a.position == b.position; }),
        stops.end());
    result_ = stops;
    return true;
}

// ---- PageLayoutDialog

PageLayoutDialog::PageLayoutDialog(const PageLayout& now, QWidget* parent)
    : LengthDialog(parent), result_(now), shown_(now.unit) {
    setObjectName(QStringLiteral("pageLayout"));
    setWindowTitle(QStringLiteral("Page Layout"));
    auto* grid = new QGridLayout(this);
    first_ = new QLineEdit(QString::number(now.firstPage), this);
    first_->setObjectName(QStringLiteral("firstPage"));
    auto* firstLabel = new QLabel(QStringLiteral("&Start Page Numbers At:"), this);
    firstLabel->setBuddy(first_);
    grid->addWidget(firstLabel, 0, 0, 1, 2);
    grid->addWidget(first_, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Margins:"), this), 1, 0);
    left_ = lengthBox(this, grid, 2, 0, QStringLiteral("&Left:"), QStringLiteral("left"));
    right_ = lengthBox(this, grid, 2, 2, QStringLiteral("&Right:"), QStringLiteral("right"));
    top_ = lengthBox(this, grid, 3, 0, QStringLiteral("&Top:"), QStringLiteral("top"));
    bottom_ = lengthBox(this, grid, 3, 2, QStringLiteral("&Bottom:"), QStringLiteral("bottom"));
    auto* units = new QGroupBox(QStringLiteral("Measurements:"), this);
    auto* row = new QHBoxLayout(units);
    inch_ = new QRadioButton(QStringLiteral("&inch"), units);
    inch_->setObjectName(QStringLiteral("inch"));
    cm_ = new QRadioButton(QStringLiteral("&cm"), units);
    cm_->setObjectName(QStringLiteral("cm"));
    row->addWidget(inch_);
    row->addWidget(cm_);
    (now.unit == LengthUnit::Inch ? inch_ : cm_)->setChecked(true);
    grid->addWidget(units, 4, 0, 1, 4);
    for (auto [box, twips] : {std::pair{left_, now.leftMargin}, std::pair{right_, now.rightMargin},
                              std::pair{top_, now.topMargin}, std::pair{bottom_, now.bottomMargin}})
        showIn(box, twips, now.unit);
    // The two buttons share a group box and exclude each other, so inch_ toggles on a switch
    // either way and one connection is enough. It is made after the first button is checked, so
    // building the dialog does not trigger it.
    connect(inch_, &QRadioButton::toggled, this, &PageLayoutDialog::unitChosen);
    addButtons(this, 5, 0);
    first_->selectAll();
    first_->setFocus(Qt::OtherFocusReason);
}

LengthUnit PageLayoutDialog::unit() const {
    return inch_->isChecked() ? LengthUnit::Inch : LengthUnit::Centimetre;
}

// The margins typed so far are shown again in the unit just chosen.
void PageLayoutDialog::unitChosen() {
    // shown_ is the unit the box texts are written in and unit() the one just picked, so the old
    // one must be used for reading and replaced only after the loop. A typed "1.5" under inch is
    // 2160 twips and becomes "3.81 cm"; switching back gives 1.5 inch again from the stored twips.
    // A text that does not read is left as typed.
    const LengthUnit now = unit();
    if (now == shown_) return;
    for (QLineEdit* box : {left_, right_, top_, bottom_})
        if (const std::optional<int> v = lengthIn(box, shown_)) showIn(box, *v, now);
    shown_ = now;
}

bool PageLayoutDialog::valid() {
    // Starting from result_ carries over what has no box here, such as the page's width and
    // height, which the checks below need.
    PageLayout out = result_;
    bool ok = false;
    out.firstPage = first_->text().trimmed().toInt(&ok);
    if (!ok || out.firstPage < 0 || out.firstPage > 32767) {
        refuse(first_, QStringLiteral("Not a valid page number."));
        return false;
    }
    for (auto [box, into] :
         {std::pair{left_, &out.leftMargin}, std::pair{right_, &out.rightMargin},
          std::pair{top_, &out.topMargin}, std::pair{bottom_, &out.bottomMargin}}) {
        const std::optional<int> v = lengthIn(box, unit());
        if (!v || *v < 0) {
            refuse(box, QStringLiteral("Not a valid measurement."));
            return false;
        }
        *into = *v;
    }
    // At least half an inch of the page is left for the text each way.
    constexpr int kLeast = kTwipsPerInch / 2;
    // On a page 12240 twips wide, the left and right margins may add up to 11520 at most, leaving
    // 720 for the text.
    if (out.leftMargin + out.rightMargin > out.pageWidth - kLeast) {
        refuse(left_, QStringLiteral("The margins leave no room for the text."));
        return false;
    }
    if (out.topMargin + out.bottomMargin > out.pageHeight - kLeast) {
        refuse(top_, QStringLiteral("The margins leave no room for the text."));
        return false;
    }
    out.unit = unit();
    result_ = out;
    return true;
}

}  // namespace ks::standin
