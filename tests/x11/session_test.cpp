// SPDX-License-Identifier: GPL-3.0-or-later
// ExitWindows against fake session managers on a private bus of the test's own: which
// desktop is asked, with which explicit log-out call, and what the bar learns back.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <mutex>

#include "platform/qt/session_clipboard.h"

namespace ks::platform::qt {
namespace {

// A dbus-daemon of the test's own, with no service activation at all.
class PrivateBus : public ::testing::Environment {
public:
    // Filled in by SetUp from the daemon's output and read by FakeDesktops and
    // SessionTest::client(). It stays empty if no address arrives.
    static inline QString address;
    // Cleared when dbus-daemon cannot be found, which turns the session tests into skips instead
    // of failures.
    static inline bool installed = true;

    void SetUp() override {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");  // nothing here may reach the user's bus
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
            installed = false;
            return;
        }
        // Static because QCoreApplication refers to argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "session_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QCoreApplication>(argc, argv);
        ASSERT_TRUE(dir_.isValid());
        QFile config(dir_.filePath(QStringLiteral("bus.conf")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // With unix:dir= the daemon picks the socket's name inside the temporary directory itself,
        // so the address is not known until the daemon prints it. The policy lets any client own
        // any name, which the fake managers need in order to pose as real services.
        config.write(
            ("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
             "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
             "<busconfig><type>session</type><listen>unix:dir=" +
             dir_.path().toUtf8() +
             "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
             "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
             "<allow own=\"*\"/></policy></busconfig>"));
        // Closing flushes the buffered text, so the daemon started next reads a complete
        // configuration.
        config.close();
        // --nofork keeps the daemon as the direct child of this QProcess, so that TearDown's
        // terminate() reaches it. --print-address writes the address to standard output, where it
        // is read below.
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=") + config.fileName(),
                       QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        // Waits in steps of 100 ms for a whole line, for up to 10 seconds. If none comes,
        // readLine() yields nothing and the assertion on the address fails.
        QDeadlineTimer deadline(10000);
        while (!daemon_.canReadLine() && !deadline.hasExpired()) daemon_.waitForReadyRead(100);
        address = QString::fromUtf8(daemon_.readLine().trimmed());
        ASSERT_FALSE(address.isEmpty());
    }
    void TearDown() override {
        // Skipped if the daemon was never started. Otherwise it gets 3 seconds to end by itself
        // before it is killed, and the last wait collects the process before the application
        // object goes.
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate();  // that pid only
            if (!daemon_.waitForFinished(3000)) daemon_.kill();
            daemon_.waitForFinished();
        }
        app_.reset();
    }

private:
    std::unique_ptr<QCoreApplication> app_;
    QTemporaryDir dir_;
    QProcess daemon_;
};

// The initializer registers the environment before main() runs, so this test needs no main() of
// its own. GoogleTest takes ownership of the object and deletes it.
const auto* bus = ::testing::AddGlobalTestEnvironment(new PrivateBus);

// How a fake manager reacts once it has recorded a call. StayWithoutWord still sends the ordinary
// empty reply but keeps its service name on the bus, whereas NeverReply leaves the caller without
// any reply.
enum class Answer { LeaveSession, StayWithoutWord, Refuse, NeverReply };

// One desktop's session manager. It answers every method a session manager might offer,
// power ones included, so a call to any of them would show in the record.
class FakeManager : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    // Takes the connection's name, not the connection: QDBusConnection(name) finds the open
    // connection again when the service has to be unregistered.
    FakeManager(QString connection, QString service, Answer answer)
        : connection_(std::move(connection)), service_(std::move(service)), answer_(answer) {}

    // Joins all recorded calls, so comparing with a single call also proves that nothing else was
    // asked, and an empty string means no call at all. The lock is needed because the slots run on
    // the FakeDesktops thread while the test reads from its own.
    std::string calls() const {
        std::lock_guard lock(mutex_);
        return calls_.join(QStringLiteral("; ")).toStdString();
    }

public Q_SLOTS:
    // QtDBus picks the slot by name and argument types, so the overloads keep the desktops' calls
    // apart: one unsigned integer for GNOME, two booleans for Xfce. The recorded text includes the
    // arguments, for example "Logout 1" or "Logout false true".
    void Logout(uint mode) { answer(QStringLiteral("Logout %1").arg(mode)); }
    void Logout(bool dialog, bool save) {
        answer(QStringLiteral("Logout %1 %2").arg(text(dialog), text(save)));
    }
    void logout(int confirm, int type, int mode) {
        answer(QStringLiteral("logout %1 %2 %3").arg(confirm).arg(type).arg(mode));
    }
    void logout() { answer(QStringLiteral("logout")); }
    void Shutdown() { answer(QStringLiteral("Shutdown")); }
    void Shutdown(bool dialog) { answer(QStringLiteral("Shutdown %1").arg(text(dialog))); }
    void Reboot() { answer(QStringLiteral("Reboot")); }
    void Restart(bool dialog) { answer(QStringLiteral("Restart %1").arg(text(dialog))); }
    void PowerOff() { answer(QStringLiteral("PowerOff")); }
    void powerOff() { answer(QStringLiteral("powerOff")); }
    void reboot() { answer(QStringLiteral("reboot")); }
    void logoutAndShutdown() { answer(QStringLiteral("logoutAndShutdown")); }
    void logoutAndReboot() { answer(QStringLiteral("logoutAndReboot")); }

private:
    static QString text(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
    // Records the call before reacting, so it is already in calls() when the caller sees a reply.
    // The inner block releases the mutex before any D-Bus work is done.
    void answer(const QString& call) {
        {
            std::lock_guard lock(mutex_);
            calls_ << call;
        }
        switch (answer_) {
            // The zero timer fires when control is back in the event loop, after this slot has
            // returned and its reply has been sent. Unregistering directly would take the name
            // away while the call is still being handled.
            case Answer::LeaveSession:
                // The session ends: its manager leaves the bus once it has replied.
                QTimer::singleShot(
                    0, this, [this] { QDBusConnection(connection_).unregisterService(service_); });
                break;
            case Answer::StayWithoutWord: break;
            case Answer::Refuse:
                // The error takes the place of the empty reply that QtDBus would otherwise send
                // for a void slot.
                sendErrorReply(QDBusError::AccessDenied, QStringLiteral("inhibited"));
                break;
            // A delayed reply suppresses the automatic one, and as none is sent later, the caller
            // has to run into its own time limit.
            case Answer::NeverReply: setDelayedReply(true); break;
        }
    }

    QString connection_;
    QString service_;
    Answer answer_;
    mutable std::mutex mutex_;
    QStringList calls_;
};

// What is needed to put a fake on the bus, plus a name for failure messages. The pointers refer to
// string literals, so copies stay valid.
struct Desktop {
    const char* name;
    const char* service;
    const char* path;
    const char* interface;
};

const Desktop kGnome{"gnome", "org.gnome.SessionManager", "/org/gnome/SessionManager",
                     "org.gnome.SessionManager"};
const Desktop kKde{"kde", "org.kde.ksmserver", "/KSMServer", "org.kde.KSMServerInterface"};
// The interface is spelled differently from the service, with a dot between Session and Manager. A
// call must use each in its own place.
const Desktop kXfce{"xfce", "org.xfce.SessionManager", "/org/xfce/SessionManager",
                    "org.xfce.Session.Manager"};
const Desktop kLxqt{"lxqt", "org.lxqt.session", "/LXQtSession", "org.lxqt.session"};

// Session managers served from a thread of their own, so the bar's blocking call is
// answered as it would be by another process.
class FakeDesktops {
public:
    // The thread runs QThread's default event loop, which delivers the slot calls and runs the
    // timers of the managers moved to it.
    FakeDesktops() { thread_.start(); }
    ~FakeDesktops() {
        for (auto& [desktop, manager] : managers_) {
            connection_.unregisterObject(QLatin1String(desktop.path));
            // A manager told to leave the session has already given up its name. Unregistering it
            // again then merely returns false.
            connection_.unregisterService(QLatin1String(desktop.service));
            // Deleted on its own thread before that thread ends: a deleteLater posted just
            // before quit() is sometimes never run, and the manager leaks.
            FakeManager* const doomed = manager;  // clang 14 cannot capture a structured binding
            // The blocking call needs the other thread's event loop, so quit() has to come after
            // this loop. It must not be made from thread_ itself, which would wait for itself
            // forever.
            QMetaObject::invokeMethod(
                doomed, [doomed] { delete doomed; }, Qt::BlockingQueuedConnection);
        }
        thread_.quit();
        thread_.wait();
    }
    // Puts one fake on the bus. The returned pointer stays owned by this object and is valid until
    // its destructor runs.
    FakeManager* add(const Desktop& d, Answer answer) {
        auto* m = new FakeManager(name_, QLatin1String(d.service), answer);
        // Moved before it is registered, so that no incoming call is ever handled on the test's
        // thread, which is blocked inside ExitWindows at that time.
        m->moveToThread(&thread_);
        // The object is exported before the service name is claimed, so whoever sees the name also
        // finds the object behind it.
        EXPECT_TRUE(connection_.registerObject(QLatin1String(d.path), QLatin1String(d.interface), m,
                                               QDBusConnection::ExportAllSlots));
        EXPECT_TRUE(connection_.registerService(QLatin1String(d.service)));
        managers_.emplace_back(d, m);
        return m;
    }

private:
    // connectToBus hands back an existing connection when the name is already in use, so the
    // counter gives each instance its own: fake-desktops-1, then fake-desktops-2. The member
    // stands before connection_ because that initializer reads it.
    QString name_ = QStringLiteral("fake-desktops-%1").arg(++count_);
    QDBusConnection connection_ = QDBusConnection::connectToBus(PrivateBus::address, name_);
    QThread thread_;
    std::vector<std::pair<Desktop, FakeManager*>> managers_;
    static inline int count_ = 0;
};

struct SessionTest : ::testing::Test {
    void SetUp() override {
        // A skip raised in SetUp also keeps the test body from running.
        if (!PrivateBus::installed) GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_FALSE(PrivateBus::address.isEmpty());
    }
    // Opens a new connection per call (bar-1, bar-2 and so on), separate from the managers'
    // connection, so the calls travel through the daemon as they would between two processes.
    static QDBusConnection client() {
        static int n = 0;
        return QDBusConnection::connectToBus(PrivateBus::address,
                                             QStringLiteral("bar-%1").arg(++n));
    }
};

TEST_F(SessionTest, EachDesktopIsAskedForItsExplicitLogOutOnly) {
    struct Case {
        const Desktop& desktop;
        const char* call;
    };
    const Case cases[] = {
        {kGnome, "Logout 1"},          // no prompt; inhibitors still count (2 would force)
        {kKde, "logout 0 0 0"},        // no prompt, log out only, not forced
        {kXfce, "Logout false true"},  // no dialog, session saved
        {kLxqt, "logout"},
    };
    for (const auto& c : cases) {
        // Built anew for each case: its destructor takes the names off the bus, so the next
        // desktop is the only one present.
        FakeDesktops desktops;
        FakeManager* manager = desktops.add(c.desktop, Answer::LeaveSession);
        QtSession session(client(), 2000, 3000);
        EXPECT_NE(session.ExitWindows(0, 0), 0) << c.desktop.name;
        EXPECT_EQ(manager->calls(), c.call) << c.desktop.name;
    }
}

TEST_F(SessionTest, WithoutALogOutTheAnswerIsZero) {
    struct Case {
        const char* what;
        Answer answer;
    };
    // Three different outcomes must give the same answer. The check on calls() shows that the
    // log-out was asked for exactly once in each, so the zero comes from what followed and not
    // from a call that was never made.
    const Case cases[] = {
        {"the session is still there after the wait", Answer::StayWithoutWord},
        {"the manager replies with an error", Answer::Refuse},
        {"the manager never replies", Answer::NeverReply},
    };
    for (const auto& c : cases) {
        FakeDesktops desktops;
        FakeManager* manager = desktops.add(kGnome, c.answer);
        QtSession session(client(), 500, 500);
        EXPECT_EQ(session.ExitWindows(0, 0), 0) << c.what;
        EXPECT_EQ(manager->calls(), "Logout 1") << c.what;
    }
}

TEST_F(SessionTest, NoSessionManagerOnTheBusAnswersZero) {
    // No FakeDesktops exists here, and those of other tests withdrew their names when destroyed,
    // so there is nobody to ask.
    QtSession session(client(), 500, 500);
    EXPECT_EQ(session.ExitWindows(0, 0), 0);
}

TEST_F(SessionTest, OnlyTheFirstDesktopPresentIsAsked) {
    FakeDesktops desktops;
    // Xfce is registered first and yet KDE is expected to be asked, so the choice does not follow
    // the order of arrival. KDE replies but stays, which also shows that a log-out without effect
    // is not followed by a try at the next desktop.
    FakeManager* xfce = desktops.add(kXfce, Answer::StayWithoutWord);
    FakeManager* kde = desktops.add(kKde, Answer::StayWithoutWord);
    QtSession session(client(), 500, 300);
    EXPECT_EQ(session.ExitWindows(0, 0), 0);
    EXPECT_EQ(kde->calls(), "logout 0 0 0");
    EXPECT_EQ(xfce->calls(), "");
}

}  // namespace
}  // namespace ks::platform::qt

#include "session_test.moc"
