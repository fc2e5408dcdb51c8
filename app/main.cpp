// SPDX-License-Identifier: GPL-3.0-or-later
// kswrite: the composition root. The only place that creates the real platform objects.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QStyleFactory>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/button_bar.h"
#include "app/editor_choice.h"
#include "app/start_options.h"
#include "data/app_icon.h"
#include "kswrite_version.h"
#include "platform/desktop/lazy_desktop.h"
#include "platform/fonts.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/posix_platform.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/session_clipboard.h"
#include "platform/x11/key_watch.h"
#include "platform/x11/x11_platform.h"
#include "timed/clock_text.h"

namespace {

bool set(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

// Typing into other programs' windows and finding them are X11 mechanisms.
bool checkDisplay() {
    if (set("DISPLAY")) return true;
    if (set("WAYLAND_DISPLAY"))
        ks::app::tellNoDisplay(
            "this is a Wayland-only session; kswrite needs an X11 display "
            "(XWayland with DISPLAY set)",
            true);
    else
        ks::app::tellNoDisplay("no X display: DISPLAY is not set", false);
    return false;
}

constexpr const char* kServerGone = "kswrite: the X server has gone away; ending\n";

// The bar's own connection, asked whether the server is still there.
ks::platform::x11::X11*& serverConnection() {
    static ks::platform::x11::X11* x11 = nullptr;
    return x11;
}

// While it lives, Qt's warnings are checked against the connection (it goes before the
// connection does).
class ServerWatch {
public:
    explicit ServerWatch(ks::platform::x11::X11* x11) { serverConnection() = x11; }
    ~ServerWatch() { serverConnection() = nullptr; }
    ServerWatch(const ServerWatch&) = delete;
    ServerWatch& operator=(const ServerWatch&) = delete;
};

[[noreturn]] void serverGone() {
    std::fputs(kServerGone, stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

// Qt reports a lost X connection (more than once) and then exits; say it once, in our own
// words, and end at once. Before it notices, what it was doing fails with warnings of its own
// (bad atoms, no keymap, an icon too large for a request of length 0): a warning while the
// server is gone is the loss too.
void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Outside a desktop session Qt falls back to a runtime directory of its own and says so at
    // every start; nothing is amiss and the user can do nothing about it.
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
    if (message.contains(QLatin1String("X11 connection broke"))) serverGone();
    if (type != QtDebugMsg && serverConnection() && serverConnection()->serverGone()) serverGone();
    std::fputs(qFormatLogMessage(type, context, message).toLocal8Bit().append('\n').constData(),
               stderr);
}

// Runs f once, when the window has drawn its first frame (a window exposed paints at once),
// or after a while should it never be exposed; while it lives.
class AfterFirstFrame : public QObject {
public:
    AfterFirstFrame(QWindow* window, std::function<void()> f) : f_(std::move(f)) {
        constexpr int kAtTheLatestMs = 1000;
        for (QTimer* t : {&soon_, &latest_}) {
            t->setSingleShot(true);
            connect(t, &QTimer::timeout, this, &AfterFirstFrame::run);
        }
        latest_.start(kAtTheLatestMs);
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Seen before the window handles it; the timer's turn comes after its paint.
        if (event->type() == QEvent::Expose && !soon_.isActive()) soon_.start(0);
        return false;
    }

private:
    void run() {
        if (!f_) return;
        soon_.stop();
        latest_.stop();
        const std::function<void()> f = std::exchange(f_, nullptr);
        f();
    }
    std::function<void()> f_;
    QTimer soon_;
    QTimer latest_;
};

}  // namespace

int main(int argc, char** argv) {
    using namespace ks;
    if (platform::x11::isKeyWatch(argc, argv)) return platform::x11::runKeyWatch(argc, argv);
    const app::StartOptions options = app::parseStartOptions({argv + 1, argv + argc});
    if (app::answer(options)) return 0;
    if (!options.error.empty()) {
        std::fprintf(stderr, "kswrite: %s\n", options.error.c_str());
        return 2;
    }
    if (!checkDisplay()) return 2;

    std::string error;
    auto x11 = platform::x11::X11::open(&error);
    if (!x11) {
        std::fprintf(stderr, "kswrite: %s\n", error.c_str());
        return 2;
    }

    // The command line goes to the editors unchanged, so Qt must not see (and eat) any of it.
    const std::vector<std::string> editorLines =
        app::editorCommandLines(options.documents, &platform::posix::joinCommandLine);
    qputenv("QT_QPA_PLATFORM", "xcb");
    platform::posix::noSessionBusOnOurBehalf();
    const ServerWatch watch(x11.get());
    qInstallMessageHandler(onQtMessage);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("kswrite"));
    QApplication::setDesktopFileName(QStringLiteral(KS_APP_ID));
    // The theme's icon costs a search of the icon theme, the large sizes a millisecond to
    // decode: after the first frame.
    QApplication::setWindowIcon(data::builtInIcon(48));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    QApplication::setFont(fonts::uiFont(QApplication::font()));
    QApplication::setQuitOnLastWindowClosed(true);
    platform::x11::endOnServerLoss(kServerGone);

    platform::posix::PosixKernel kernel([&x11](int pid) { x11->maximizeWindowOf(pid); },
                                        platform::posix::ownDirectory(), "kswrite.exe",
                                        [&x11] { return x11->claimInstance(); });
    platform::posix::PosixShellService shell(kernel);
    platform::posix::PosixProgram program;
    platform::qt::QtMessageBoxes msg;
    platform::qt::QtClock clock;
    platform::qt::QtEventPump pump;
    platform::qt::QtScreen screen;
    platform::qt::QtSession session;
    platform::qt::QtClipboard clipboard;
    platform::posix::PosixFileSystem files;
    platform::desktop::LazyDesktop desktop(platform::posix::ownDirectory(),
                                           [&x11](int pid) { x11->maximizeWindowOf(pid); });
    platform::Platform os{x11->user(), x11->keys(), kernel, shell,   session, msg,    clock,
                          clipboard,   pump,        screen, program, files,   desktop};

    app::ButtonBar bar(os, std::make_shared<timed::ClockText>(clock));
    const editor_link::EditorProfile& editor = app::chooseEditor(options.editor);
    app::startOnX11(editor);
    bar.useEditor(editor);
    if (!bar.loadForFirstFrame(editorLines.front())) {
        app::openFurtherDocuments(bar.editor(), editorLines);
        // A second copy: no window of its own, but it stays while the editor it started is
        // being maximized.
        QElapsedTimer waited;
        waited.start();
        while (x11->maximizing() && waited.elapsed() < 12000) {
            app.processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        return 0;
    }
    bar.show();
    // What the first frame does not show follows it, in the load's order.
    const AfterFirstFrame afterFirstFrame(bar.windowHandle(), [&bar, &editorLines, &x11] {
        // Before the first keys the bar sends: the hand-on.
        x11->watchKeys();
        bar.finishLoad();
        app::openFurtherDocuments(bar.editor(), editorLines);
        QApplication::setWindowIcon(data::appIcon());
    });
    return app.exec();
}
