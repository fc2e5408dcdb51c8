// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin/dialogs/dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace ks::standin {

QChar mnemonicOf(const QString& caption) {
    // Stopping one short leaves a trailing ampersand without meaning. A doubled one is a literal
    // ampersand and is skipped whole: in "A&&B&c" index 1 jumps past 2, and the mark at 4 gives C.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&')) continue;
        if (caption[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return caption[i + 1].toUpper();
    }
    return {};
}

// Carries out a mnemonic without a key event: the first usable label or button whose caption marks
// the letter is acted on and the search ends. False means nothing matched and nothing changed.
bool dialogMnemonic(QWidget* dialog, QChar letter) {
    letter = letter.toUpper();
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        // Visibility is judged relative to the dialog, so a child counts even while the dialog
        // itself is not on screen.
        if (!w->isVisibleTo(dialog) || !w->isEnabled()) continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            QWidget* buddy = label->buddy();
            if (!buddy || mnemonicOf(label->text()) != letter) continue;
            buddy->setFocus(Qt::ShortcutFocusReason);
            if (auto* edit = qobject_cast<QLineEdit*>(buddy)) edit->selectAll();
            return true;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (mnemonicOf(button->text()) != letter) continue;
            // A radio button is checked and focused directly, so it emits toggled if its state
            // changes but not clicked.
            if (qobject_cast<QRadioButton*>(button)) {
                button->setChecked(true);
                button->setFocus(Qt::ShortcutFocusReason);
            } else {
                // The clicked handlers run inside this call and may already have finished the
                // dialog when it returns.
                button->click();
            }
            return true;
        }
    }
    return false;
}

// ---- Question

Question::Question(const QString& text, bool withCancel, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Write"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("text"));
    layout->addWidget(label);
    auto* box = new QDialogButtonBox(this);
    auto* yes = box->addButton(QStringLiteral("&Yes"), QDialogButtonBox::YesRole);
    auto* no = box->addButton(QStringLiteral("&No"), QDialogButtonBox::NoRole);
    yes->setObjectName(QStringLiteral("yes"));
    no->setObjectName(QStringLiteral("no"));
    // Each button ends the dialog with its own Answer through done(); the button box's accepted
    // and rejected signals are left unconnected.
    connect(yes, &QPushButton::clicked, this, [this] { done(Yes); });
    connect(no, &QPushButton::clicked, this, [this] { done(No); });
    if (withCancel) {
        auto* cancel = box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
        cancel->setObjectName(QStringLiteral("cancel"));
        connect(cancel, &QPushButton::clicked, this, [this] { done(Cancel); });
    }
    yes->setDefault(true);
    layout->addWidget(box);
}

// Y and N answer without Alt, whatever the state of Shift. With Ctrl held they fall through to
// QDialog, as other keys do, which keeps Enter for the default button and Escape for reject().
void Question::keyPressEvent(QKeyEvent* e) {
    if (!(e->modifiers() & Qt::ControlModifier)) {
        if (e->key() == Qt::Key_Y) return done(Yes);
        if (e->key() == Qt::Key_N) return done(No);
    }
    QDialog::keyPressEvent(e);
}

Question::Answer Question::ask(QWidget* parent, const QString& objectName, const QString& text,
                               bool withCancel) {
    Question q(text, withCancel, parent);
    q.setObjectName(objectName);
    // The result is the number given to done(). QDialog::reject() gives 0, so that value is read
    // as an Answer too.
    return static_cast<Answer>(runDialog(q));
}

// ---- Notice

Notice::Notice(const QString& text, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Write"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("text"));
    // With the default automatic detection, a message that looks like HTML would be rendered; this
    // shows it as written.
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    auto* box = new QDialogButtonBox(this);
    auto* ok = box->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(box);
}

// Blocks until the notice is closed and drops the result. The name hides QWidget::show() inside
// this class, but runDialog works on a QDialog reference and so still reaches the widget's own.
void Notice::show(QWidget* parent, const QString& objectName, const QString& text) {
    Notice n(text, parent);
    n.setObjectName(objectName);
    runDialog(n);
}

// ---- FileDialog

QList<FileType> FileDialog::types(Kind kind) {
    // The order here is the order of the type box, and format() looks a row up by its index. The
    // mask cannot identify a row, since two of these share *.DOC.
    if (kind == Kind::Open) {
        return {{QStringLiteral("Write Files (*.WRI)"), QStringLiteral("*.WRI")},
                {QStringLiteral("Word for DOS (*.DOC)"), QStringLiteral("*.DOC")},
                {QStringLiteral("Word for DOS/Txt Only (*.DOC)"), QStringLiteral("*.DOC")},
                {QStringLiteral("Text Files (*.TXT)"), QStringLiteral("*.TXT")},
                {QStringLiteral("HTML Document (*.HTM)"), QStringLiteral("*.HTM")},
                {QStringLiteral("All Files (*.*)"), QStringLiteral("*.*")}};
    }
    // Only what the stand-in really writes, its own format first; the text types say they
    // keep the text alone. The bar's ".doc" and ".txt" buttons go two and four places down the
    // list from there: text only as .DOC, and plain text (the list ends there).
    return {
        {QStringLiteral("Write Files (*.WRI)"), QStringLiteral("*.WRI"), DocumentFormat::Write},
        {QStringLiteral("ODF Text Document (*.ODT)"), QStringLiteral("*.ODT"), DocumentFormat::Odf},
        {QStringLiteral("Word for DOS/Txt Only (*.DOC)"), QStringLiteral("*.DOC"),
         DocumentFormat::Text},
        {QStringLiteral("HTML Document (*.HTM)"), QStringLiteral("*.HTM"), DocumentFormat::Html},
        {QStringLiteral("Text Files, Text Only (*.TXT)"), QStringLiteral("*.TXT"),
         DocumentFormat::Text}};
}

FileDialog::FileDialog(Kind kind, DosPaths& paths, const QString& initialName, QWidget* parent,
                       int initialType)
    : QDialog(parent), kind_(kind), paths_(paths) {
    setObjectName(kind == Kind::Open ? QStringLiteral("openDialog")
                                     : QStringLiteral("saveAsDialog"));
    setWindowTitle(kind == Kind::Open ? QStringLiteral("Open") : QStringLiteral("Save As"));
    auto* grid = new QGridLayout(this);

    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("fileName"));
    auto* nameLabel = new QLabel(QStringLiteral("File &Name:"), this);
    nameLabel->setBuddy(name_);

    files_ = new QListWidget(this);
    files_->setObjectName(QStringLiteral("files"));
    files_->setUniformItemSizes(true);
    // Tab passes over the list; only a click gives it the focus.
    files_->setFocusPolicy(Qt::ClickFocus);

    directory_ = new QLabel(this);
    directory_->setObjectName(QStringLiteral("directory"));

    type_ = new QComboBox(this);
    type_->setObjectName(QStringLiteral("fileType"));
    // The mask travels as item data, from which mask_ and extension() are later read.
    for (const FileType& t : types(kind)) type_->addItem(t.caption, t.mask);
    auto* typeLabel = new QLabel(kind == Kind::Open ? QStringLiteral("List Files of &Type:")
                                                    : QStringLiteral("Save File as &Type:"),
                                 this);
    typeLabel->setBuddy(type_);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(box, &QDialogButtonBox::accepted, this, &FileDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &FileDialog::reject);

    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(name_, 1, 0);
    grid->addWidget(files_, 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("Directory:"), this), 0, 1);
    grid->addWidget(directory_, 1, 1);
    grid->addWidget(typeLabel, 3, 0);
    grid->addWidget(type_, 4, 0);
    grid->addWidget(box, 4, 1);

    // Out-of-range choices go to the nearest end: with five save types, 9 becomes 4 and -1 becomes
    // 0. This is done before typeChosen is connected, so the initial name is not given another
    // extension.
    if (kind == Kind::SaveAs)
        type_->setCurrentIndex(std::clamp(initialType, 0, type_->count() - 1));
    mask_ = type_->currentData().toString();
    name_->setText(kind == Kind::Open ? mask_ : initialName);
    connect(type_, &QComboBox::currentIndexChanged, this, &FileDialog::typeChosen);
    // A click only copies the name into the field; OK still has to accept it.
    connect(files_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { name_->setText(item->text()); });
    refresh();
    name_->selectAll();
    name_->setFocus(Qt::OtherFocusReason);
}

QString FileDialog::typedName() const { return name_->text().trimmed(); }

// Drops the star from the mask, so *.WRI gives .WRI. For all files there is no extension to add.
QString FileDialog::extension() const {
    const QString mask = type_->currentData().toString();
    return mask == QLatin1String("*.*") ? QString() : mask.mid(1);
}

DocumentFormat FileDialog::format() const {
    const QList<FileType> all = types(kind_);
    const int i = type_->currentIndex();
    return i >= 0 && i < all.size() ? all[i].format : DocumentFormat::Text;
}

void FileDialog::typeChosen(int) {
    mask_ = type_->currentData().toString();
    if (kind_ == Kind::Open) {
        name_->setText(mask_);
    } else if (!name_->text().trimmed().isEmpty()) {
        // A new type gives the name that type's extension.
        QString name = name_->text().trimmed();
        // Only a dot after the last separator starts an extension. LETTER.WRI becomes LETTER.ODT,
        // while in A.B\LETTER the dot at 1 lies before the separator at 3, so the name is kept
        // whole and becomes A.B\LETTER.ODT.
        const qsizetype sep =
            std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/')));
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot > sep) name.truncate(dot);
        name_->setText(name + extension());
    }
    refresh();
}

void FileDialog::refresh() {
    directory_->setText(paths_.dosName(paths_.currentDir()));
    files_->clear();
    QDir dir(paths_.currentDir());
    // Qt would take *.* literally and leave out names without a dot, so it is turned into a plain
    // star. Matching ignores case, as QDir does by default: *.WRI also lists letter.wri.
    dir.setNameFilters({mask_ == QLatin1String("*.*") ? QStringLiteral("*") : mask_});
    dir.setFilter(QDir::Files | QDir::Hidden);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    files_->addItems(dir.entryList());
}

// Decides whether OK ends the dialog. An empty name does nothing, an existing file is accepted, a
// wildcard becomes the new mask when opening and is ignored when saving, and a directory is
// entered; anything else is accepted.
void FileDialog::accept() {
    const QString name = typedName();
    if (name.isEmpty()) return;
    // A file of that name is opened even when its name holds a wildcard character.
    const PathResult r = paths_.resolve(name);
    if (r.ok() && QFileInfo(r.host).isFile()) return QDialog::accept();
    if (name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'))) {
        // A mask lists the files it matches; the dialog stays.
        if (kind_ == Kind::Open) {
            mask_ = name;
            refresh();
        }
        return;
    }
    if (r.ok() && QFileInfo(r.host).isDir()) {
        paths_.setCurrentDir(r.host);
        // When opening, the mask returns to the field, so pressing OK again just lists the new
        // directory. When saving, the field is emptied for a new name.
        name_->setText(kind_ == Kind::Open ? mask_ : QString());
        name_->selectAll();
        refresh();
        return;
    }
    // Names that do not resolve or do not exist also end here, so an accepted dialog does not mean
    // that the file exists.
    QDialog::accept();
}

// ---- PageSetup

PageSetup::PageSetup(bool landscape, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("pageSetup"));
    setWindowTitle(QStringLiteral("Print Setup"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Orientation"), this);
    auto* inner = new QVBoxLayout(group);
    // Sharing the group box as parent makes the two radio buttons exclusive, so checking one
    // unchecks the other.
    portrait_ = new QRadioButton(QStringLiteral("Po&rtrait"), group);
    portrait_->setObjectName(QStringLiteral("portrait"));
    landscape_ = new QRadioButton(QStringLiteral("&Landscape"), group);
    landscape_->setObjectName(QStringLiteral("landscape"));
    inner->addWidget(portrait_);
    inner->addWidget(landscape_);
    (landscape ? landscape_ : portrait_)->setChecked(true);
    layout->addWidget(group);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(box, &QDialogButtonBox::accepted, this, &PageSetup::accept);
    connect(box, &QDialogButtonBox::rejected, this, &PageSetup::reject);
    layout->addWidget(box);
}

// Reads the button whether the dialog was accepted or cancelled; the dialog's result tells which.
bool PageSetup::landscape() const { return landscape_->isChecked(); }

namespace {
// A QPointer turns null by itself if the dialog is destroyed while it is still recorded here.
QPointer<QDialog> g_current;
std::function<void()> g_returned;
}  // namespace

// Blocks the caller, not the other windows: the dialog is non-modal and only the local event loop
// holds the call back. The caller keeps ownership, and the dialog must outlive the call because
// its result is read last.
int runDialog(QDialog& dialog) {
    const QPointer<QDialog> outer = g_current;
    g_current = &dialog;
    dialog.setWindowModality(Qt::NonModal);
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    loop.exec(QEventLoop::DialogExec);
    // Restored before the hook runs, so the hook sees the outer dialog as current, or none if this
    // was the outermost.
    g_current = outer;
    if (g_returned) g_returned();
    return dialog.result();
}

QDialog* currentDialog() { return g_current.data(); }

// Finishing hides a dialog at once, but g_current changes only when its loop has returned. In
// between, this is true.
bool dialogClosing() { return g_current && !g_current->isVisible(); }

// Holds a single hook: a new one replaces the last, and an empty function turns it off.
void setDialogReturnedHook(std::function<void()> hook) { g_returned = std::move(hook); }

}  // namespace ks::standin
