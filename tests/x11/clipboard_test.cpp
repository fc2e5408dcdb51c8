// SPDX-License-Identifier: GPL-3.0-or-later
// Clearing the clipboard on a real X server: the CLIPBOARD selection offers nothing
// afterwards, whoever owned it.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QEventLoop>
#include <QTimer>

#include "platform/qt/session_clipboard.h"
#include "tests/x11/xvfb_desktop.h"

namespace ks::platform::qt {
namespace {

const auto* desktop = ::testing::AddGlobalTestEnvironment(new test::XvfbDesktop(false));

struct Paste {
    bool finished = false;
    int exitCode = -1;
    QString text;
};

// What another client gets when it pastes. The event loop runs meanwhile, so the bar can
// answer when it is the owner.
Paste paste(const QString& target = {}) {
    QProcess xclip;
    QEventLoop loop;
    QObject::connect(&xclip, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    QStringList args{QStringLiteral("-selection"), QStringLiteral("clipboard"),
                     QStringLiteral("-o")};
    if (!target.isEmpty()) args << QStringLiteral("-t") << target;
    xclip.start(QStringLiteral("xclip"), args);
    loop.exec();
    Paste p;
    p.finished = xclip.state() == QProcess::NotRunning;
    if (!p.finished) {
        xclip.kill();
        xclip.waitForFinished();
        return p;
    }
    p.exitCode = xclip.exitCode();
    p.text = QString::fromLocal8Bit(xclip.readAllStandardOutput());
    return p;
}

// Nothing to paste, and no format on offer beyond the selection protocol's own targets.
void expectEmpty(const char* owner) {
    const Paste p = paste();
    ASSERT_TRUE(p.finished) << owner;
    EXPECT_EQ(p.text, QString()) << owner;
    const Paste targets = paste(QStringLiteral("TARGETS"));
    ASSERT_TRUE(targets.finished) << owner;
    QStringList formats = targets.text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    formats.removeIf([](const QString& t) {
        return t == "TARGETS" || t == "SAVE_TARGETS" || t == "MULTIPLE" || t == "TIMESTAMP";
    });
    EXPECT_TRUE(formats.isEmpty()) << owner << ": " << formats.join(' ').toStdString();
}

TEST(ClipboardClear, EmptiesWhatAnotherClientOwned) {
    KS_REQUIRE_DESKTOP();
    // xclip -quiet stays in the foreground while it owns the selection.
    QProcess owner;
    owner.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                          QStringLiteral("-i"), QStringLiteral("-quiet")});
    ASSERT_TRUE(owner.waitForStarted());
    owner.write("left by another program");
    owner.closeWriteChannel();
    ASSERT_TRUE(QTest::qWaitFor([] { return paste().text == "left by another program"; }, 5000));

    QtClipboard().Clear();
    // The other client ends once the server has told it the selection is no longer its own,
    // so every paste from then on asks the new owner.
    EXPECT_TRUE(QTest::qWaitFor([&] { return owner.state() == QProcess::NotRunning; }, 3000))
        << "the other client still owns the selection";

    expectEmpty("another client");
    if (owner.state() != QProcess::NotRunning) {
        owner.kill();
        owner.waitForFinished();
    }
}

TEST(ClipboardClear, EmptiesWhatTheBarItselfPutThere) {
    KS_REQUIRE_DESKTOP();
    QGuiApplication::clipboard()->setText(QStringLiteral("the bar's own"));
    ASSERT_EQ(paste().text, "the bar's own");
    QtClipboard().Clear();
    expectEmpty("the bar");
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

}  // namespace
}  // namespace ks::platform::qt
