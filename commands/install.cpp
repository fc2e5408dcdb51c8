#include "commands/commands.h"

namespace ks::commands {

void install(QWidget& /*bar*/, editor_link::EditorLink& /*editor*/) {}

}  // namespace ks::commands
