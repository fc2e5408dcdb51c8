// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The stand-in editor's window under test: a Typist types keystroke scripts into it as key
// events the way the X server delivers them (capital letters with Shift held, every modifier
// released, characters outside cp1252 as Unicode keysyms), and a fixture opens the window
// with C: mapped to a temporary directory and reads its log.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

#include "editor_link/keystroke_script.h"
#include "platform/cp1252.h"
#include "standin/window/editor_window.h"

namespace ks::test {

using ks::platform::Key;
using ks::platform::KeyEvent;
using ks::standin::DriveMap;
using ks::standin::EditorWindow;

int qtKeyOf(Key k) {
    switch (k) {
        case Key::Alt: return Qt::Key_Alt;
        case Key::Ctrl: return Qt::Key_Control;
        case Key::Shift: return Qt::Key_Shift;
        case Key::F3: return Qt::Key_F3;
        case Key::F4: return Qt::Key_F4;
        case Key::F5: return Qt::Key_F5;
        case Key::F10: return Qt::Key_F10;
        case Key::Down: return Qt::Key_Down;
        case Key::Left: return Qt::Key_Left;
        case Key::Home: return Qt::Key_Home;
        case Key::End: return Qt::Key_End;
        case Key::Del: return Qt::Key_Delete;
        case Key::Enter: return Qt::Key_Return;
        case Key::Tab: return Qt::Key_Tab;
        case Key::Char:
        case Key::Unicode: break;
    }
    return 0;
}

// Types scripts one key event per event-loop turn, so a key that opens a modal dialog does
// not stop the keys after it: those reach the dialog, as they would on a real display.
// Checks queued with then() run in order between the keys, inside whatever dialog is open.
class Typist {
public:
    Typist& keys(const std::string& script) {
        return add(ks::editor_link::parseScript(script).events);
    }
    // Literal text of any characters: cp1252 ones as the bar types them (Key::Char), the
    // others as Unicode keysyms (Key::Unicode).
    Typist& text(const QString& literal) {
        const QList<uint> ucs = literal.toUcs4();
        return add(ks::editor_link::literalEvents(std::u32string(ucs.begin(), ucs.end())));
    }
    Typist& then(std::function<void()> check) {
        queue_.push_back({false, 0, {}, false, std::move(check)});
        return *this;
    }
    // Runs the queue; a dialog left open past a generous deadline is closed so the test
    // fails rather than hangs.
    void run() {
        done_ = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            queue_.clear();
            ADD_FAILURE() << "keys still pending or a dialog left open";
            while (QWidget* w = QApplication::activePopupWidget()) w->close();
            while (QWidget* w = QApplication::activeModalWidget()) w->close();
        });
        watchdog.start(10000);
        QTimer::singleShot(0, &context_, [this] { step(); });
        // Should the watchdog not free the loop, the test fails here instead of hanging.
        if (!waitFor([this] { return done_; }, "the typed keys never finished")) {
            queue_.clear();
            done_ = true;
        }
        QCoreApplication::processEvents();
    }
    QPointer<QWidget> home;  // the editor window

    // Delivers the queued keys the way the X server hands over a backlog: all of them queued
    // at once for the window that has the focus now, so the keys after one that opens or
    // closes a dialog arrive while that happens. Checks are not run.
    void burst() {
        // Set from the event loop when the marker posted after the keys arrives.
        class Done : public QObject {
        public:
            bool event(QEvent* e) override {
                if (e->type() != QEvent::User) return QObject::event(e);
                delivered_ = true;
                return true;
            }
            bool delivered() const { return delivered_; }

        private:
            bool delivered_ = false;
        } done;
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : home.data();
        Qt::KeyboardModifiers mods;
        for (const Item& k : queue_) {
            if (k.check) continue;
            if (k.modifier) {
                if (k.key == Qt::Key_Shift) mods.setFlag(Qt::ShiftModifier, k.press);
                if (k.key == Qt::Key_Control) mods.setFlag(Qt::ControlModifier, k.press);
                if (k.key == Qt::Key_Alt) mods.setFlag(Qt::AltModifier, k.press);
            }
            QCoreApplication::postEvent(
                target, new QKeyEvent(k.press ? QEvent::KeyPress : QEvent::KeyRelease, k.key, mods,
                                      k.text));
        }
        queue_.clear();
        QCoreApplication::postEvent(&done, new QEvent(QEvent::User));
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            ADD_FAILURE() << "a dialog left open after a burst of keys";
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<QDialog*>(w) && w->isVisible()) w->close();
        });
        watchdog.start(10000);
        if (!waitFor([&] { return done.delivered(); }, "the burst of keys was never delivered"))
            QCoreApplication::removePostedEvents(&done);
        // Keys held while a dialog closed are handed on one per event-loop turn.
        auto* editor = qobject_cast<EditorWindow*>(home.data());
        waitFor([&] { return !editor || !editor->keysPending(); },
                "the editor still holds keys back");
        QCoreApplication::processEvents();
    }

    void type(const std::string& script) {
        keys(script);
        run();
    }

private:
    struct Item {
        bool press;
        int key;
        QString text;
        bool modifier;
        std::function<void()> check;
    };

    // Runs the event loop until ready() holds; past a deadline well beyond the watchdogs', the
    // test fails with what, so a stuck loop never hangs the suite.
    static bool waitFor(const std::function<bool()>& ready, const char* what) {
        const QDeadlineTimer deadline(20000);
        while (!ready()) {
            if (deadline.hasExpired()) {
                ADD_FAILURE() << what;
                return false;
            }
            QTest::qWait(1);
        }
        return true;
    }

    Typist& add(const ks::platform::KeyEvents& events) {
        EXPECT_FALSE(events.empty());
        for (const KeyEvent& e : events) {
            if (e.key != Key::Char && e.key != Key::Unicode) {
                const bool press = e.action != KeyEvent::Action::Release;
                const bool mod = ks::platform::isModifier(e.key);
                const QString text = e.key == Key::Enter ? QStringLiteral("\r")
                                     : e.key == Key::Tab ? QStringLiteral("\t")
                                                         : QString();
                queue_.push_back({press, qtKeyOf(e.key), text, mod, {}});
                if (e.action == KeyEvent::Action::Tap)
                    queue_.push_back({false, qtKeyOf(e.key), text, false, {}});
                continue;
            }
            // A keysym outside cp1252 arrives as its character, with the key Qt derives from
            // it (the upper case of the first code unit); no Shift is involved.
            const char32_t cp = e.key == Key::Unicode
                                    ? e.code
                                    : ks::cp1252::toUnicode(static_cast<unsigned char>(e.ch));
            const QString t = QString::fromUcs4(&cp, 1);
            const QChar c = t[0];
            const bool shifted =
                e.key == Key::Char &&
                (c.isUpper() || QStringLiteral("~!@#$%^&*()_+{}|:\"<>?").contains(c));
            const int key = c.isLetter() ? c.toUpper().unicode() : c.unicode();
            if (shifted) queue_.push_back({true, Qt::Key_Shift, {}, true, {}});
            queue_.push_back({true, key, t, false, {}});
            queue_.push_back({false, key, t, false, {}});
            if (shifted) queue_.push_back({false, Qt::Key_Shift, {}, true, {}});
        }
        return *this;
    }

    void step() {
        if (queue_.empty()) {
            done_ = true;
            return;
        }
        Item k = queue_.front();
        queue_.pop_front();
        QTimer::singleShot(0, &context_, [this] { step(); });
        if (k.check) {
            k.check();
            return;
        }
        if (k.modifier) {
            if (k.key == Qt::Key_Shift) mods_.setFlag(Qt::ShiftModifier, k.press);
            if (k.key == Qt::Key_Control) mods_.setFlag(Qt::ControlModifier, k.press);
            if (k.key == Qt::Key_Alt) mods_.setFlag(Qt::AltModifier, k.press);
        }
        QWidget* target = QApplication::activePopupWidget();
        if (target && target->focusWidget()) target = target->focusWidget();
        if (!target) target = QApplication::focusWidget();
        if (!target) target = QApplication::activeModalWidget();
        if (!target) target = QApplication::activeWindow();
        // The offscreen platform may not have handed activation back to the main window yet
        // when a dialog has just closed; a window manager would have.
        if (!target && home) {
            home->activateWindow();
            target = home->focusWidget() ? home->focusWidget() : home.data();
        }
        if (target) QTest::simulateEvent(target, k.press, k.key, mods_, k.text, false, 0);
    }

    std::deque<Item> queue_;
    QObject context_;  // drops a pending step when the typist goes
    Qt::KeyboardModifiers mods_;
    bool done_ = true;
};

class StandinWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        openWindow(drivesWith({}));
    }
    // C: is the test's directory; extra drives as given.
    DriveMap drivesWith(std::initializer_list<std::pair<QChar, QString>> extra) {
        DriveMap drives;
        drives.roots[QLatin1Char('c')] = dir.path();
        for (const auto& [letter, root] : extra) drives.roots[letter] = root;
        return drives;
    }
    void openWindow(const DriveMap& drives) {
        window = std::make_unique<EditorWindow>(dir.filePath(QStringLiteral("log.txt")), drives);
        window->paths().setCurrentDir(dir.path());
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->textArea()->setFocus();
        typist.home = window.get();
    }
    void TearDown() override {
        if (window) window->textArea()->document()->setModified(false);
        window.reset();
    }

    QStringList log() const {
        QFile f(dir.filePath(QStringLiteral("log.txt")));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The commands carried out, without the start and focus lines.
    QStringList commands() const {
        return log().filter(QRegularExpression(QStringLiteral("^cmd (?!started|focus-)")));
    }
    bool logged(const QString& line) const { return log().contains(line); }

    void write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString& name) {
        QFile f(QDir::isAbsolutePath(name) ? name : dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
    std::unique_ptr<EditorWindow> window;
    Typist typist;
};

}  // namespace ks::test
