// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Key routing: one application-wide filter takes every key event of the editor once and
// carries out mnemonics, shortcuts and function keys itself, with or without Shift, rather than
// through Qt's shortcut map (the bar's letters arrive in the case the script wrote them). Keys
// typed ahead of a dialog are handed to it, and keys that arrive while a dialog closes are held
// until the next thing is on screen, so each reaches the window it was typed for.

#include <QEvent>
#include <QKeyCombination>
#include <QObject>
#include <QPointer>
#include <deque>
#include <memory>

class QKeyEvent;
class QWidget;

namespace ks::standin {

class EditorWindow;
class MenuBar;

class KeyRouter : public QObject {
    Q_OBJECT
public:
    // Routes the keys of window and of its dialogs; owned by window.
    KeyRouter(EditorWindow& window, MenuBar& bar);
    ~KeyRouter() override;

    bool keysPending() const { return !held_.empty(); }  // keys held while a dialog closed

signals:
    // Each key event the editor takes, once, before it is carried out (held keys when they are
    // handed on).
    void keySeen(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct KeySeen {
        QEvent::Type type = QEvent::None;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        QString text;
        quint64 timestamp = 0;
    };

    bool route(QKeyEvent* key);
    bool runShortcut(QKeyCombination keys);
    void hold(const QKeyEvent& key);
    void replayHeld();
    void scheduleReplay();
    bool openMenuByLetter(QChar letter);
    void moveArmed(int step);

    EditorWindow& window_;
    MenuBar& bar_;
    // Propagation hands one key event to several receivers; it is reported and routed once.
    const QEvent* lastEvent_ = nullptr;
    QPointer<QObject> lastReceiver_;
    KeySeen lastKey_;
    const QEvent* redispatched_ = nullptr;
    // Keys that arrived while a dialog was closing, in order, delivered once the next thing is
    // on screen; later keys queue behind them.
    std::deque<std::unique_ptr<QKeyEvent>> held_;
    bool replayScheduled_ = false;
    const QEvent* replaying_ = nullptr;
};

}  // namespace ks::standin
