// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin/editor_window.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStatusBar>
#include <QStyleOptionMenuItem>
#include <QTextDocument>
#include <QTimer>

#include "standin/dialogs.h"

namespace ks::standin {

// ---- MenuBar

void MenuBar::arm(QAction* action) {
    armed_ = action;
    // Asks for a repaint, in which initStyleOption marks the armed item; a null action takes the
    // mark away.
    update();
}

void MenuBar::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    // The base call fills in the state, so the flags are added after it or they would be
    // overwritten.
    QMenuBar::initStyleOption(option, action);
    if (action && action == armed_)
        option->state |= QStyle::State_Selected | QStyle::State_HasFocus;
}

// ---- TextArea

void TextArea::keyPressEvent(QKeyEvent* e) {
    // The revision shows whether the key changed the text: an arrow key leaves it alone and emits
    // nothing.
    const int before = document()->revision();
    QTextEdit::keyPressEvent(e);
    if (document()->revision() == before || e->text().isEmpty()) return;
    QString shown;
    // Backspace changes the text but arrives as U+0008, which is dropped here, so it emits
    // nothing.
    for (QChar c : e->text())
        if (c.unicode() >= 0x20 || c == QLatin1Char('\t') || c == QLatin1Char('\r')) shown += c;
    if (!shown.isEmpty()) emit typed(shown);
}

// ---- EditorWindow

EditorWindow::EditorWindow(const QString& logPath, DriveMap drives, QWidget* parent)
    : QMainWindow(parent), log_(logPath), paths_(drives, QDir::currentPath()) {
    // The dialogs start in the current directory when a drive holds it, else at the root
    // of C: (or the first drive there is).
    if (paths_.dosName(paths_.currentDir()) == paths_.currentDir() && !drives.roots.empty()) {
        const auto c = drives.roots.find(QLatin1Char('c'));
        paths_.setCurrentDir(c != drives.roots.end() ? c->second : drives.roots.begin()->second);
    }
    setObjectName(QStringLiteral("write"));
    bar_ = new MenuBar(this);
    bar_->setObjectName(QStringLiteral("menuBar"));
    // Keeps the bar inside the window on platforms with a global menu, where the armed mark would
    // not be drawn.
    bar_->setNativeMenuBar(false);
    setMenuBar(bar_);

    text_ = new TextArea(this);
    text_->setObjectName(QStringLiteral("text"));
    text_->setAcceptRichText(false);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(kDefaultPoints);
    text_->document()->setDefaultFont(font);
    setCentralWidget(text_);
    connect(text_, &TextArea::typed, this, [this](const QString& t) { log_.typed(t); });
    statusBar()->setObjectName(QStringLiteral("status"));

    buildMenus();
    updateTitle();
    resize(640, 480);

    qApp->installEventFilter(this);
    setDialogReturnedHook([this] {
        if (!held_.empty() && !replayScheduled_) {
            replayScheduled_ = true;
            // The zero timer replays from the event loop, once the code that called the hook has
            // returned; replayScheduled_ keeps a second return from queuing another replay.
            QTimer::singleShot(0, this, &EditorWindow::replayHeld);
        }
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        const bool active = s == Qt::ApplicationActive;
        // Qt has several states that are not active, and moving between them must not log
        // focus-out again.
        if (active == active_) return;
        active_ = active;
        if (!active) bar_->arm(nullptr);
        command(active ? QStringLiteral("focus-in") : QStringLiteral("focus-out"));
    });
    // Comes last, so the menus and the event filter are in place once this is logged.
    command(QStringLiteral("started"), QString::number(QCoreApplication::applicationPid()));
}

EditorWindow::~EditorWindow() {
    // The hook and the filter outlive the window and refer to it, so both are withdrawn here.
    setDialogReturnedHook({});
    qApp->removeEventFilter(this);
}

// ---- documents

void EditorWindow::command(const QString& name, const QString& argument) {
    log_.command(name, argument);
}

void EditorWindow::status(const QString& text) { statusBar()->showMessage(text); }

void EditorWindow::updateTitle() {
    // Reads file_, so callers change file_ first and then call this.
    setWindowTitle(QStringLiteral("Write - ") +
                   (file_.isEmpty() ? QStringLiteral("(Untitled)") : QFileInfo(file_).fileName()));
}
}  // namespace ks::standin
