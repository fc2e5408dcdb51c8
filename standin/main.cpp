// SPDX-License-Identifier: GPL-3.0-or-later
// write.exe: the project's own stand-in for the word processor the bar drives.
#include <QApplication>
#include <QStringList>
#include <QStyleFactory>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/app_icon.h"
#include "kswrite_version.h"
#include "platform/fonts.h"
#include "platform/posix/posix_platform.h"
#include "standin/formats/dos_paths.h"
#include "standin/log/editor_log.h"
#include "standin/window/editor_window.h"

namespace {

// Outside a desktop session Qt falls back to a runtime directory of its own and says so at
// every start; nothing is amiss and the user can do nothing about it.
void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
    std::fputs(qFormatLogMessage(type, context, message).toLocal8Bit().append('\n').constData(),
               stderr);
}

}  // namespace

int main(int argc, char** argv) {
    // The bar finds this window by its WM_CLASS: the X integration takes the instance name
    // from RESOURCE_NAME and the class from the application name.
    qputenv("RESOURCE_NAME", "MSWRITE_MENU");
    // Without a session bus the D-Bus library would start one for the accessibility bridge,
    // and it would outlive the editor.
    ks::platform::posix::noSessionBusOnOurBehalf();
    // The command line is the document and nothing else: Qt sees none of it, so a document
    // named "-style" or "-platform" is a document like any other. Qt gets only -nograb: with
    // a keyboard grab for the menus, the keys that arrive while a menu opens go to the menu's
    // window, and those that reach it after the menu closed again are dropped. Without it
    // every key goes to the focused window and Qt hands it on to the menu open when the key
    // is read, so keys typed ahead of a menu all arrive, in order.
    // KSWRITE_STANDIN_MENU_GRAB=1 keeps the grab, as a real editor's menus have it: for the
    // tests that check the sender waits for the editor before each piece of a script.
    char noGrab[] = "-nograb";
    char* qtArgv[] = {argv[0], noGrab, nullptr};
    int qtArgc = 2;
    if (qEnvironmentVariable("KSWRITE_STANDIN_MENU_GRAB") == QLatin1String("1")) {
        qtArgv[1] = nullptr;
        qtArgc = 1;
    }
    qInstallMessageHandler(onQtMessage);
    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral("MSWRITE_MENU"));
    QApplication::setDesktopFileName(QStringLiteral(KS_EDITOR_APP_ID));
    QApplication::setWindowIcon(ks::data::appIcon());
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    QApplication::setFont(ks::fonts::uiFont(QApplication::font()));

    ks::standin::EditorWindow window(ks::standin::DriveMap::fromEnvironment());
    // The event log the tests read, only when they ask for it.
    ks::standin::EditorLog::attach(window, qEnvironmentVariable("KSWRITE_EDITOR_LOG"));
    window.show();
    // The whole command line names the document, as the bar passes it on unchanged.
    QStringList words;
    for (int i = 1; i < argc; ++i) words << QString::fromLocal8Bit(argv[i]);
    const QString document = words.join(QLatin1Char(' '));
    if (!document.isEmpty()) window.openPath(document);
    return app.exec();
}
