// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin/window/key_router.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include "standin/dialogs/dialogs.h"
#include "standin/window/editor_window.h"

namespace ks::standin {

namespace {

constexpr Qt::KeyboardModifiers kMods =
    Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;

// The letter or digit a key stands for, whatever Shift did to its text.
QChar letterOf(const QKeyEvent* e) {
    const int k = e->key();
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9))
        return QChar(static_cast<char16_t>(k));
    const QString t = e->text();
    if (t.size() == 1 && t[0].isLetterOrNumber()) return t[0].toUpper();
    return {};
}

bool isModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
           key == Qt::Key_Meta || key == Qt::Key_AltGr;
}

bool isFunctionKey(int key) { return key >= Qt::Key_F1 && key <= Qt::Key_F35; }

bool belongsTo(const QObject* object, const QObject* owner) {
    for (const QObject* p = object; p; p = p->parent())
        if (p == owner) return true;
    return false;
}

}  // namespace

KeyRouter::KeyRouter(EditorWindow& window, MenuBar& bar) : window_(window), bar_(bar) {
    qApp->installEventFilter(this);
    setDialogReturnedHook([this] {
        if (!held_.empty()) scheduleReplay();
    });
}

KeyRouter::~KeyRouter() {
    setDialogReturnedHook({});
    qApp->removeEventFilter(this);
}

bool KeyRouter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride) {
        // Keep Qt's shortcut map (menu bar mnemonics, label buddies, Alt-alone) out of the
        // way: every Alt, Ctrl and function key is a plain key event for the router.
        auto* k = static_cast<QKeyEvent*>(event);
        if (!belongsTo(watched, &window_)) return false;
        if ((k->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) || isFunctionKey(k->key())) {
            event->accept();
            return true;
        }
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    if (!watched->isWidgetType() || event == redispatched_ || !belongsTo(watched, &window_))
        return false;
    // The same event propagating to a parent. Qt builds each key event in the same place, so
    // the address alone does not tell a new event from the last one.
    auto* k = static_cast<QKeyEvent*>(event);
    if (event == lastEvent_ && lastReceiver_ && watched != lastReceiver_ &&
        belongsTo(lastReceiver_, watched) && k->type() == lastKey_.type &&
        k->key() == lastKey_.key && k->modifiers() == lastKey_.modifiers &&
        k->text() == lastKey_.text && k->timestamp() == lastKey_.timestamp)
        return false;
    if (event != replaying_ && (!held_.empty() || dialogClosing())) {
        hold(*k);
        return true;
    }
    if (QDialog* dialog = currentDialog();
        dialog && !belongsTo(watched, dialog) && !QApplication::activePopupWidget()) {
        // Typed ahead of the dialog: it belongs to the dialog, as the keyboard queue would have
        // delivered it there.
        QKeyEvent forwarded(k->type(), k->key(), k->modifiers(), k->nativeScanCode(),
                            k->nativeVirtualKey(), k->nativeModifiers(), k->text(),
                            k->isAutoRepeat(), k->count());
        QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
        const QEvent* outer = replaying_;
        replaying_ = &forwarded;  // already in its place in the key order
        QCoreApplication::sendEvent(target, &forwarded);
        replaying_ = outer;
        return true;
    }
    lastEvent_ = event;
    lastReceiver_ = watched;
    lastKey_ = {k->type(), k->key(), k->modifiers(), k->text(), k->timestamp()};
    emit keySeen(*k);
    if (type == QEvent::KeyRelease) return false;
    return route(k);
}

void KeyRouter::scheduleReplay() {
    if (replayScheduled_) return;
    replayScheduled_ = true;
    QTimer::singleShot(0, this, &KeyRouter::replayHeld);
}

void KeyRouter::hold(const QKeyEvent& k) {
    held_.push_back(std::make_unique<QKeyEvent>(
        k.type(), k.key(), k.modifiers(), k.nativeScanCode(), k.nativeVirtualKey(),
        k.nativeModifiers(), k.text(), k.isAutoRepeat(), k.count()));
    if (!dialogClosing()) scheduleReplay();
}

// One held key per event-loop turn, the next one scheduled before this one is delivered: a
// key that opens a dialog runs that dialog's loop inside sendEvent, and the keys after it
// must reach the dialog from there.
void KeyRouter::replayHeld() {
    replayScheduled_ = false;
    if (held_.empty() || dialogClosing()) return;
    const std::unique_ptr<QKeyEvent> k = std::move(held_.front());
    held_.pop_front();
    if (!held_.empty()) scheduleReplay();
    QWidget* target = QApplication::activePopupWidget();
    if (target && target->focusWidget()) target = target->focusWidget();
    if (!target) target = QApplication::focusWidget();
    // The focus may still be in the window that just closed: the keys are for what is open now.
    if (target && !target->isVisible()) target = nullptr;
    if (!target) {
        QWidget* front = currentDialog() ? currentDialog() : static_cast<QWidget*>(&window_);
        target = front->focusWidget() ? front->focusWidget() : front;
    }
    // Delivered through this filter, which reports and routes it.
    const QEvent* outer = replaying_;
    replaying_ = k.get();
    QCoreApplication::sendEvent(target, k.get());
    replaying_ = outer;
}

bool KeyRouter::route(QKeyEvent* k) {
    const auto mods = k->modifiers() & kMods;
    const bool alt = mods & Qt::AltModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const int key = k->key();
    const QChar letter = letterOf(k);
    if (isModifierKey(key)) return false;

    if (QWidget* popup = QApplication::activePopupWidget()) {
        // Inside an open menu a mnemonic is the plain letter; Qt's menus take it only
        // without Alt+Shift, so it is handed on bare.
        auto* menu = qobject_cast<QMenu*>(popup);
        if (!menu || ctrl || letter.isNull() || !(mods & (Qt::AltModifier | Qt::ShiftModifier)))
            return false;
        QKeyEvent bare(QEvent::KeyPress, key, Qt::NoModifier, QString(letter.toLower()));
        const QEvent* outer = redispatched_;
        redispatched_ = &bare;
        QCoreApplication::sendEvent(menu, &bare);
        redispatched_ = outer;
        return true;
    }

    if (QWidget* modal = currentDialog()) {
        if (alt && !ctrl && !letter.isNull()) {
            dialogMnemonic(modal, letter);
            return true;
        }
        return false;
    }

    if (bar_.armed()) {
        switch (key) {
            case Qt::Key_Left: moveArmed(-1); return true;
            case Qt::Key_Right: moveArmed(1); return true;
            case Qt::Key_Down:
            case Qt::Key_Up:
            case Qt::Key_Return:
            case Qt::Key_Enter: {
                QAction* a = bar_.armed();
                bar_.arm(nullptr);
                bar_.setActiveAction(a);
                return true;
            }
            case Qt::Key_Escape:
            case Qt::Key_F10: bar_.arm(nullptr); return true;
            default:
                if (!ctrl && !letter.isNull()) {
                    bar_.arm(nullptr);
                    openMenuByLetter(letter);
                    return true;
                }
                bar_.arm(nullptr);
        }
    }

    if (key == Qt::Key_F10 && !(mods & ~Qt::ShiftModifier)) {
        const auto actions = bar_.actions();
        if (actions.size() > 1) bar_.arm(actions.at(1));  // the first menu after the system menu
        return true;
    }
    if (alt && !ctrl) {
        if (!letter.isNull()) openMenuByLetter(letter);
        return true;  // no Alt key types into the text
    }
    if (ctrl && !alt) {
        // Ctrl+Shift+Hyphen, the key named by what Shift made of it or by itself.
        if (key == Qt::Key_Underscore || (key == Qt::Key_Minus && (mods & Qt::ShiftModifier)))
            return runShortcut(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Minus);
        // A letter whatever Shift made of it; keypad Enter is Return.
        const int base = key == Qt::Key_Enter ? Qt::Key_Return
                         : letter.isNull()    ? key
                                              : letter.unicode();
        return runShortcut(QKeyCombination(Qt::ControlModifier, static_cast<Qt::Key>(base)));
    }
    if (!alt && !ctrl) return runShortcut(QKeyCombination(static_cast<Qt::Key>(key)));
    return false;
}

bool KeyRouter::runShortcut(QKeyCombination keys) {
    const std::optional<Command> c = EditorWindow::commandFor(keys);
    if (c) window_.run(*c);
    return c.has_value();
}

bool KeyRouter::openMenuByLetter(QChar letter) {
    for (QAction* a : bar_.actions()) {
        if (a->menu() && a->isEnabled() && mnemonicOf(a->text()) == letter.toUpper()) {
            bar_.setActiveAction(a);
            return true;
        }
    }
    return false;
}

void KeyRouter::moveArmed(int step) {
    const auto actions = bar_.actions();
    if (actions.isEmpty()) return;
    const qsizetype n = actions.size();
    const qsizetype at = std::max<qsizetype>(0, actions.indexOf(bar_.armed()));
    bar_.arm(actions.at((at + step + n) % n));
}
}  // namespace ks::standin
