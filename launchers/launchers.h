#pragma once
// Accessory launchers and the Run box: wires the Runners submenu.

class QWidget;

namespace ks::editor_link {
class EditorLink;
}

namespace ks::launchers {

void install(QWidget& bar, editor_link::EditorLink& editor);

}  // namespace ks::launchers
