// write.exe: the project's own stand-in for the word processor the bar drives.
#include <QApplication>
#include <QStringList>
#include <QStyleFactory>
#include <vector>

#include "standin/dos_paths.h"
#include "standin/editor_window.h"

int main(int argc, char** argv) {
    // The bar finds this window by its WM_CLASS: the X integration takes the instance name
    // from RESOURCE_NAME and the class from the application name.
    qputenv("RESOURCE_NAME", "MSWRITE_MENU");
    // No keyboard grab for the menus: a grab sends the keys that arrive while a menu opens
    // to the menu's window, and those that reach it after the menu closed again are dropped.
    // Without it every key goes to the focused window and Qt hands it on to the menu open
    // when the key is read, so keys typed ahead of a menu all arrive, in order.
    std::vector<char*> args(argv, argv + argc);
    char noGrab[] = "-nograb";
    args.insert(args.begin() + (argc > 0 ? 1 : 0), noGrab);
    args.push_back(nullptr);
    int count = static_cast<int>(args.size()) - 1;
    QApplication app(count, args.data());
    QApplication::setApplicationName(QStringLiteral("MSWRITE_MENU"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));

    ks::standin::EditorWindow window(qEnvironmentVariable("KSWRITE_EDITOR_LOG"),
                                     ks::standin::DriveMap::fromEnvironment());
    window.show();
    // The whole command line names the document, as the bar passes it on unchanged.
    QStringList words = app.arguments().mid(1);
    if (!words.isEmpty() && words.front() == QLatin1String(noGrab)) words.removeFirst();  // not xcb
    const QString document = words.join(QLatin1Char(' '));
    if (!document.isEmpty()) window.openPath(document);
    return app.exec();
}
