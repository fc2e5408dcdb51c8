// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every dialog does alike from its making to its closing: its form (a fixed client size
// in twips, the dialogs' font, light grey), its place by a rule at load and again once the
// window manager has framed it, the frame depth set at load, and Esc as its exit button's key.

#include <QPoint>

#include "dialogs/placement.h"

class QKeyEvent;
class QPushButton;
class QWidget;

namespace ks::platform {
class Screen;
}

namespace ks::dialogs {

// The form itself: object name, caption (cp1252) and client size in twips, fixed.
void setUpForm(QWidget& form, const char* objectName, const char* caption, int widthTwips,
               int heightTwips);

// A dialog's place on the screen through its life.
class LifeCycle {
public:
    LifeCycle(QWidget& dialog, platform::Screen& screen, PlaceRule rule);

    // The load event: moves the dialog by its outer size and sets the frame depth to 1.
    void load();
    // From the dialog's show event: the load placed it by its client size; once framed, its
    // place is reckoned again with the outer size. Only the first show does this.
    void shown();
    // Its place now, in pixels.
    QPoint position() const;

private:
    QWidget& dialog_;
    platform::Screen& screen_;
    PlaceRule rule_;
    bool frameSettled_ = false;
};

// Esc alone is the exit button's key: clicks it and returns true. The window frame's close
// button still closes without it.
bool escapeClicks(const QKeyEvent& event, QPushButton& exit);

}  // namespace ks::dialogs
