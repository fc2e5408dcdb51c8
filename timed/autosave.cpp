// SPDX-License-Identifier: GPL-3.0-or-later
#include "timed/autosave.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include "editor_link/editor_link.h"
#include "platform/cp1252.h"

namespace ks::timed {

namespace {

constexpr int kMinutes[4] = {3, 5, 8, 12};
constexpr const char* kTitles[5] = {"AutoSa&ve 3 Minutes", "AutoSa&ve 5 Minutes",
                                    "AutoSa&ve 8 Minutes", "AutoSa&ve 12 Minutes",
                                    "AutoSa&ve Is Off"};

QString itemName(const char* array, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(array)).arg(index);
}

// Minutes between saves for Savetimer i; 0 for no such timer.
int saveMinutes(int timerIndex) {
    return timerIndex >= 0 && timerIndex < 4 ? kMinutes[timerIndex] : 0;
}

// An open menu of the bar holds the keyboard (and the pointer) grabbed: keys typed now would
// go into the grab, and the editor would get nothing.
bool barHoldsAGrab() {
    return QApplication::activePopupWidget() != nullptr || QWidget::keyboardGrabber() != nullptr ||
           QWidget::mouseGrabber() != nullptr;
}

constexpr int kPutOffMs = 100;

}  // namespace

AutoSave::AutoSave(QWidget& bar, editor_link::EditorLink& editor)
    : QObject(&bar), bar_(bar), editor_(editor) {
    setObjectName(QStringLiteral("AutoSave"));
    putOff_ = new QTimer(this);
    putOff_->setInterval(kPutOffMs);
    connect(putOff_, &QTimer::timeout, this, [this] {
        if (barHoldsAGrab()) return;
        putOff_->stop();
        save();
    });
}

void AutoSave::choose(int index) {
    if (index < 0 || index > kOffItem) return;
    for (int i = 0; i < 4; ++i) {
        auto* timer = bar_.findChild<QTimer*>(itemName("Savetimer", i));
        if (!timer) continue;
        if (i == index)
            timer->start();  // a fresh minute, also for the running one
        else
            timer->stop();
    }
    if (auto* asvn = bar_.findChild<QMenu*>(QStringLiteral("asvn")))
        asvn->setTitle(cp1252::toQString(kTitles[index]));
    for (int i = 0; i <= kOffItem; ++i)
        if (auto* item = bar_.findChild<QAction*>(itemName("SvTime", i)))
            item->setChecked(i == index);
    counter_ = 0;
    putOff_->stop();
    editor_.run();
}

void AutoSave::tick(int index) {
    const int minutes = saveMinutes(index);
    if (minutes == 0) return;
    if (bar_.window()->isMinimized()) return;
    // Held at the interval while the editor is away, so the save is tried again at the next
    // tick and the counter cannot run on.
    if (counter_ < minutes) ++counter_;
    if (counter_ < minutes) return;
    // Put off until the menu has closed and let the keyboard go; the save happens then, once.
    if (putOff_->isActive()) return;
    if (barHoldsAGrab()) {
        putOff_->start();
        return;
    }
    save();
}

void AutoSave::save() {
    const platform::Hwnd window = editor_.lookUp();
    if (window == 0) return;                // no offer: the user did not ask for anything
    if (!editor_.activate(window)) return;  // tried again at the next tick
    editor_.send(kSaveScript);
    counter_ = 0;
}

}  // namespace ks::timed
