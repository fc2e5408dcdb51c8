// write.exe: the project's own stand-in for the word processor the bar drives.
#include <QApplication>
#include <QStringList>
#include <QStyleFactory>

#include "standin/dos_paths.h"
#include "standin/editor_window.h"

int main(int argc, char** argv) {
    // The bar finds this window by its WM_CLASS: the X integration takes the instance name
    // from RESOURCE_NAME and the class from the application name.
    qputenv("RESOURCE_NAME", "MSWRITE_MENU");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("MSWRITE_MENU"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));

    ks::standin::EditorWindow window(qEnvironmentVariable("KSWRITE_EDITOR_LOG"),
                                     ks::standin::DriveMap::fromEnvironment());
    window.show();
    // The whole command line names the document, as the bar passes it on unchanged.
    const QString document = app.arguments().mid(1).join(QLatin1Char(' '));
    if (!document.isEmpty()) window.openPath(document);
    return app.exec();
}
