#include "bar/placement.h"

#include <QWidget>

#include "platform/units.h"

namespace ks::bar {

void moveHome(QWidget& bar, int screenWidthTwips) {
    const QPoint home = homePosition(screenWidthTwips, units::twips(bar.frameGeometry().width()));
    bar.move(units::px(home.x()), units::px(home.y()));
}

void install(QWidget& /*bar*/, editor_link::EditorLink& /*editor*/) {}

}  // namespace ks::bar
