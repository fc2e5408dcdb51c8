// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// AutoSave: the SvTime submenu picks one of the four one-minute timers Savetimer 0..3 (or
// none); the enabled one counts minutes towards the next "%(FS)".

#include <QObject>
#include <cstdint>

class QTimer;
class QWidget;

namespace ks::editor_link {
class EditorLink;
}

namespace ks::timed {

inline constexpr int kOffItem = 4;
inline constexpr const char* kSaveScript = "%(FS)";

class AutoSave : public QObject {
public:
    AutoSave(QWidget& bar, editor_link::EditorLink& editor);

    // Click of SvTime(index).
    void choose(int index);
    // Tick of Savetimer(index).
    void tick(int index);

private:
    // The save of a tick: activate the editor and type the save script.
    void save();

    QWidget& bar_;
    QTimer* putOff_ = nullptr;  // runs while a due save waits for the bar's menu to close
    editor_link::EditorLink& editor_;
    // Minutes since the last save or choice; it never exceeds the chosen interval.
    std::int16_t counter_ = 0;
};

}  // namespace ks::timed
