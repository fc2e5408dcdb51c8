// SPDX-License-Identifier: GPL-3.0-or-later
// A small Qt window that logs every key event it receives (auto-repeat ones too: Qt marks a
// release and press of one key at the same server time as repeats), in the key-log format of the
// stand-in editor, to the file named by its last argument. With --drop-repeats it drops what
// looks like auto-repeat instead, as some toolkits and word processors do. WM_CLASS:
// "ks_key_receiver", "KsKeyReceiver".

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>
#include <cstdio>
#include <cstring>

namespace {

class Receiver : public QWidget {
public:
    Receiver(std::FILE* log, bool dropRepeats) : log_(log), dropRepeats_(dropRepeats) {
        setFocusPolicy(Qt::StrongFocus);
        setWindowTitle("key receiver");
        resize(300, 100);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override { write("press", e); }
    void keyReleaseEvent(QKeyEvent* e) override { write("release", e); }
    bool focusNextPrevChild(bool) override { return false; }  // Tab is a key like the others

private:
    void write(const char* kind, QKeyEvent* e) {
        if (dropRepeats_ && e->isAutoRepeat()) return;
        QString key = QKeySequence(e->key()).toString(QKeySequence::PortableText);
        if (key.isEmpty() || key.contains(' '))
            key = QString::asprintf("U+%04X", static_cast<unsigned>(e->key()));
        QStringList mods;
        if (e->modifiers() & Qt::ControlModifier) mods << "Ctrl";
        if (e->modifiers() & Qt::AltModifier) mods << "Alt";
        if (e->modifiers() & Qt::ShiftModifier) mods << "Shift";
        QStringList text;
        for (char32_t c : e->text().toUcs4())
            text << QString::asprintf("U+%04X", static_cast<unsigned>(c));
        std::fprintf(log_, "%s %s %s %s\n", kind, key.toUtf8().constData(),
                     mods.isEmpty() ? "-" : mods.join('+').toUtf8().constData(),
                     text.isEmpty() ? "-" : text.join(',').toUtf8().constData());
        std::fflush(log_);
    }
    std::FILE* log_;
    bool dropRepeats_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication::setApplicationName("KsKeyReceiver");
    QApplication app(argc, argv);
    const bool dropRepeats = argc == 3 && std::strcmp(argv[1], "--drop-repeats") == 0;
    if (argc != (dropRepeats ? 3 : 2)) {
        std::fprintf(stderr, "usage: ks_key_receiver [--drop-repeats] LOGFILE\n");
        return 2;
    }
    std::FILE* log = std::fopen(argv[argc - 1], "w");
    if (!log) {
        std::perror(argv[argc - 1]);
        return 2;
    }
    Receiver w(log, dropRepeats);
    w.show();
    return app.exec();
}
