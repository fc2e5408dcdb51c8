// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The question a save asks when the file on disk is no longer the one the document came from.
// Its default is Cancel, and its letters (Alt+W, Alt+U) are none that the bar's scripts type
// with Alt, so a save typed by the bar while it is open (AutoSave) answers nothing: the
// question waits for the user, and both versions stay as they are.

#include <QString>

class QWidget;

namespace ks::standin {

enum class ChangedAnswer { Cancel, Overwrite, SaveAs };

ChangedAnswer askChangedOnDisk(QWidget* parent, const QString& text);

}  // namespace ks::standin
