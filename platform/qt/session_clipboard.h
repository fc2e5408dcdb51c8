// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Logging out through the desktop's session manager, and emptying the X clipboard.

#include <QDBusConnection>
#include <QVariantList>
#include <optional>
#include <vector>

#include "platform/platform.h"

namespace ks::platform::qt {

// One desktop's explicit log-out request: never a power-off, reboot or forced variant.
struct LogoutRequest {
    const char* service;
    const char* path;
    const char* interface;
    const char* method;
    QVariantList arguments;
};

// In the order they are tried; the first whose service is on the bus is the one asked.
const std::vector<LogoutRequest>& logoutRequests();

class QtSession : public Session {
public:
    // The user's session bus, reached only when a log-out is asked for.
    QtSession();
    // Another bus (tests use a private one), with shorter bounds.
    QtSession(const QDBusConnection& bus, int callTimeoutMs, int endWaitMs);

    // Asks the session manager to log out and waits, bounded, for the session to end.
    // 0 when no session manager answers, it replies with an error, or the session is still
    // there after the wait.
    int ExitWindows(int returnCode, int reserved) override;

private:
    std::optional<QDBusConnection> bus_;
    int callTimeoutMs_ = 10000;
    int endWaitMs_ = 15000;
};

class QtClipboard : public Clipboard {
public:
    // Takes the CLIPBOARD selection with nothing in it, as emptying the clipboard made its
    // emptier the owner of an empty clipboard: no format is offered, whoever owned it before.
    void Clear() override;
};

}  // namespace ks::platform::qt
