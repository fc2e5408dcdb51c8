// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/session_clipboard.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>

namespace ks::platform::qt {

const std::vector<LogoutRequest>& logoutRequests() {
    // GNOME, and the desktops that keep its session manager (MATE, Cinnamon, Budgie):
    // mode 1 logs out without a confirmation prompt; inhibiting applications still stop it
    // (mode 2 would override them and is never used).
    // KDE Plasma: confirm 0 (no prompt), type 0 (log out only, no halt or reboot), mode 0
    // (scheduled, not forced); clients may still cancel.
    // Xfce: no dialog, session saved; clients may still cancel.
    // LXQt: its plain logout.
    static const std::vector<LogoutRequest> requests{
        {"org.gnome.SessionManager",
         "/org/gnome/SessionManager",
         "org.gnome.SessionManager",
         "Logout",
         {QVariant::fromValue(1u)}},
        {"org.kde.ksmserver",
         "/KSMServer",
         "org.kde.KSMServerInterface",
         "logout",
         {QVariant(0), QVariant(0), QVariant(0)}},
        {"org.xfce.SessionManager",
         "/org/xfce/SessionManager",
         "org.xfce.Session.Manager",
         "Logout",
         {QVariant(false), QVariant(true)}},
        {"org.lxqt.session", "/LXQtSession", "org.lxqt.session", "logout", {}},
    };
    return requests;
}

QtSession::QtSession() = default;

QtSession::QtSession(const QDBusConnection& bus, int callTimeoutMs, int endWaitMs)
    : bus_(bus), callTimeoutMs_(callTimeoutMs), endWaitMs_(endWaitMs) {}

namespace {

bool serviceGone(const QDBusConnection& bus, const QString& service) {
    if (!bus.isConnected()) return true;
    QDBusConnectionInterface* names = bus.interface();
    if (!names) return true;
    const QDBusReply<bool> reply = names->isServiceRegistered(service);
    return reply.isValid() && !reply.value();
}

}  // namespace

int QtSession::ExitWindows(int /*returnCode*/, int /*reserved*/) {
    const QDBusConnection bus = bus_ ? *bus_ : QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return 0;

    for (const LogoutRequest& r : logoutRequests()) {
        const QString service = QLatin1String(r.service);
        const QDBusReply<bool> present = bus.interface()->isServiceRegistered(service);
        if (!present.isValid() || !present.value()) continue;

        QDBusMessage call = QDBusMessage::createMethodCall(
            service, QLatin1String(r.path), QLatin1String(r.interface), QLatin1String(r.method));
        call.setArguments(r.arguments);
        const QDBusMessage reply = bus.call(call, QDBus::Block, callTimeoutMs_);
        if (reply.type() != QDBusMessage::ReplyMessage) return 0;

        // The log-out goes ahead in the background; it has happened once the session manager
        // leaves the bus. Meanwhile the bar keeps painting and answers the session manager,
        // but takes no clicks or keys.
        QDeadlineTimer deadline(endWaitMs_);
        while (!deadline.hasExpired()) {
            if (serviceGone(bus, service)) return 1;
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
            QThread::msleep(50);
        }
        return serviceGone(bus, service) ? 1 : 0;
    }
    return 0;
}

void QtClipboard::Clear() {
    QGuiApplication::clipboard()->setMimeData(new QMimeData, QClipboard::Clipboard);
}

}  // namespace ks::platform::qt
