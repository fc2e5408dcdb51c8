// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bar's notice: a few words beside the bar on what a command did not do and why, with a
// line on standard error. It never takes the focus and holds up nothing: it goes after a while,
// when it is clicked, or once a later command has been carried out.

#include <QLabel>
#include <iosfwd>
#include <string>

#include "editor_link/editor_link.h"

class QTimer;

namespace ks::bar {

inline constexpr int kNoticeMs = 15000;
// Its accessible name; what it says is its description, and a screen reader is alerted.
inline constexpr const char* kNoticeName = "Not carried out";

class Notice : public QLabel, public editor_link::Notices {
public:
    // err takes each notice as a line of its own.
    Notice(QWidget& bar, std::ostream& err);

    void notCarriedOut(const std::string& text) override;
    void carriedOut() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Beside the bar, on the side the screen has room for.
    void place();

    QWidget& bar_;
    std::ostream& err_;
    QTimer* expiry_;
};

}  // namespace ks::bar
