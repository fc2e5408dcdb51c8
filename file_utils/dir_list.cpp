// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_utils/dir_list.h"

#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>

namespace ks::file_utils {

namespace {

constexpr int kIndentPx = 8;

// Each entry stands indented by its depth below the root.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The option passed in is const, so a copy is shifted: an entry at level 2 starts 16
        // pixels further right.
        QStyleOptionViewItem o = option;
        o.rect.setLeft(o.rect.left() + kIndentPx * index.data(kLevelRole).toInt());
        QStyledItemDelegate::paint(painter, o, index);
    }
};

// "C:\A\B" -> "C:\", "C:\A", "C:\A\B".
std::vector<platform::DosPath> ancestors(const platform::DosPath& dir) {
    // Needs a path that begins with a three-byte root. For "C:\A\B" the first pass finds the
    // separator at 4 and adds "C:\A"; the second starts at 5, finds none and adds the whole path.
    // A bare root skips the loop.
    std::vector<platform::DosPath> out{dir.substr(0, 3)};
    for (std::size_t at = 3; at < dir.size();) {
        std::size_t end = dir.find('\\', at);
        if (end == std::string::npos) end = dir.size();
        out.push_back(dir.substr(0, end));
        at = end + 1;
    }
    return out;
}

std::string leaf(const platform::DosPath& path) {
    // A root ends in its backslash, so the cut below would leave an empty name.
    if (path.size() <= 3) return path;
    return path.substr(path.rfind('\\') + 1);
}

}  // namespace

QString shown(const std::string& bytes) {
    QString s = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // A newline or tab in a name would break or widen its row; show it as its symbol.
    for (QChar& c : s) {
        const char16_t u = c.unicode();
        if (u < 0x20)
            c = QChar(static_cast<char16_t>(0x2400 + u));
        else if (u == 0x7F)
            c = QChar(static_cast<char16_t>(0x2421));
        else if (u >= 0x80 && u <= 0x9F)
            c = QChar(QChar::ReplacementCharacter);
    }
    return s;
}

DirList::DirList(platform::FileSystem& files, QWidget* parent)
    : QListWidget(parent), files_(files) {
    setUniformItemSizes(true);
    setItemDelegate(new IndentDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemDoubleClicked, this, &DirList::enter);
}

platform::FsResult DirList::setPath(const std::string& path) {
    platform::DosPath dir;
    if (const auto code = files_.ResolveDir(path, &dir); code != platform::FsResult::Ok)
        return code;
    std::vector<platform::DosPath> subs;
    if (const auto code = files_.SubDirs(dir, &subs); code != platform::FsResult::Ok) return code;

    const bool moved = dir != path_;
    path_ = dir;
    subDirs_ = std::move(subs);
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const auto add = [this](const platform::DosPath& p, int level, const QIcon& icon) {
        auto* item = new QListWidgetItem(icon, shown(leaf(p)), this);
        item->setData(kBytesRole, QByteArray::fromStdString(p));
        item->setData(kLevelRole, level);
        return item;
    };
    const auto up = ancestors(path_);
    QListWidgetItem* here = nullptr;
    for (std::size_t i = 0; i < up.size(); ++i) here = add(up[i], static_cast<int>(i), open);
    for (const auto& s : subDirs_) add(s, static_cast<int>(up.size()), closed);
    setCurrentItem(here);
    if (moved) emit pathChanged();
    return platform::FsResult::Ok;
}

void DirList::enter(QListWidgetItem* item) {
    if (!item) return;
    // A directory gone since it was listed: the list is read again where it is.
    if (setPath(item->data(kBytesRole).toByteArray().toStdString()) != platform::FsResult::Ok)
        refresh();
}

void DirList::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        // Entering a directory is this list's own use of Enter, not the dialog's default button.
        enter(currentItem());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

DriveList::DriveList(platform::FileSystem& files, QWidget* parent)
    : QComboBox(parent), files_(files) {
    refresh();
    // Index -1 means that no entry is selected, which is no choice to report.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) emit driveChosen(drive());
    });
}

char DriveList::drive() const {
    const QVariant v = currentData();
    return v.isValid() ? static_cast<char>(v.toInt()) : '\0';
}

void DriveList::setDrive(char letter) {
    // The blocker keeps driveChosen from firing. 'C' is looked up as 'c'; a letter not in the list
    // gives index -1, after which drive() returns 0.
    const QSignalBlocker quiet(this);
    setCurrentIndex(findData(static_cast<int>(
        static_cast<unsigned char>(letter >= 'A' && letter <= 'Z' ? letter - 'A' + 'a' : letter))));
}

void DriveList::refresh() {
    // Read before clear() drops the selection it comes from.
    const char was = drive();
    const QSignalBlocker quiet(this);
    clear();
    for (char d : files_.Drives())
        addItem(QString(QLatin1Char(d)) + QLatin1Char(':'),
                static_cast<int>(static_cast<unsigned char>(d)));
    if (was) setDrive(was);
}

}  // namespace ks::file_utils
