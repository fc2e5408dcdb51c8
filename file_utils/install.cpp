#include <QAction>
#include <QWidget>

#include "file_utils/file_utils.h"
#include "file_utils/filefind.h"
#include "file_utils/mkdir_box.h"

namespace ks::file_utils {

void install(QWidget& bar, editor_link::EditorLink& editor) {
    if (auto* a = bar.findChild<QAction*>(QStringLiteral("Filesearch")))
        QObject::connect(a, &QAction::triggered, &bar,
                         [&bar, &editor] { openFilefind(&bar, editor); });
    if (auto* a = bar.findChild<QAction*>(QStringLiteral("mkdirectory")))
        QObject::connect(a, &QAction::triggered, &bar,
                         [&bar, &editor] { showMkDirBox(&bar, editor); });
}

}  // namespace ks::file_utils
