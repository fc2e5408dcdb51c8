// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMenuBar>
#include <QPointer>

namespace ks::standin {

// A menu bar that can be "selected" (F10): one title highlighted, no menu open.
class MenuBar : public QMenuBar {
    Q_OBJECT
public:
    using QMenuBar::QMenuBar;
    QAction* armed() const { return armed_; }
    void arm(QAction* action);

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;

private:
    QPointer<QAction> armed_;
};

}  // namespace ks::standin
