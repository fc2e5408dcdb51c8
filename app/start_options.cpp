// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/start_options.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "editor_link/editor_link.h"
#include "kswrite_version.h"

namespace ks::app {

// Turns the command line into StartOptions and does the start-up work that needs no bar. Parsing
// prints nothing: it leaves an answer, an error, an editor name and the documents for main, which
// calls answer before it looks at the error, so --help wins even on a faulty command line.
// editorCommandLines then makes the documents into command lines; the load takes the first and
// openFurtherDocuments launches the rest, so both must work from the same list. tellNoDisplay
// belongs to the run that ends for want of an X display.
StartOptions parseStartOptions(const std::vector<std::string>& arguments) {
    StartOptions options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (!optionsEnded && a == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (a == "--editor" || a.starts_with("--editor="))) {
            std::string name;
            if (a == "--editor") {
                // Without this test the ++i below would read past the last argument.
                if (i + 1 == arguments.size()) {
                    options.error = "--editor needs the name of an editor";
                    continue;
                }
                // The next argument is the name whatever it looks like: "--editor --help" looks
                // for an editor called --help, and a "--" here does not end the options.
                name = arguments[++i];
            } else {
                // "--editor=abiword" leaves "abiword"; "--editor=" leaves an empty name, which is
                // looked up like any other.
                name = a.substr(std::string_view("--editor=").size());
            }
            // chooseEditor passes over an unknown name silently and falls back to the remembered
            // choice, so a misspelt one has to be caught here.
            if (editor_link::profile(name) == nullptr) {
                std::string names;
                for (const auto& p : editor_link::profiles())
                    names += std::string(names.empty() ? "" : ", ") + p.name;
                // Parsing goes on after an error, so a later --help is still found; a later error
                // replaces this one.
                options.error = "no editor named \"";
                options.error += name;
                options.error += "\"; choose one of ";
                options.error += names;
                continue;
            }
            // When the option is repeated, the last known name wins.
            options.editor = name;
        } else if (!optionsEnded && (a == "--help" || a == "--version")) {
            // The first one asked for is the one answered.
            if (options.answer == StartOptions::Answer::None)
                options.answer =
                    a == "--help" ? StartOptions::Answer::Help : StartOptions::Answer::Version;
        } else {
            // Unknown options land here too, as does everything after the first "--": "a -- -- b"
            // gives the documents a, -- and b.
            options.documents.push_back(a);
        }
    }
    return options;
}

// The editor names are written out here, while the parser's error takes them from profiles(): a
// new profile needs this text changed as well.
std::string usageText() {
    return "Usage: kswrite [--] [document...]\n"
           "       kswrite --editor NAME [--] [document...]\n"
           "       kswrite --help | --version\n"
           "\n"
           "Keystrip/Write: a narrow, always-on-top button bar that drives the word processor\n"
           "write.exe through its keyboard on an X11 display. It starts the editor maximized,\n"
           "one for each document named; a second kswrite only starts further editors.\n"
           "Arguments other than --help and --version go to the editor unchanged; \"--\" ends\n"
           "the options, so \"kswrite -- --help\" opens a document named --help.\n"
           "\n"
           "  --editor NAME       the word processor to drive: write (write.exe, the\n"
           "                      default), abiword or libreoffice (LibreOffice Writer);\n"
           "                      the choice is remembered, as is the one made in the menu\n"
           "\n"
           "Environment:\n"
           "  DISPLAY             the X display (under Wayland, XWayland's)\n"
           "  KSWRITE_DRIVES      drive letters of DOS paths, e.g. c=/srv/docs,a=/media/usb\n"
           "                      (default: C: is /)\n"
           "  KSWRITE_TERMINAL    the terminal the DOS Session item opens\n"
           "                      (default: x-terminal-emulator)\n"
           "  KSWRITE_EDITOR_LOG  the stand-in editor logs every key and command it receives\n"
           "                      to this file\n"
           "\n"
           "The buttons, the menu's shortcuts and the Runners are described in kswrite(1):\n"
           "run \"man kswrite\".\n";
}

std::string versionText() {
    return "kswrite (Keystrip/Write for X11) " KS_VERSION
           "\n"
           "License GPL-3.0-or-later: GNU GPL version 3 or later "
           "<https://www.gnu.org/licenses/gpl-3.0.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

bool answer(const StartOptions& options) {
    if (options.answer == StartOptions::Answer::None) return false;
    const std::string text =
        options.answer == StartOptions::Answer::Help ? usageText() : versionText();
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    return true;
}

std::vector<std::string> editorCommandLines(const std::vector<std::string>& documents,
                                            std::string (*join)(const std::vector<std::string>&)) {
    // One empty command line, not an empty list: main takes front() unchecked, and the editor then
    // starts without a document.
    if (documents.empty()) return {std::string()};
    std::vector<std::string> lines;
    lines.reserve(documents.size());
    // Each document is joined as a list of its own, so three documents give three lines and three
    // editors, and a name with a space in it stays one argument.
    for (const std::string& d : documents) lines.push_back(join({d}));
    return lines;
}

// For the lines a, b and c this launches b and c; with a single line it does nothing. main calls
// it after the load whether or not this copy shows a bar.
void openFurtherDocuments(editor_link::EditorLink& editor,
                          const std::vector<std::string>& commandLines) {
    // As at start-up, a failed start is not reported.
    for (std::size_t i = 1; i < commandLines.size(); ++i)
        editor.launch(std::string(editor.profile().program) + " " + commandLines[i],
                      platform::SW_SHOWMAXIMIZED);
}

// Makes a QApplication of its own, of which a process can have only one at a time, so it must run
// before main creates its own; main returns soon after.
void tellNoDisplay(const std::string& reason, bool wayland) {
    std::fprintf(stderr, "kswrite: %s\n", reason.c_str());
    if (!wayland) return;
    // Wayland when its platform plugin is there, else offscreen, which shows nothing: Qt
    // aborts when no platform of the list can be opened.
    qputenv("QT_QPA_PLATFORM", "wayland;offscreen");
    // The reason is said once, above; the probe's own complaints would only bury it.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // QApplication keeps references to argc and argv, so they are locals declared before it and
    // outlive it.
    char name[] = "kswrite";
    char* argv[] = {name, nullptr};
    int argc = 1;
    QApplication app(argc, argv);
    // On the offscreen platform the message box would wait for a click that nobody can give.
    if (QGuiApplication::platformName() != QLatin1String("wayland")) return;
    QGuiApplication::setDesktopFileName(QStringLiteral(KS_APP_ID));
    QString text = QString::fromLocal8Bit(reason.c_str());
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    QMessageBox::critical(nullptr, QStringLiteral("Keystrip/Write"), text + QLatin1Char('.'));
}

}  // namespace ks::app
