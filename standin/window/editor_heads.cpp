// SPDX-License-Identifier: GPL-3.0-or-later
// Header and Footer of the Document menu: the document's running head, edited in a dialog of
// its own; clearing its text removes it.
#include <QTextBlock>

#include "standin/dialogs/dialogs.h"
#include "standin/dialogs/running_head_dialog.h"
#include "standin/document/running_heads.h"
#include "standin/window/editor_window.h"

namespace ks::standin {

void EditorWindow::editHead(HeadKind kind) {
    const QString name =
        kind == HeadKind::Header ? QStringLiteral("header") : QStringLiteral("footer");
    report(name);
    QTextDocument& doc = doc_.text();
    // A new head starts in the look of the document's first paragraph, not the editor's own.
    RunningHeadDialog dlg(kind, runningHead(doc, kind), doc.defaultFont(), doc.begin().charFormat(),
                          doc_.layout.unit, this);
    if (runDialog(dlg) != QDialog::Accepted) {
        report(name + QStringLiteral("-cancelled"));
        return;
    }
    if (!dlg.hasText()) {
        if (runningHead(doc, kind)) doc.setModified(true);
        removeRunningHead(doc, kind);
        report(QStringLiteral("set-") + name, QStringLiteral("none"));
        return;
    }
    RunningHead& head = makeRunningHead(doc, kind);
    head.setContent(dlg.text());
    head.firstPage = dlg.firstPage();
    head.distance = dlg.distance();
    doc.setModified(true);
    report(QStringLiteral("set-") + name,
           head.toPlainText().replace(QChar::ObjectReplacementCharacter, QStringLiteral("(page)")));
}

}  // namespace ks::standin
