// SPDX-License-Identifier: GPL-3.0-or-later
#include "launchers/run_box.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

#include "dialogs/form.h"
#include "dialogs/frame_painter.h"
#include "editor_link/editor_link.h"

namespace ks::launchers {

namespace {

// In twips, like the child rectangles. The text box and Cancel both end at 5865 (1530 + 4335, 4440
// + 1425), leaving 75 at the right; the buttons end at 915 (510 + 405), leaving 60 below.
constexpr int kClientWidth = 5940;
constexpr int kClientHeight = 975;

using dialogs::q;
using dialogs::setTwips;

}  // namespace

RunBox::RunBox(editor_link::EditorLink& editor, RunBoxServices services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      editor_(editor),
      msg_(services.msg),
      life_(*this, services.screen, runBoxPosition) {
    dialogs::setUpForm(*this, "RunBox", kRunBoxCaption, kClientWidth, kClientHeight);

    runtext_ = new QLineEdit(this);
    runtext_->setObjectName(QStringLiteral("Runtext"));
    runtext_->setAccessibleName(QStringLiteral("Command Line"));
    QPalette white = runtext_->palette();
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Text, Qt::black);
    runtext_->setPalette(white);
    setTwips(runtext_, 1530, 120, 4335, 315);
    // A line edit cuts what it takes at 32767 characters without a word; a pasted command line
    // is run whole or refused by the launch, never run cut.
    runtext_->setMaxLength(std::numeric_limits<int>::max());

    command1_ = new QPushButton(q("&Run"), this);
    command1_->setObjectName(QStringLiteral("Command1"));
    command1_->setAccessibleName(QStringLiteral("Run"));
    command1_->setDefault(true);
    setTwips(command1_, 60, 510, 4335, 405);

    command2_ = new QPushButton(q("&Cancel"), this);
    command2_->setObjectName(QStringLiteral("Command2"));
    command2_->setAccessibleName(QStringLiteral("Cancel"));
    setTwips(command2_, 4440, 510, 1425, 405);

    auto* label1 = new QLabel(q("Command &Line:"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setBuddy(runtext_);
    setTwips(label1, 60, 150, 1335, 285);

    setTabOrder(runtext_, command1_);
    setTabOrder(command1_, command2_);
    runtext_->setFocus();

    connect(command1_, &QPushButton::clicked, this, &RunBox::runClicked);
    connect(command2_, &QPushButton::clicked, this, &RunBox::cancelClicked);
}

void RunBox::load() { life_.load(); }

void RunBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    life_.shown();
}

void RunBox::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    dialogs::paintFrames(*this, {command1_, command2_}, {runtext_});
}

void RunBox::keyPressEvent(QKeyEvent* event) {
    // Cancel's key, so Esc hands the keyboard back like a click does.
    if (!dialogs::escapeClicks(*event, *command2_)) QDialog::keyPressEvent(event);
}

void RunBox::runClicked() {
    // Command lines are the locale's bytes, so any file name can be run; only keystroke
    // scripts are cp1252.
    // A program's arguments end at a NUL: the word holding one would reach it cut short.
    if (runtext_->text().contains(QChar(0))) {
        msg_.MsgBox(kHoldsNul, platform::MsgBoxStyle::Exclamation, "");
        return;  // the box stays, with the line to mend
    }
    const std::string commandLine = runtext_->text().toLocal8Bit().toStdString();
    if (!editor_link::started(editor_.launch(commandLine, platform::SW_SHOWNORMAL)))
        msg_.MsgBox(kErroneous, platform::MsgBoxStyle::Exclamation, "");
    accept();
    handOnToTheEditor();
}

void RunBox::cancelClicked() {
    reject();
    handOnToTheEditor();
}

void RunBox::handOnToTheEditor() {
    // The window manager moves the focus off the closed box in its own time, to a window of its
    // choice. A window switch (Alt+Tab) that reaches it while the box is still there switches
    // back to the bar, and one from the editor switches away from it. So the switch waits for
    // the focus to come back to the bar; where it went to another program's window instead (as
    // like as not the editor), the editor is activated.
    if (QWidget* bar = parentWidget(); bar && bar->isVisible()) {
        QElapsedTimer waited;
        waited.start();
        while (QApplication::activeWindow() != bar->window() && waited.elapsed() < 500 &&
               !QApplication::activePopupWidget())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        // A menu of the bar the user opened meanwhile keeps the keyboard: a switch would
        // close it under the pointer.
        if (QApplication::activePopupWidget()) return;
        if (QApplication::activeWindow() != bar->window()) {
            if (const platform::Hwnd editor = editor_.lookUp()) {
                editor_.typeInto(editor, {}, {});
                return;
            }
        }
    }
    editor_.handOn();
}

void openRunBox(QWidget* owner, editor_link::EditorLink& editor, RunBoxServices services) {
    RunBox box(editor, services, owner);
    box.load();
    box.exec();
}

}  // namespace ks::launchers
