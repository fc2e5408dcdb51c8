// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QWidget>

#include "file_utils/file_utils.h"
#include "file_utils/filefind.h"
#include "file_utils/mkdir_box.h"

namespace ks::file_utils {

editor_link::Wiring install(QWidget& bar, editor_link::EditorLink& editor) {
    editor_link::Wiring wired;
    if (auto* a = bar.findChild<QAction*>(QStringLiteral("Filesearch"))) {
        QObject::connect(a, &QAction::triggered, &bar,
                         [&bar, &editor] { openFilefind(&bar, editor); });
        wired.add(a);
    }
    if (auto* a = bar.findChild<QAction*>(QStringLiteral("mkdirectory"))) {
        QObject::connect(a, &QAction::triggered, &bar,
                         [&bar, &editor] { showMkDirBox(&bar, editor); });
        wired.add(a);
    }
    return wired;
}

}  // namespace ks::file_utils
