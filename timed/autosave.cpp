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

constexpr int kMinutes[kSaveTimers] = {3, 5, 8, 12};

// Minutes between saves for Savetimer i; 0 for no such timer.
int saveMinutes(int timerIndex) {
    return timerIndex >= 0 && timerIndex < kSaveTimers ? kMinutes[timerIndex] : 0;
}

// An open menu of the bar holds the keyboard (and the pointer) grabbed: keys typed now would
// go into the grab, and the editor would get nothing.
bool barHoldsAGrab() {
    return QApplication::activePopupWidget() != nullptr || QWidget::keyboardGrabber() != nullptr ||
           QWidget::mouseGrabber() != nullptr;
}

constexpr int kPutOffMs = 100;

}  // namespace

AutoSave::AutoSave(QWidget& bar, QMenu& title, const std::array<QAction*, kSaveTimers + 1>& items,
                   const std::array<QTimer*, kSaveTimers>& timers, editor_link::EditorLink& editor)
    : QObject(&bar), bar_(bar), title_(title), items_(items), timers_(timers), editor_(editor) {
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
    for (int i = 0; i < kSaveTimers; ++i) {
        if (i == index)
            timers_[i]->start();  // a fresh minute, also for the running one
        else
            timers_[i]->stop();
    }
    title_.setTitle(cp1252::toQString(kAutoSaveTitles[index]));
    for (int i = 0; i <= kOffItem; ++i) items_[i]->setChecked(i == index);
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
    // The save as the chosen editor has it: Ctrl+S where Alt+F, S would be nothing.
    const auto keys = editor_.piecesOf("AutoSave", kSaveScript);
    if (!keys) return;
    const platform::Hwnd window = editor_.lookUp();
    if (window == 0) return;  // no offer: the user did not ask for anything
    // A save not typed whole is tried again at the next tick: the counter stays where it is.
    if (editor_.typeInto(window, "AutoSave", *keys) == editor_link::Outcome::Typed) counter_ = 0;
}

}  // namespace ks::timed
