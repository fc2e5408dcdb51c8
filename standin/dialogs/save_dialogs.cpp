// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin/dialogs/save_dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "standin/dialogs/dialogs.h"

namespace ks::standin {

// Puts one question with three buttons and returns the answer picked. A single table ties each
// caption to its object name, role and ChangedAnswer. A click ends the dialog with that answer as
// its result code, and the code is cast back after runDialog. Escape rejects the dialog with code
// 0, which is also the value of Cancel, so Cancel has to stay the first enumerator.
ChangedAnswer askChangedOnDisk(QWidget* parent, const QString& text) {
    QDialog q(parent);
    q.setObjectName(QStringLiteral("changedOnDisk"));
    q.setWindowTitle(QStringLiteral("Write"));
    auto* layout = new QVBoxLayout(&q);
    auto* label = new QLabel(text, &q);
    label->setObjectName(QStringLiteral("text"));
    // Without this the label would guess the format, and a text holding something like <b> could
    // be shown as markup.
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    auto* box = new QDialogButtonBox(&q);
    const struct {
        const char* caption;
        const char* name;
        ChangedAnswer answer;
        QDialogButtonBox::ButtonRole role;
    } buttons[] = {
        {"Over&write", "overwrite", ChangedAnswer::Overwrite, QDialogButtonBox::DestructiveRole},
        {"Save &Under Another Name...", "saveAs", ChangedAnswer::SaveAs,
         QDialogButtonBox::ActionRole},
        {"Cancel", "cancel", ChangedAnswer::Cancel, QDialogButtonBox::RejectRole},
    };
    for (const auto& b : buttons) {
        auto* button = box->addButton(QString::fromLatin1(b.caption), b.role);
        button->setObjectName(QString::fromLatin1(b.name));
        // Push buttons in a dialog are auto-default, so the one with the focus would take Enter
        // away from Cancel.
        button->setAutoDefault(false);
        QObject::connect(button, &QPushButton::clicked, &q,
                         [&q, answer = b.answer] { q.done(static_cast<int>(answer)); });
        // Enter keeps both versions.
        if (b.answer == ChangedAnswer::Cancel) button->setDefault(true);
    }
    layout->addWidget(box);
    return static_cast<ChangedAnswer>(runDialog(q));
}

}  // namespace ks::standin
