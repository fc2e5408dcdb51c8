// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ruler above the text: the page's text width in its unit, with the current paragraph's
// indents and tab stops.

#include <QList>
#include <QWidget>

#include "standin/dialogs/format_dialogs.h"
#include "standin/document/page_layout.h"

namespace ks::standin {

class Ruler : public QWidget {
    Q_OBJECT
public:
    explicit Ruler(QWidget* parent);

    // What the ruler shows: origin is the x, in the ruler, of the text's left margin.
    void setMarks(const PageLayout& layout, const Indents& indents, const QList<TabStop>& stops,
                  int origin);
    const Indents& indents() const { return indents_; }
    const QList<TabStop>& stops() const { return stops_; }
    LengthUnit unit() const { return layout_.unit; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PageLayout layout_;
    Indents indents_;
    QList<TabStop> stops_;
    int origin_ = 0;
};

}  // namespace ks::standin
