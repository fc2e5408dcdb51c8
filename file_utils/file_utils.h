#pragma once
// The File Finder and the Make Directory box: wires their two menu items.

class QWidget;

namespace ks::editor_link {
class EditorLink;
}

namespace ks::file_utils {

void install(QWidget& bar, editor_link::EditorLink& editor);

}  // namespace ks::file_utils
