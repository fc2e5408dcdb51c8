// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one QApplication of a test program, on a private X server (XServer: Xvfb, optionally
// with openbox, ended by pid).

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTest>
#include <memory>

#include "tests/support/xserver.h"

namespace ks::test {

// Runs a program to its end and hands back its standard output. An empty string has several
// meanings: the program printed nothing, could not be started, or was still running after
// timeoutMs. The exit code and standard error are not looked at, so a caller that must tell these
// apart needs another check.
inline QString runTool(const QString& program, const QStringList& args, int timeoutMs = 10000) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        // Waits for the killed child to be gone, since a QProcess must not be destroyed while its
        // process runs.
        p.waitForFinished();
        return {};
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

class XvfbDesktop : public ::testing::Environment {
public:
    explicit XvfbDesktop(bool windowManager) : windowManager_(windowManager) {}

    static bool ready() { return ready_; }
    static bool toolsMissing() { return toolsMissing_; }
    static QString missing() { return missing_; }

    void SetUp() override {
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "xclip", "xprop"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                missing_ += QLatin1String(tool) + QLatin1Char(' ');
        toolsMissing_ = !missing_.isEmpty();
        if (toolsMissing_) return;

        server_ = std::make_unique<XServer>(windowManager_);
        if (!server_->ok()) {
            // toolsMissing_ stays false here, so KS_REQUIRE_DESKTOP passes its skip and fails on
            // ready(), printing this text as the reason.
            missing_ = QString::fromStdString("a running X server: " + server_->error());
            return;
        }
        // Both variables have to be set before the QApplication is built, because its constructor
        // picks the platform plugin and connects to the display. Child processes started later, as
        // by runTool, inherit them too.
        qputenv("DISPLAY", QByteArray::fromStdString(server_->display()));
        qputenv("QT_QPA_PLATFORM", "xcb");
        // QApplication keeps a reference to argc and the argv pointer for its whole life, so these
        // cannot be plain locals of SetUp.
        static int argc = 1;
        static char name[] = "x11_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
        ready_ = true;
    }

    void TearDown() override {
        // The application goes first: it still holds a connection to the server that the next line
        // ends.
        app_.reset();
        server_.reset();
    }

private:
    bool windowManager_;
    std::unique_ptr<XServer> server_;
    std::unique_ptr<QApplication> app_;
    static inline bool ready_ = false;
    static inline bool toolsMissing_ = false;
    static inline QString missing_;
};

// Skips where the X tools are not installed; fails where they are and the server did not come up.
#define KS_REQUIRE_DESKTOP()                                                                       \
    do {                                                                                           \
        if (::ks::test::XvfbDesktop::toolsMissing())                                               \
            GTEST_SKIP() << "not installed: " << ::ks::test::XvfbDesktop::missing().toStdString(); \
        ASSERT_TRUE(::ks::test::XvfbDesktop::ready())                                              \
            << ::ks::test::XvfbDesktop::missing().toStdString();                                   \
    } while (0)

}  // namespace ks::test
