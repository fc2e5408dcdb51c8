// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QWidget>

#include "file_utils/file_utils.h"
#include "file_utils/filefind.h"
#include "file_utils/mkdir_box.h"

namespace ks::file_utils {

// Triggering either action opens its box with the bar passed as owner. The bar is also the
// connection context, so the handlers end with it; the editor and the objects behind services are
// held by reference and must outlive them.
form::Wiring install(QWidget& bar, const Controls& controls, editor_link::EditorLink& editor,
                     Services services) {
    form::Wiring wired;
    QObject::connect(controls.fileFinder, &QAction::triggered, &bar,
                     [&bar, &editor, services] { openFilefind(&bar, editor, services); });
    QObject::connect(controls.makeDirectory, &QAction::triggered, &bar,
                     [&bar, &editor, services] { showMkDirBox(&bar, editor, services); });
    wired.add(controls.fileFinder);
    wired.add(controls.makeDirectory);
    return wired;
}

}  // namespace ks::file_utils
