# SPDX-License-Identifier: GPL-3.0-or-later
"""A window manager that refuses activation, as sway does by default: it maps and focuses each
new window and answers the EWMH window list, but a _NET_ACTIVE_WINDOW request only marks the
window as wanting attention. It prints "ready" once it manages windows and "refused <id>" for
each request it turns down. Runs on $DISPLAY until it is ended."""

import ctypes
import os
import sys

ul, vp, c_int, c_long = ctypes.c_ulong, ctypes.c_void_p, ctypes.c_int, ctypes.c_long

# Event types and masks (X.h).
DESTROY_NOTIFY, UNMAP_NOTIFY, MAP_REQUEST, CONFIGURE_REQUEST, CLIENT_MESSAGE = 17, 18, 20, 23, 33
SUBSTRUCTURE_NOTIFY, SUBSTRUCTURE_REDIRECT = 1 << 19, 1 << 20
XA_ATOM, XA_WINDOW, XA_CARDINAL = 4, 33, 6
PROP_MODE_REPLACE = 0
REVERT_TO_POINTER_ROOT = 1


class AnyEvent(ctypes.Structure):
    _fields_ = [("type", c_int), ("serial", ul), ("send_event", c_int), ("display", vp),
                ("window", ul)]


class MapRequest(ctypes.Structure):
    _fields_ = [("type", c_int), ("serial", ul), ("send_event", c_int), ("display", vp),
                ("parent", ul), ("window", ul)]


class ConfigureRequest(ctypes.Structure):
    _fields_ = [("type", c_int), ("serial", ul), ("send_event", c_int), ("display", vp),
                ("parent", ul), ("window", ul), ("x", c_int), ("y", c_int), ("width", c_int),
                ("height", c_int), ("border_width", c_int), ("above", ul), ("detail", c_int),
                ("value_mask", ul)]


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", c_int), ("serial", ul), ("send_event", c_int), ("display", vp),
                ("window", ul), ("message_type", ul), ("format", c_int), ("data", c_long * 5)]


class DestroyOrUnmap(ctypes.Structure):
    # XDestroyWindowEvent and XUnmapEvent start alike: event, then window.
    _fields_ = [("type", c_int), ("serial", ul), ("send_event", c_int), ("display", vp),
                ("event", ul), ("window", ul)]


class Event(ctypes.Union):
    _fields_ = [("type", c_int), ("any", AnyEvent), ("map", MapRequest),
                ("configure", ConfigureRequest), ("client", ClientMessage),
                ("gone", DestroyOrUnmap), ("pad", c_long * 24)]


class WindowChanges(ctypes.Structure):
    _fields_ = [("x", c_int), ("y", c_int), ("width", c_int), ("height", c_int),
                ("border_width", c_int), ("sibling", ul), ("stack_mode", c_int)]


def main():
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = vp
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ul
    x.XDefaultRootWindow.argtypes = [vp]
    x.XInternAtom.restype = ul
    x.XInternAtom.argtypes = [vp, ctypes.c_char_p, c_int]
    x.XCreateSimpleWindow.restype = ul
    x.XCreateSimpleWindow.argtypes = [vp, ul, c_int, c_int, ctypes.c_uint, ctypes.c_uint,
                                      ctypes.c_uint, ul, ul]
    x.XChangeProperty.argtypes = [vp, ul, ul, ul, c_int, c_int, vp, c_int]
    x.XSelectInput.argtypes = [vp, ul, c_long]
    x.XNextEvent.argtypes = [vp, ctypes.POINTER(Event)]
    x.XMapWindow.argtypes = [vp, ul]
    x.XConfigureWindow.argtypes = [vp, ul, ctypes.c_uint, ctypes.POINTER(WindowChanges)]
    x.XSetInputFocus.argtypes = [vp, ul, c_int, ul]
    x.XSync.argtypes = [vp, c_int]
    x.XFlush.argtypes = [vp]
    handler_type = ctypes.CFUNCTYPE(c_int, vp, vp)
    x.XSetErrorHandler.argtypes = [handler_type]

    dpy = x.XOpenDisplay(os.environ["DISPLAY"].encode())
    if not dpy:
        sys.exit("cannot open the display")
    root = x.XDefaultRootWindow(dpy)
    atom = lambda name: x.XInternAtom(dpy, name.encode(), 0)

    errors = []

    # Windows go away while they are being handled; only the first request, the redirect on
    # the root, must not fail.
    @handler_type
    def on_error(_dpy, _event):
        errors.append(1)
        return 0
    x.XSetErrorHandler(on_error)
    x.XSelectInput(dpy, root, SUBSTRUCTURE_REDIRECT | SUBSTRUCTURE_NOTIFY)
    x.XSync(dpy, 0)
    if errors:
        sys.exit("another window manager runs")

    def set_prop(window, name, kind, values):
        array = (c_long * len(values))(*values)
        x.XChangeProperty(dpy, window, atom(name), kind, 32, PROP_MODE_REPLACE, array,
                          len(values))

    supported = ["_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK", "_NET_CLIENT_LIST",
                 "_NET_ACTIVE_WINDOW", "_NET_WM_STATE", "_NET_WM_STATE_DEMANDS_ATTENTION"]
    check = x.XCreateSimpleWindow(dpy, root, -10, -10, 1, 1, 0, 0, 0)
    set_prop(check, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, [check])
    name = b"refusing-wm"
    x.XChangeProperty(dpy, check, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                      PROP_MODE_REPLACE, name, len(name))
    set_prop(root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, [check])
    set_prop(root, "_NET_SUPPORTED", XA_ATOM, [atom(a) for a in supported])
    clients = []

    def publish():
        set_prop(root, "_NET_CLIENT_LIST", XA_WINDOW, clients)
        set_prop(root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW, clients)

    publish()
    x.XSync(dpy, 0)
    print("ready", flush=True)

    active_window, wm_state = atom("_NET_ACTIVE_WINDOW"), atom("WM_STATE")
    ev = Event()
    while True:
        x.XNextEvent(dpy, ctypes.byref(ev))
        if ev.type == MAP_REQUEST:
            w = ev.map.window
            x.XMapWindow(dpy, w)
            set_prop(w, "WM_STATE", wm_state, [1, 0])  # NormalState
            if w not in clients:
                clients.append(w)
                publish()
            # A new window gets the keyboard, as on most desktops.
            x.XSetInputFocus(dpy, w, REVERT_TO_POINTER_ROOT, 0)
            set_prop(root, "_NET_ACTIVE_WINDOW", XA_WINDOW, [w])
        elif ev.type == CONFIGURE_REQUEST:
            c = ev.configure
            changes = WindowChanges(c.x, c.y, c.width, c.height, c.border_width, c.above,
                                    c.detail)
            x.XConfigureWindow(dpy, c.window, c.value_mask & 0x7F, ctypes.byref(changes))
        elif ev.type == CLIENT_MESSAGE and ev.client.message_type == active_window:
            w = ev.client.window
            set_prop(w, "_NET_WM_STATE", XA_ATOM, [atom("_NET_WM_STATE_DEMANDS_ATTENTION")])
            print(f"refused {w}", flush=True)
        elif ev.type in (DESTROY_NOTIFY, UNMAP_NOTIFY) and ev.gone.window in clients:
            clients.remove(ev.gone.window)
            publish()
        x.XFlush(dpy)


if __name__ == "__main__":
    main()
