// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_utils/filefind.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <utility>

#include "dialogs/form.h"
#include "dialogs/frame_painter.h"
#include "editor_link/editor_link.h"
#include "file_utils/dir_list.h"

namespace ks::file_utils {

namespace {

using dialogs::plain;
using dialogs::q;
using dialogs::setTwips;

constexpr int kClientWidth = 6075;
constexpr int kClientHeight = 6195;
constexpr int kBatchMs = 25;
// Rows the list lays out a turn of the event loop: few while a search pumps once a directory
// (each batch of matches found starts its layout over), many once it is idle.
constexpr int kSearchLayoutBatch = 32;
constexpr int kIdleLayoutBatch = 4096;

QPushButton* button(QWidget* form, const char* name, const char* caption, int l, int t, int w,
                    int h) {
    auto* b = new QPushButton(q(caption), form);
    b->setObjectName(QLatin1String(name));
    b->setAccessibleName(plain(caption));
    setTwips(b, l, t, w, h);
    return b;
}

QLabel* label(QWidget* form, const char* name, const char* caption, QWidget* buddy, int l, int t,
              int w, int h) {
    auto* lb = new QLabel(q(caption), form);
    lb->setObjectName(QLatin1String(name));
    if (buddy) lb->setBuddy(buddy);
    setTwips(lb, l, t, w, h);
    return lb;
}

}  // namespace

std::u32string deleteQuestion(const std::u32string& shownPath) {
    return U"Are you certain you want to delete " + shownPath + U" from your hard disk?";
}

std::u32string cannotOpen(const std::u32string& shownPath) {
    return U"Write cannot open " + shownPath +
           U": the name cannot be typed into the editor as it is (it holds a backslash, a "
           U"control character or bytes that are not text, or the path is too long).";
}

int MatchModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shown_; }

QVariant MatchModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return shownPath(index.row());
    if (role == kBytesRole) return QByteArray::fromStdString(path(index.row()));
    return {};
}

void MatchModel::clear() {
    beginResetModel();
    // Swapped out, so a long list's memory goes with it.
    std::vector<Dir>().swap(dirs_);
    std::vector<char>().swap(bytes_);
    std::vector<std::uint64_t>().swap(end_);
    shown_ = 0;
    endResetModel();
}

void MatchModel::add(const platform::FoundDir& dir, const std::vector<std::string>& names) {
    if (names.empty()) return;
    dirs_.push_back({dir, end_.size()});
    // Growth is left to the vectors, which double: an exact reserve here would copy
    // everything held on every call.
    for (const std::string& n : names) {
        bytes_.insert(bytes_.end(), n.begin(), n.end());
        end_.push_back(bytes_.size());
    }
}

void MatchModel::publish() {
    const int all = static_cast<int>(end_.size());
    if (all == shown_) return;
    beginInsertRows({}, shown_, all - 1);
    shown_ = all;
    endInsertRows();
}

std::size_t MatchModel::dirIndex(std::size_t row) const {
    const auto after = std::upper_bound(dirs_.begin(), dirs_.end(), row,
                                        [](std::size_t r, const Dir& d) { return r < d.firstRow; });
    return static_cast<std::size_t>(after - dirs_.begin()) - 1;
}

const platform::FoundDir& MatchModel::dir(int row) const {
    return dirs_[dirIndex(static_cast<std::size_t>(row))].found;
}

std::string MatchModel::name(int row) const {
    const auto r = static_cast<std::size_t>(row);
    const std::uint64_t begin = r == 0 ? 0 : end_[r - 1];
    return {bytes_.data() + begin, bytes_.data() + end_[r]};
}

std::string MatchModel::path(int row) const {
    std::string p = dir(row).path();
    if (p.back() != '\\') p += '\\';
    return p + name(row);
}

QString MatchModel::shownPath(int row) const { return shown(path(row)); }

Filefind::Filefind(editor_link::EditorLink& editor, Services services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      editor_(editor),
      os_(services),
      life_(*this, services.screen, filefindPosition) {
    platform::FileSystem& files = os_.files;
    dialogs::setUpForm(*this, "Filefind", kFilefindCaption, kClientWidth, kClientHeight);

    text1_ = new QLineEdit(QStringLiteral("*.wri"), this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setAccessibleName(QStringLiteral("Filter"));
    setTwips(text1_, 90, 330, 1935, 300);
    text1_->installEventFilter(this);

    drive1_ = new DriveList(files, this);
    drive1_->setObjectName(QStringLiteral("Drive1"));
    drive1_->setAccessibleName(QStringLiteral("Drive"));
    setTwips(drive1_, 765, 690, 1275, 315);

    dir1_ = new DirList(files, this);
    dir1_->setObjectName(QStringLiteral("Dir1"));
    dir1_->setAccessibleName(QStringLiteral("Search Directory"));
    setTwips(dir1_, 90, 1275, 1935, 3180);

    cmdGo_ = button(this, "CmdGo", "&Start Search", 96, 4656, 1932, 420);
    cmdGo_->setDefault(true);
    cmdCancel_ = button(this, "CmdCancel", "&Quit Search", 96, 5160, 1932, 420);
    cmdCancel_->setEnabled(false);

    matches_ = new MatchModel(this);
    list1_ = new QListView(this);
    list1_->setObjectName(QStringLiteral("List1"));
    list1_->setAccessibleName(QStringLiteral("Matching Files"));
    list1_->setModel(matches_);
    // Every row is as high as the first, and rows are laid out a batch per turn of the event
    // loop: a list of a million rows does not stall the dialog, and what a batch of matches
    // found costs the view does not grow with the rows already there.
    list1_->setUniformItemSizes(true);
    list1_->setLayoutMode(QListView::Batched);
    list1_->setBatchSize(kIdleLayoutBatch);
    list1_->setSelectionMode(QAbstractItemView::SingleSelection);
    list1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTwips(list1_, 2115, 330, 3855, 4125);

    command3_ = button(this, "Command3", "Sa&ve current; load selected", 2115, 4650, 3855, 420);
    command2_ =
        button(this, "Command2", "Don'&t save current; load selected", 2112, 5160, 3852, 420);
    cmdExit_ = button(this, "CmdExit", "E&xit File Search", 96, 5664, 1932, 420);
    // Loading types a DOS path into write.exe's Open dialog, which other editors lack.
    for (QPushButton* load : {command3_, command2_}) {
        if (!editor_link::lacks(editor_.profile(), "Filefind." + load->objectName().toStdString()))
            continue;
        load->setEnabled(false);
        load->setToolTip(QString::fromStdString(editor_link::lackingText(editor_.profile())));
    }

    // Kept, hidden, only so the form keeps every control it is drawn with; nothing reads it,
    // as the search walks the file system itself.
    auto* dir2 = new DirList(files, this);
    dir2->setObjectName(QStringLiteral("Dir2"));
    setTwips(dir2, 6000, 6165, 1575, 255);
    dir2->hide();

    label4_ = label(this, "Label4", "MSWRITE_MENU", nullptr, 6600, 5490, 855, 225);
    fileDel_ = button(this, "FileDel", "&Delete selected", 2112, 5664, 3852, 420);

    picture1_ = new QWidget(this);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    setTwips(picture1_, 96, 4536, 5868, 12);

    label(this, "Label1", "&Filter:", text1_, 90, 90, 495, 195);
    label(this, "Label2", "Dr&ive: ", drive1_, 90, 735, 588, 192);
    label(this, "Label3", "Sear&ch Directory:", dir1_, 90, 1050, 1500, 195);
    label(this, "Label8", "&Matching Files:", list1_, 2112, 90, 2052, 192);

    QWidget* order[] = {text1_, drive1_,   dir1_,     cmdGo_,   cmdCancel_,
                        list1_, command3_, command2_, cmdExit_, fileDel_};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    const platform::DosPath here = files.CurDir();
    if (!here.empty() && dir1_->setPath(here) == platform::FsResult::Ok)
        drive1_->setDrive(dir1_->path()[0]);

    batch_.setSingleShot(true);
    batch_.setInterval(kBatchMs);
    connect(&batch_, &QTimer::timeout, this, &Filefind::flush);
    connect(cmdGo_, &QPushButton::clicked, this, &Filefind::search);
    connect(cmdCancel_, &QPushButton::clicked, this, [this] { cancel_ = true; });
    connect(command2_, &QPushButton::clicked, this, [this] { load(false); });
    connect(command3_, &QPushButton::clicked, this, [this] { load(true); });
    connect(cmdExit_, &QPushButton::clicked, this, &Filefind::exitClicked);
    connect(fileDel_, &QPushButton::clicked, this, &Filefind::deleteClicked);
    connect(drive1_, &DriveList::driveChosen, this, &Filefind::driveChosen);
}

Filefind::~Filefind() = default;

void Filefind::load() {
    life_.load();
    search();
}

void Filefind::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    life_.shown();
}

void Filefind::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    dialogs::paintFrames(*this, {cmdGo_, cmdCancel_, cmdExit_, command3_, command2_, fileDel_},
                         {text1_, dir1_, drive1_, list1_, picture1_});
}

void Filefind::done(int result) {
    // accept(), reject() and the frame's close button all come through here. The flag is set
    // before the base class acts, so a walk in progress cannot miss the closing.
    closed_ = true;
    batch_.stop();
    QDialog::done(result);
}

void Filefind::setSearching(bool on) {
    searching_ = on;
    list1_->setBatchSize(on ? kSearchLayoutBatch : kIdleLayoutBatch);
    // Cancel first, so the focus leaving a control disabled here has somewhere to go.
    cmdCancel_->setEnabled(on);
    for (QWidget* w : std::initializer_list<QWidget*>{cmdGo_, text1_, drive1_, dir1_})
        w->setEnabled(!on);
}

void Filefind::search() {
    if (searching_ || closed_) return;
    setSearching(true);
    list1_->hide();
    batch_.stop();
    matches_->clear();
    list1_->show();
    cancel_ = false;

    const std::string mask = text1_->text().toStdString();
    std::unique_ptr<platform::DirectoryWalk> walk;
    if (!dir1_->path().empty()) walk = os_.files.Walk(dir1_->path(), mask);
    if (walk) {
        const QPointer<Filefind> alive(this);
        // Inside a large directory the events run too, but its matches are always listed
        // whole: Quit Search is looked at between directories only.
        platform::EventPump& pump = os_.pump;
        walk->SetPause([alive, &pump] {
            pump.DoEvents();
            return alive && !alive->closed_;
        });
        platform::FoundDir dir;
        std::vector<std::string> names;
        for (bool first = true;; first = false) {
            if (!first) {
                // Between directories, and only there, the user's events run: a click on
                // Quit Search, a repaint, or the dialog being closed or even destroyed.
                os_.pump.DoEvents();
                if (!alive || closed_) return;
                if (cancel_) break;
            }
            if (!walk->Next(&dir, &names)) break;
            matches_->add(dir, names);
            if (!names.empty() && !batch_.isActive()) batch_.start();
        }
    }
    batch_.stop();
    flush();
    setSearching(false);
    focusMatches();
}

void Filefind::flush() { matches_->publish(); }

void Filefind::focusMatches() {
    // The list takes the focus and its first row is selected, ready for Enter or the arrows.
    list1_->setFocus(Qt::ShortcutFocusReason);
    // With no match only the focus moves, and selectedPath() stays empty.
    if (matches_->rowCount() > 0)
        list1_->selectionModel()->setCurrentIndex(matches_->index(0),
                                                  QItemSelectionModel::ClearAndSelect);
}

int Filefind::selectedRow() const {
    const QModelIndexList rows = list1_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void Filefind::load(bool save) {
    if (editor_link::lacks(editor_.profile(), save ? "Filefind.Command3" : "Filefind.Command2"))
        return;
    const int row = selectedRow();
    std::u32string path;
    if (row >= 0) {
        // A name the editor would read as another path, or receive as Enter or Tab keys, is
        // never typed; the finder stays for another choice.
        if (os_.files.Openable(matches_->dir(row), matches_->name(row)) !=
            platform::ByTypedPath::Opens) {
            os_.msg.MsgBox(cannotOpen(matches_->shownPath(row).toStdU32String()),
                           platform::MsgBoxStyle::Exclamation, "");
            return;
        }
        path = matches_->shownPath(row).toStdU32String();
    }
    // The path as shown: every character of it typed as itself, whatever the script syntax
    // would make of it. All of it or none: no Enter into a name typed in part. write.exe asks
    // about unsaved changes only after its Open dialog, and the user answers: the leading
    // answer letter lands in the dialog's name box, which Alt+T, Alt+N and Del clear.
    const editor_link::Piece open =
        editor_link::Piece::around(save ? "%(FO)Y%(TN){DEL}" : "%(FO)N%(TN){DEL}", path, "~");
    if (editor_.run("Loading the found document", {open}) == editor_link::Outcome::Typed)
        editor_.handOn();
    accept();
}

void Filefind::exitClicked() {
    // Closing first sets closed_ through done(), so a walk still on the stack stops at its next
    // test.
    accept();
    editor_.run();
    editor_.handOn();
}

void Filefind::deleteClicked() {
    const int row = selectedRow();
    platform::MessageBoxes& msg = os_.msg;
    if (row < 0) {
        msg.MsgBox(kNoneToDelete, platform::MsgBoxStyle::Ok, "");
        return;
    }
    // The row's own file, held before the question: what the list shows is never read back.
    const platform::FoundDir dir = matches_->dir(row);
    const std::string name = matches_->name(row);
    if (msg.MsgBox(deleteQuestion(matches_->shownPath(row).toStdU32String()),
                   platform::MsgBoxStyle::YesNo, "") != platform::IDYES)
        return;
    // A file that cannot be deleted is not reported: the fresh list shows what is there.
    [[maybe_unused]] const platform::FsResult shownByTheList = os_.files.Kill(dir, name);
    if (closed_) return;
    cmdGo_->click();  // the list shown afresh; nothing while a search runs
}

void Filefind::driveChosen(char letter) {
    const std::string drive{letter, ':'};
    platform::FsResult code = dir1_->setPath(drive);
    if (code == platform::FsResult::DiskNotReady || code == platform::FsResult::DeviceUnavailable) {
        os_.msg.MsgBox(kNotReady, platform::MsgBoxStyle::Exclamation, "");
        // Once more, for a disk put in meanwhile; then the lists stay where they were.
        code = dir1_->setPath(drive);
    }
    if (code != platform::FsResult::Ok && !dir1_->path().empty())
        drive1_->setDrive(dir1_->path()[0]);
}

void Filefind::keyPressEvent(QKeyEvent* event) {
    if (!dialogs::escapeClicks(*event, *cmdExit_)) QDialog::keyPressEvent(event);
}

bool Filefind::filterKey(QKeyEvent* event) {
    const QString t = event->text();
    if (t != QLatin1String("\\") && t != QLatin1String(":")) return false;
    os_.msg.MsgBox(kPathInFilter, platform::MsgBoxStyle::Exclamation, "");
    if (t == QLatin1String("\\") && !closed_) {
        // The focus passes through the filter box to the match list, the filter as it was,
        // so the next key goes to the list, not into the mask.
        text1_->setFocus(Qt::ShortcutFocusReason);
        list1_->setFocus(Qt::ShortcutFocusReason);
    }
    return true;
}

bool Filefind::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text1_) {
        if (event->type() == QEvent::KeyPress) return filterKey(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::FocusIn) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Moving to the box selects the mask so typing replaces it; coming back from a
            // message box does not.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                // The line edit handles this event after the filter, so the selection waits for
                // the event loop to come round.
                QPointer<QLineEdit> box(text1_);
                QTimer::singleShot(0, this, [box] {
                    if (box) box->selectAll();
                });
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void openFilefind(QWidget* owner, editor_link::EditorLink& editor, Services services) {
    // The first search lets the bar's events run before the finder is modal; a second
    // finder is not opened from inside it.
    static bool opening = false;
    if (opening) return;
    opening = true;
    {
        Filefind box(editor, services, owner);
        box.load();
        box.exec();
    }
    opening = false;
}

}  // namespace ks::file_utils
