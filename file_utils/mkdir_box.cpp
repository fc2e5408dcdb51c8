// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_utils/mkdir_box.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "dialogs/form.h"
#include "dialogs/frame_painter.h"
#include "editor_link/editor_link.h"
#include "file_utils/dir_list.h"
#include "file_utils/mkdir_rules.h"
#include "form/controls.h"
#include "platform/fonts.h"

namespace ks::file_utils {

namespace {

using dialogs::q;
using dialogs::setTwips;

// Builds the Make Directory window from a table of five drive rows and runs it without blocking. A
// click on a row's button joins the row's prefix to the typed text, asks the file system for the
// directory, reports a failure and refreshes the directory list. Picking a drive moves that list,
// and on failure the drive list returns to the drive the directory list kept. Callers go through
// showMkDirBox, which brings back a visible box or constructs, loads and shows a new one, in that
// order.
constexpr int kClientWidth = 8370;
constexpr int kClientHeight = 2955;

struct RowSpec {
    const char* label;
    const char* caption;
    int labelLeft, labelTop, labelWidth;
    const char* box;
    const char* button;
    const char* prefix;
    int top;
};

// The order matters beyond layout: it sets the tab order, row 0 takes the first focus, and
// paintEvent picks rows by index.
constexpr std::array<RowSpec, 5> kRows{{
    {"Label3", "&C:\\", 180, 180, 315, "Text1", "mkc", "c:\\", 150},
    {"Label4", "&D:\\", 150, 540, 345, "Text2", "mkd", "d:\\", 510},
    {"Label5", "&E:\\", 180, 900, 315, "Text3", "mke", "e:\\", 870},
    {"Label1", "&A:\\", 180, 1500, 315, "Text4", "mka", "a:\\", 1470},
    {"Label2", "&B:\\", 180, 1890, 315, "Text5", "mkb", "b:\\", 1830},
}};

// "c:\\" -> "C:"
QString driveName(const char* prefix) {
    return QString(QLatin1Char(prefix[0])).toUpper() + QLatin1Char(':');
}

}  // namespace

MkDirBox::MkDirBox(editor_link::EditorLink& editor, Services services, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      editor_(editor),
      os_(services),
      life_(*this, services.screen, mkDirBoxPosition) {
    platform::FileSystem& files = os_.files;
    dialogs::setUpForm(*this, "MkDirBox", kMkDirCaption, kClientWidth, kClientHeight);

    std::vector<QWidget*> order;
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        const RowSpec& s = kRows[i];
        auto* box = new QLineEdit(this);
        box->setObjectName(QLatin1String(s.box));
        box->setFont(fonts::font("MS Sans Serif", 8.25));
        box->setAccessibleName(QStringLiteral("Path on %1").arg(driveName(s.prefix)));
        setTwips(box, 540, s.top, 4545, 285);
        box->installEventFilter(this);

        auto* btn = new QPushButton(QStringLiteral("Make"), this);
        btn->setObjectName(QLatin1String(s.button));
        btn->setAccessibleName(QStringLiteral("Make on %1").arg(driveName(s.prefix)));
        // Outside a QDialog a push button starts without autoDefault, and then Enter would not
        // press it even with the focus.
        btn->setAutoDefault(true);
        setTwips(btn, 5190, s.top, 1155, 285);
        btn->installEventFilter(this);

        auto* label = new QLabel(q(s.caption), this);
        label->setObjectName(QLatin1String(s.label));
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        label->setBuddy(box);
        setTwips(label, s.labelLeft, s.labelTop, s.labelWidth, 225);

        rows_[i] = {s.prefix, box, btn};
        order.push_back(box);
        order.push_back(btn);
        // The index is captured by value, so each button finds its own row when it is clicked.
        connect(btn, &QPushButton::clicked, this, [this, i] { make(rows_[i]); });
    }

    cancel_ = new QPushButton(q("E&xit"), this);
    cancel_->setObjectName(QStringLiteral("Cancel"));
    cancel_->setAccessibleName(QStringLiteral("Exit"));
    cancel_->setAutoDefault(true);
    setTwips(cancel_, 5190, 2460, 1155, 345);
    order.push_back(cancel_);

    auto* help = new QLabel(q(kHelpText), this);
    help->setObjectName(QStringLiteral("Label6"));
    help->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    help->setWordWrap(true);
    QPalette blue = help->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 128));
    help->setPalette(blue);
    setTwips(help, 750, 2430, 3675, 435);

    for (int i = 0; i < 2; ++i) {
        linea_[i] = new QWidget(this);
        linea_[i]->setObjectName(form::arrayName("Linea", i));
        // The first line, at 1320, falls between row E, which ends at 870 + 285 = 1155, and row A
        // at 1470; the second, at 2280, lies below row B, which ends at 1830 + 285 = 2115.
        setTwips(linea_[i], 120, i == 0 ? 1320 : 2280, 6255, 15);
    }

    dir1_ = new DirList(files, this);
    dir1_->setObjectName(QStringLiteral("Dir1"));
    dir1_->setAccessibleName(QStringLiteral("Verify"));
    setTwips(dir1_, 6510, 420, 1725, 1830);
    order.push_back(dir1_);

    drive1_ = new DriveList(files, this);
    drive1_->setObjectName(QStringLiteral("Drive1"));
    drive1_->setAccessibleName(QStringLiteral("Drive"));
    setTwips(drive1_, 6510, 2460, 1725, 315);
    order.push_back(drive1_);

    auto* ver = new QLabel(q("&Verify"), this);
    ver->setObjectName(QStringLiteral("lblVer"));
    ver->setBuddy(dir1_);
    setTwips(ver, 6510, 150, 1665, 225);

    // Tab goes from each path to its own button, row by row, then to Exit, the directory list and
    // the drive list.
    for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
    rows_[0].box->setFocus();

    const platform::DosPath here = files.CurDir();
    // The drive letter is read back from the list's own path. If there is no current directory, or
    // the list does not accept it, the drive list stays as constructed.
    if (!here.empty() && dir1_->setPath(here) == platform::FsResult::Ok)
        drive1_->setDrive(dir1_->path()[0]);

    connect(cancel_, &QPushButton::clicked, this, &MkDirBox::exitClicked);
    // Connected after the setDrive call above, so that setting the starting drive cannot run
    // driveChosen.
    connect(drive1_, &DriveList::driveChosen, this, &MkDirBox::driveChosen);
}

void MkDirBox::load() { life_.load(); }

void MkDirBox::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    life_.shown();
}

void MkDirBox::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // Around a strip one pixel high the sunken frame is an etched line.
    dialogs::paintFrames(
        *this, {rows_[3].make, rows_[4].make, rows_[0].make, rows_[1].make, rows_[2].make, cancel_},
        {rows_[0].box, rows_[1].box, rows_[2].box, rows_[3].box, rows_[4].box, linea_[0], linea_[1],
         dir1_, drive1_});
}

void MkDirBox::make(const Row& row) {
    platform::MessageBoxes& msg = os_.msg;
    const std::string path = mkdirPath(row.prefix, row.box->text().toStdString());
    // Empty means the text held a colon, and MkDir is not called. A box left blank is not caught
    // here: its path is the bare prefix, such as c:\, and goes to MkDir.
    if (path.empty()) {
        msg.MsgBox(kDriveInBox, platform::MsgBoxStyle::Exclamation, kColonTitle);
    } else if (const auto m = mkdirMessage(os_.files.MkDir(path))) {
        msg.MsgBox(m->text, m->style, m->title);
    }
    // Runs after a refusal or a failure too, not just after a directory was made.
    dir1_->refresh();
}

void MkDirBox::exitClicked() {
    // Taken out before close(), which schedules this box for deletion when WA_DeleteOnClose is
    // set; nothing after that call touches a member.
    editor_link::EditorLink& editor = editor_;
    close();
    editor.run();
}

void MkDirBox::driveChosen(char letter) {
    // The letter d becomes "d:". Only the two device codes below bring a message; any other
    // failure just sets the drive list back. If D: is not ready and the directory list still holds
    // a path on C:, the drive list ends on C: again.
    const platform::FsResult code = dir1_->setPath(std::string{letter, ':'});
    if (code == platform::FsResult::DiskNotReady || code == platform::FsResult::DeviceUnavailable) {
        os_.msg.MsgBox(kNotReady, platform::MsgBoxStyle::Exclamation, "");
        dir1_->refresh();
        drive1_->refresh();
    }
    // The drive list shows the drive of the directory the Verify list kept.
    if (code != platform::FsResult::Ok && !dir1_->path().empty())
        drive1_->setDrive(dir1_->path()[0]);
}

void MkDirBox::keyPressEvent(QKeyEvent* event) {
    if (!dialogs::escapeClicks(*event, *cancel_)) QWidget::keyPressEvent(event);
}

// Installed on the path boxes and Make buttons, so it sees a key before they do. Returning true
// swallows the colon, which therefore never enters the text. A paste makes no ":" key press and
// passes through; make() meets that colon later through mkdirPath.
bool MkDirBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->text() == QLatin1String(":")) {
        for (const Row& r : rows_) {
            if (watched == r.box) {
                os_.msg.MsgBox(kDriveInBox, platform::MsgBoxStyle::Exclamation, kColonTitle);
                return true;
            }
            if (watched == r.make) {
                os_.msg.MsgBox(kDriveAtButton, platform::MsgBoxStyle::Exclamation, kColonTitle);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void showMkDirBox(QWidget* owner, editor_link::EditorLink& editor, Services services) {
    // A box closed a moment ago waits for its deletion; it is not the one to bring back.
    for (MkDirBox* open : owner->findChildren<MkDirBox*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!open->isVisible()) continue;
        // A minimized window still counts as visible, and raising it would not restore it.
        if (open->isMinimized()) open->showNormal();
        open->raise();
        open->activateWindow();
        return;
    }
    auto* box = new MkDirBox(editor, services, owner);
    // From here the box manages its own end: closing it deletes it, and as a child it also goes
    // when its owner is destroyed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->load();
    box->show();
}

}  // namespace ks::file_utils
