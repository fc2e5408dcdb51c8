// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/x11_window_class.h"

#include <xcb/xcb.h>

#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>

namespace ks::platform::x11 {

// Joins the two names into one WM_CLASS value and writes it over the toolkit's xcb connection, or
// returns with nothing done when there is no application object or no X11 connection.
void setWindowClass(QWindow& window, const QString& instance, const QString& className) {
    const auto* x =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x || !x->connection()) return;
    // Two NUL-terminated strings, instance first.
    const QByteArray value = instance.toLocal8Bit() + '\0' + className.toLocal8Bit() + '\0';
    // Format 8 makes the length a count of bytes, both NULs included: "ab" and "C" give 5.
    xcb_change_property(x->connection(), XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window.winId()), XCB_ATOM_WM_CLASS,
                        XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(value.size()),
                        value.constData());
    xcb_flush(x->connection());
}

}  // namespace ks::platform::x11
