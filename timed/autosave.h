// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// AutoSave: the SvTime submenu picks one of the one-minute timers Savetimer (or none); the
// enabled one counts minutes towards the next "%(FS)".

#include <QObject>
#include <array>
#include <cstdint>

class QAction;
class QMenu;
class QTimer;
class QWidget;

namespace ks::editor_link {
class EditorLink;
}

namespace ks::timed {

inline constexpr int kSaveTimers = 4;
inline constexpr int kOffItem = kSaveTimers;  // SvTime(4) turns the saves off
inline constexpr int kDefaultInterval = 1;    // 5 minutes, chosen when the bar starts
inline constexpr int kSaveTickMs = 60000;
inline constexpr const char* kSaveScript = "%(FS)";
// The SvTime items, then the submenu's title for each.
inline constexpr std::array<const char*, kSaveTimers + 1> kIntervalCaptions{"&3", "&5", "&8", "&12",
                                                                            "&Off"};
inline constexpr std::array<const char*, kSaveTimers + 1> kAutoSaveTitles{
    "AutoSa&ve 3 Minutes", "AutoSa&ve 5 Minutes", "AutoSa&ve 8 Minutes", "AutoSa&ve 12 Minutes",
    "AutoSa&ve Is Off"};

class AutoSave : public QObject {
public:
    AutoSave(QWidget& bar, QMenu& title, const std::array<QAction*, kSaveTimers + 1>& items,
             const std::array<QTimer*, kSaveTimers>& timers, editor_link::EditorLink& editor);

    // Click of SvTime(index).
    void choose(int index);
    // Tick of Savetimer(index).
    void tick(int index);

private:
    // The save of a tick: activate the editor and type the save script.
    void save();

    QWidget& bar_;
    QMenu& title_;
    std::array<QAction*, kSaveTimers + 1> items_;
    std::array<QTimer*, kSaveTimers> timers_;
    QTimer* putOff_ = nullptr;  // runs while a due save waits for the bar's menu to close
    editor_link::EditorLink& editor_;
    // Minutes since the last save or choice; it never exceeds the chosen interval.
    std::int16_t counter_ = 0;
};

}  // namespace ks::timed
