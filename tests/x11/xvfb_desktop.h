#pragma once
// A private X server (Xvfb, optionally with openbox) for the tests of this folder, and the
// one QApplication of the test program on it. Everything started here is ended by pid.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTest>
#include <memory>

namespace ks::test {

inline QString runTool(const QString& program, const QStringList& args, int timeoutMs = 10000) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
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

        xvfb_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                            QStringLiteral("-screen"), QStringLiteral("0"),
                                            QStringLiteral("1024x768x24"),
                                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QDeadlineTimer deadline(10000);
        while (!xvfb_.canReadLine() && !deadline.hasExpired()) xvfb_.waitForReadyRead(100);
        const QByteArray number = xvfb_.readLine().trimmed();
        if (number.isEmpty()) {
            missing_ = QStringLiteral("a running Xvfb");
            return;
        }
        qputenv("DISPLAY", ":" + number);
        qputenv("QT_QPA_PLATFORM", "xcb");
        if (windowManager_) {
            wm_.start(QStringLiteral("openbox"), {});
            while (!runTool(QStringLiteral("xprop"),
                            {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                        .contains(QLatin1String("window id")) &&
                   !deadline.hasExpired())
                QTest::qSleep(50);
        }
        static int argc = 1;
        static char name[] = "x11_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
        ready_ = true;
    }

    void TearDown() override {
        app_.reset();
        stop(wm_);
        stop(xvfb_);
    }

private:
    static void stop(QProcess& p) {
        if (p.state() == QProcess::NotRunning) return;
        p.terminate();  // SIGTERM to that pid only
        if (!p.waitForFinished(3000)) {
            p.kill();
            p.waitForFinished();
        }
    }

    bool windowManager_;
    QProcess xvfb_;
    QProcess wm_;
    std::unique_ptr<QApplication> app_;
    static inline bool ready_ = false;
    static inline bool toolsMissing_ = false;
    static inline QString missing_;
};

// Skips where the X tools are not installed; fails where they are and the server did not come up.
#define KS_REQUIRE_DESKTOP()                                                                 \
    do {                                                                                     \
        if (::ks::test::XvfbDesktop::toolsMissing())                                         \
            GTEST_SKIP() << "not installed: " << ::ks::test::XvfbDesktop::missing().toStdString(); \
        ASSERT_TRUE(::ks::test::XvfbDesktop::ready())                                        \
            << ::ks::test::XvfbDesktop::missing().toStdString();                             \
    } while (0)

}  // namespace ks::test
