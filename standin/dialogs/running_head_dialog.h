// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Header and Footer dialogs of the Document menu: the head's paragraphs, edited as the
// body is, a button that puts in the page number, whether the head prints on the first page,
// and how far from the paper's edge it stands.

#include "standin/dialogs/format_dialogs.h"
#include "standin/document/running_heads.h"

class QCheckBox;
class QLineEdit;
class QTextEdit;

namespace ks::standin {

class RunningHeadDialog : public LengthDialog {
    Q_OBJECT
public:
    // now: the document's head, or nullptr when it has none; a new head is typed in look.
    RunningHeadDialog(HeadKind kind, const RunningHead* now, const QFont& font,
                      const QTextCharFormat& look, LengthUnit unit, QWidget* parent);

    QTextEdit* textBox() const { return text_; }
    const QTextDocument& text() const;
    bool hasText() const;
    bool firstPage() const;
    int distance() const { return distance_; }

protected:
    bool valid() override;

private:
    LengthUnit unit_;
    int distance_;
    QTextEdit* text_;
    QCheckBox* first_;
    QLineEdit* distanceBox_;
};

}  // namespace ks::standin
