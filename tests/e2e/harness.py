# SPDX-License-Identifier: GPL-3.0-or-later
"""End-to-end harness: a private X server (Xvfb) with openbox, the real bar and the
stand-in editor. Everything a Desktop starts is ended by pid when it closes."""

import contextlib
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

BIN = os.environ.get("KS_BIN_DIR") or os.path.join(
    os.path.dirname(__file__), "..", "..", "build", "bin")
BIN = os.path.abspath(BIN)
TWIPS = 15
CLIENT_HEIGHT_PX = 425  # the bar's client area, 6375 twips
MARK_BUTTON = (0, 4230, 288, 252)  # Command1(16), " B ": types "^B"


# Waits are for conditions, so a slow or loaded machine only makes them longer, never fail:
# every timeout is stretched by this factor.
SLACK = float(os.environ.get("KS_E2E_SLACK", "4"))


def _xlib():
    """libX11 through ctypes, with the prototypes the harness calls."""
    import ctypes
    x11 = ctypes.CDLL("libX11.so.6")
    vp, ul = ctypes.c_void_p, ctypes.c_ulong
    x11.XOpenDisplay.restype = vp
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ul
    x11.XDefaultRootWindow.argtypes = [vp]
    x11.XCreateSimpleWindow.restype = ul
    x11.XCreateSimpleWindow.argtypes = [vp, ul, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                        ctypes.c_uint, ctypes.c_uint, ul, ul]
    for name in ("XMapWindow", "XUnmapWindow", "XDestroyWindow"):
        getattr(x11, name).argtypes = [vp, ul]
    x11.XQueryKeymap.argtypes = [vp, ctypes.c_char * 32]
    x11.XKeycodeToKeysym.restype = ul
    x11.XKeycodeToKeysym.argtypes = [vp, ctypes.c_ubyte, ctypes.c_int]
    x11.XKeysymToString.restype = ctypes.c_char_p
    x11.XKeysymToString.argtypes = [ul]
    x11.XFlush.argtypes = [vp]
    x11.XCloseDisplay.argtypes = [vp]
    return x11


@contextlib.contextmanager
def _open_display(display):
    x11 = _xlib()
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        raise RuntimeError("cannot open " + display)
    try:
        yield x11, dpy
    finally:
        x11.XCloseDisplay(dpy)


def _running(pid):
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return False


def _end_adopted(pids):
    """Ends programs the bar started (not our children) by pid: SIGTERM first, so that a
    coverage build writes its counts, and SIGKILL for any still running after a while."""
    for pid in pids:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    deadline = time.monotonic() + 3
    for pid in pids:
        while _running(pid) and time.monotonic() < deadline:
            time.sleep(0.02)
        if _running(pid):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


def _die_with_us():
    """In the child: end when the test process ends, even if it is killed outright."""
    import ctypes
    ctypes.CDLL(None).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def wait_until(predicate, timeout=10.0, interval=0.05, what="condition"):
    end = time.monotonic() + timeout * SLACK
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(interval)


def mutter_missing():
    """Why the XWayland desktop cannot run here, or None."""
    for program in ("mutter", "Xwayland", "dbus-daemon"):
        if not shutil.which(program):
            return f"{program} is not installed (Debian packages mutter, xwayland, dbus)"
    return None


def _x_sockets():
    try:
        return {int(n[1:]) for n in os.listdir("/tmp/.X11-unix") if n[1:].isdigit()}
    except FileNotFoundError:
        return set()


def _xwayland_of(pid):
    """(display, cookie file) of the XWayland a compositor started, from its command line,
    or None while it has none."""
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            children = f.read().split()
    except OSError:
        return None
    for child in children:
        try:
            with open(f"/proc/{child}/cmdline", "rb") as f:
                argv = f.read().decode().split("\0")
        except OSError:
            continue
        if os.path.basename(argv[0]) != "Xwayland" or len(argv) < 2:
            continue
        auth = argv[argv.index("-auth") + 1] if "-auth" in argv[:-1] else None
        if argv[1].startswith(":") and auth and ".mutter-Xwaylandauth." in auth:
            return argv[1], auth
    return None


class Desktop:
    """server: "xvfb" (with openbox unless wm is False), or "mutter": GNOME's compositor,
    headless, with its XWayland as the X server and its own window manager."""

    def __init__(self, wm=True, size=(1024, 768), wm_args=(), wm_env=None, server="xvfb"):
        self.wm = wm
        self.server = server
        self.xauthority = None
        self._saved_xauthority = None
        self.size = size
        self.wm_args = list(wm_args)  # openbox's own options (--config-file ...)
        self.wm_env = wm_env          # and its environment beside the desktop's
        self.procs = []          # (Popen, name) started by this desktop, in order
        self.tmp = tempfile.mkdtemp(prefix="ks-e2e-")
        self.editor_log = os.path.join(self.tmp, "editor.log")
        self.display = None
        self.adopted = []   # pids of programs the bar started here, ended by pid too

    # -- lifetime -------------------------------------------------------------------------

    def __enter__(self):
        if self.server == "mutter":
            self._start_mutter()
            return self
        r, w = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0",
             f"{self.size[0]}x{self.size[1]}x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=_die_with_us)
        os.close(w)
        self.procs.append((xvfb, "Xvfb"))
        with os.fdopen(r) as f:
            num = f.readline().strip()
        if not num:
            self.close()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + num
        if self.wm:
            self.spawn(["openbox", *self.wm_args], name="openbox", env=self.wm_env)
            wait_until(lambda: "window id" in self.run(["xprop", "-root",
                                                        "_NET_SUPPORTING_WM_CHECK"]),
                       what="openbox")
            self._wait_managing()
        return self

    def _start_mutter(self):
        """mutter --headless with XWayland on a private session bus. Its X display is the
        lowest of the X sockets that appear (mutter opens a second one for its own
        services), its cookie the .mutter-Xwaylandauth.* file in XDG_RUNTIME_DIR."""
        r, w = os.pipe()
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                f"--print-address={w}"], pass_fds=(w,),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               preexec_fn=_die_with_us)
        os.close(w)
        self.procs.append((bus, "dbus-daemon"))
        with os.fdopen(r) as f:
            self.bus = f.readline().strip()
        if not self.bus:
            self.close()
            raise RuntimeError("dbus-daemon did not start")
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "SESSION_MANAGER")}
        env.update({"XDG_RUNTIME_DIR": self.tmp, "HOME": self.tmp,
                    "DBUS_SESSION_BUS_ADDRESS": self.bus,
                    "XDG_CONFIG_HOME": os.path.join(self.tmp, "config")})
        w, h = self.size
        mutter = subprocess.Popen(["mutter", "--headless", "--wayland", "--virtual-monitor",
                                   f"{w}x{h}"], env=env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  preexec_fn=_die_with_us)
        self.procs.append((mutter, "mutter"))

        def display():
            if mutter.poll() is not None:
                raise RuntimeError("mutter ended")
            found = _xwayland_of(mutter.pid)
            if found and int(found[0][1:]) in _x_sockets() and os.path.exists(found[1]):
                return found
            return None
        try:
            self.display, self.xauthority = wait_until(display, timeout=20,
                                                       what="mutter's XWayland")
        except (AssertionError, RuntimeError):
            self.close()
            raise
        # The harness's own connections (xprop, Xlib through ctypes) need the cookie too.
        self._saved_xauthority = os.environ.get("XAUTHORITY")
        os.environ["XAUTHORITY"] = self.xauthority
        # XWayland starts with mutter's first client; mutter then manages windows.
        wait_until(lambda: "window id" in self.run(["xprop", "-root",
                                                    "_NET_SUPPORTING_WM_CHECK"]),
                   what="mutter managing X windows")
        self._wait_managing()

    def _wait_managing(self):
        """openbox announces itself before it takes windows on; a window mapped in between is
        never managed. Map a probe window and wait until it is in the client list."""
        with _open_display(self.display) as (x11, dpy):
            probe = x11.XCreateSimpleWindow(dpy, x11.XDefaultRootWindow(dpy), 0, 0, 10, 10, 0,
                                            0, 0)
            managed = lambda: hex(probe) in self.run(["xprop", "-root", "_NET_CLIENT_LIST"])
            for _ in range(int(40 * SLACK)):
                x11.XUnmapWindow(dpy, probe)
                x11.XMapWindow(dpy, probe)
                x11.XFlush(dpy)
                try:
                    wait_until(managed, timeout=0.5 / SLACK, what="openbox managing windows")
                    break
                except AssertionError:
                    continue
            else:
                raise RuntimeError("the window manager does not manage windows")
            x11.XDestroyWindow(dpy, probe)
            x11.XFlush(dpy)

    def __exit__(self, *exc):
        self.close()
        return False

    def close(self):
        for proc, _ in reversed(self.procs):
            if proc.poll() is None:
                try:
                    proc.send_signal(signal.SIGTERM)
                    proc.wait(timeout=3)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
            for stream in (proc.stdout, proc.stderr):
                if stream:
                    stream.close()
        self.procs.clear()
        if self.xauthority:
            if self._saved_xauthority is None:
                os.environ.pop("XAUTHORITY", None)
            else:
                os.environ["XAUTHORITY"] = self._saved_xauthority
            self.xauthority = None
        _end_adopted(self.adopted)
        shutil.rmtree(self.tmp, ignore_errors=True)

    # -- processes ------------------------------------------------------------------------

    def env(self, extra=None):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "SESSION_MANAGER",
                            "QT_QPA_PLATFORM", "XDG_SESSION_TYPE")}
        env.update({
            "DISPLAY": self.display,
            "XDG_RUNTIME_DIR": self.tmp,
            "KSWRITE_EDITOR_LOG": self.editor_log,
            "HOME": self.tmp,
            # Menu entries and default applications of the test's own, never the user's.
            "XDG_DATA_HOME": os.path.join(self.tmp, "data"),
            "XDG_CONFIG_HOME": os.path.join(self.tmp, "config"),
            "XDG_CACHE_HOME": os.path.join(self.tmp, "cache"),
        })
        if self.xauthority:
            env["XAUTHORITY"] = self.xauthority
        if extra:
            env.update(extra)
        return env

    def spawn(self, argv, name=None, env=None, **kw):
        kw.setdefault("preexec_fn", _die_with_us)
        proc = subprocess.Popen(argv, env=self.env(env), stdin=subprocess.DEVNULL,
                                stdout=kw.pop("stdout", subprocess.DEVNULL),
                                stderr=kw.pop("stderr", subprocess.DEVNULL), **kw)
        self.procs.append((proc, name or argv[0]))
        return proc

    def run(self, argv, env=None, check=False):
        res = subprocess.run(argv, env=self.env(env), capture_output=True, text=True,
                             timeout=30)
        if check and res.returncode != 0:
            raise AssertionError(f"{argv} failed: {res.stderr}")
        return res.stdout

    def adopt_windows_of_class(self, cls):
        """Remember the pids of the windows of a class, so close() ends them by pid."""
        for wid in self.windows_of_class(cls):
            pid = self.window_pid(wid)
            if pid and pid not in self.adopted:
                self.adopted.append(pid)

    # -- windows --------------------------------------------------------------------------

    def windows_of_class(self, cls):
        out = self.run(["xdotool", "search", "--classname", f"^{cls}$"])
        out += self.run(["xdotool", "search", "--class", f"^{cls}$"])
        seen = []
        for w in out.split():
            if int(w) not in seen:
                seen.append(int(w))
        return seen

    def visible_windows_of_pid(self, pid):
        return [int(w) for w in self.run(["xdotool", "search", "--onlyvisible", "--pid",
                                           str(pid)]).split()]

    def window_pid(self, wid):
        out = self.run(["xdotool", "getwindowpid", str(wid)]).strip()
        return int(out) if out.isdigit() else None

    def geometry(self, wid):
        """Absolute position and size of a window's own area (without the frame)."""
        out = self.run(["xwininfo", "-id", str(wid)])
        val = lambda key: int(re.search(key + r":\s+(-?\d+)", out).group(1))
        return (val("Absolute upper-left X"), val("Absolute upper-left Y"), val("Width"),
                val("Height"))

    def frame_geometry(self, wid):
        x, y, w, h = self.geometry(wid)
        ext = self.run(["xprop", "-id", str(wid), "_NET_FRAME_EXTENTS"])
        m = re.search(r"= (\d+), (\d+), (\d+), (\d+)", ext)
        l, r, t, b = (int(v) for v in m.groups()) if m else (0, 0, 0, 0)
        return (x - l, y - t, w + l + r, h + t + b)

    def net_wm_state(self, wid):
        return self.run(["xprop", "-id", str(wid), "_NET_WM_STATE"])

    def active_window(self):
        out = self.run(["xdotool", "getactivewindow"]).strip()
        return int(out) if out.isdigit() else None

    def pointer(self):
        out = self.run(["xdotool", "getmouselocation"])
        m = re.search(r"x:(-?\d+) y:(-?\d+)", out)
        return (int(m.group(1)), int(m.group(2))) if m else None

    def click(self, x, y, button=1):
        # "mousemove --sync" waits for a motion, which never comes when the pointer is there.
        if self.pointer() != (x, y):
            self.run(["xdotool", "mousemove", "--sync", str(x), str(y)], check=True)
        self.run(["xdotool", "click", str(button)], check=True)

    def key(self, *keys):
        self.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)

    def screenshot(self, path):
        self.run(["import", "-window", "root", path], check=True)

    # -- the bar and the editor -----------------------------------------------------------

    def start_bar(self, args=(), env=None, wait_editor=True, cwd=None):
        bar = Bar(self, self.spawn([os.path.join(BIN, "kswrite"), *args], name="kswrite",
                                   env=env, stderr=subprocess.PIPE, cwd=cwd))
        bar.wait_shown()
        if wait_editor:
            wait_until(lambda: self.windows_of_class("MSWRITE_MENU"), what="the editor")
            self.adopt_windows_of_class("MSWRITE_MENU")
        return bar

    def start_lone_bar(self, **kw):
        """A copy of the bar alone in a directory, with no write.exe beside it or on PATH."""
        lone = os.path.join(self.tmp, "lone")
        os.makedirs(lone, exist_ok=True)
        shutil.copy(os.path.join(BIN, "kswrite"), lone)
        return self.spawn([os.path.join(lone, "kswrite")], name="kswrite",
                          env={"PATH": "/usr/bin:/bin"}, **kw)

    def editor_window(self):
        wins = self.windows_of_class("MSWRITE_MENU")
        return wins[0] if wins else None

    def wait_editor_box(self):
        """The editor's own box (a question it asks) once it is active: a key pressed before
        that goes to whichever window still has the focus, as a user's would."""
        main = self.editor_window()
        pid = self.window_pid(main)

        def box():
            active = self.active_window()
            return active if active and active != main and self.window_pid(active) == pid \
                else None
        return wait_until(box, what="the editor's box active")

    def log(self):
        try:
            with open(self.editor_log, encoding="utf-8") as f:
                return [line.rstrip("\n") for line in f]
        except FileNotFoundError:
            return []

    def wait_log(self, predicate, timeout=10.0, what="editor log"):
        return wait_until(lambda: predicate(self.log()), timeout=timeout, what=what)

    def wait_mark(self, start, before=None):
        """The log from start once one more marker (Ctrl+B) has arrived than the `before` there
        were (by default: as many as the log holds now), the marker included."""
        if before is None:
            before = self.marks(start)

        def marked(log):
            return log[start:] if sum(map(is_mark, presses(log[start:]))) > before else None
        return self.wait_log(marked, what="the marker Ctrl+B in the editor")

    def marks(self, start):
        return sum(map(is_mark, presses(self.log()[start:])))

    def mark_in_editor(self, start):
        """Type the marker into the editor with xdotool. It comes after every key that a
        program which has ended, or has finished sending, put on the server."""
        editor = self.editor_window()
        self.run(["xdotool", "windowactivate", "--sync", str(editor)])
        wait_until(lambda: self.active_window() == editor, what="the editor active")
        before = self.marks(start)
        self.run(["xdotool", "key", "ctrl+b"], check=True)
        return self.wait_mark(start, before)

    def ping(self, wid, timeout=10.0):
        """Ask the window's client for _NET_WM_PING's answer and wait for it, twice. A Qt
        client answers while it reads its events and acts on the keys of that read just after,
        so the second answer comes once it has acted on every event that reached it before
        the first question."""
        import ctypes
        ul = ctypes.c_ulong

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ul), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ul), ("message_type", ul),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

        class Event(ctypes.Union):
            _fields_ = [("type", ctypes.c_int), ("xclient", ClientMessage),
                        ("pad", ctypes.c_long * 24)]

        client_message = 33
        with _open_display(self.display) as (x11, dpy):
            x11.XInternAtom.restype = ul
            x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
            x11.XSelectInput.argtypes = [ctypes.c_void_p, ul, ctypes.c_long]
            x11.XSendEvent.argtypes = [ctypes.c_void_p, ul, ctypes.c_int, ctypes.c_long,
                                       ctypes.POINTER(Event)]
            x11.XPending.argtypes = [ctypes.c_void_p]
            x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Event)]
            protocols = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
            ping = x11.XInternAtom(dpy, b"_NET_WM_PING", 0)
            # The answer goes to the root window, for the window manager: Qt sends it to those
            # who select StructureNotify there, others to SubstructureNotify.
            x11.XSelectInput(dpy, x11.XDefaultRootWindow(dpy), (1 << 17) | (1 << 19))
            for serial in (1, 2):
                ev = Event()
                ev.xclient.type = client_message
                ev.xclient.window = wid
                ev.xclient.message_type = protocols
                ev.xclient.format = 32
                ev.xclient.data[0] = ping
                ev.xclient.data[1] = serial
                ev.xclient.data[2] = wid
                x11.XSendEvent(dpy, wid, 0, 0, ctypes.byref(ev))
                x11.XFlush(dpy)

                def answered(serial=serial):
                    while x11.XPending(dpy):
                        got = Event()
                        x11.XNextEvent(dpy, ctypes.byref(got))
                        c = got.xclient
                        if (got.type == client_message and c.message_type == protocols and
                                c.data[0] == ping and c.data[1] == serial):
                            return True
                    return False
                wait_until(answered, timeout=timeout, what=f"window {wid} answering a ping")

    def stacking(self):
        """The managed windows, bottom to top, as the window manager stacks them."""
        out = self.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"])
        return [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", out)]

    def wm_state(self, wid):
        """ICCCM WM_STATE of a client: "Normal", "Iconic", "Withdrawn" or None."""
        m = re.search(r"window state: (\w+)", self.run(["xprop", "-id", str(wid), "WM_STATE"]))
        return m.group(1) if m else None

    def keys_down(self):
        """Names of the keys the X server holds down now (XQueryKeymap)."""
        import ctypes
        with _open_display(self.display) as (x11, dpy):
            keymap = (ctypes.c_char * 32)()
            x11.XQueryKeymap(dpy, keymap)
            down = []
            for code in range(8, 256):
                if keymap.raw[code // 8] & (1 << (code % 8)):
                    name = x11.XKeysymToString(x11.XKeycodeToKeysym(dpy, code, 0))
                    down.append(name.decode() if name else str(code))
            return down


def _stack(pid):
    """Where a process stands, for a failure message."""
    if not shutil.which("gdb"):
        return "(no gdb)"
    out = subprocess.run(["gdb", "-p", str(pid), "-batch", "-ex", "bt 25"], capture_output=True,
                         text=True, timeout=60).stdout
    return " | ".join(line for line in out.splitlines() if line.startswith("#"))


class Bar:
    def __init__(self, desktop, proc):
        self.desktop = desktop
        self.proc = proc
        self.wid = None

    def wait_shown(self, timeout=15.0):
        def shown():
            if self.proc.poll() is not None:
                raise AssertionError("the bar ended: " + (self.proc.stderr.read().decode()
                                                          if self.proc.stderr else ""))
            wins = self.desktop.visible_windows_of_pid(self.proc.pid)
            return wins[0] if wins else None
        try:
            self.wid = wait_until(shown, timeout=timeout, what="the bar's window")
        except AssertionError:
            wins = self.desktop.run(["xdotool", "search", "--pid", str(self.proc.pid)]).split()
            seen = [w + ": " + " ".join(self.desktop.run(["xwininfo", "-id", w]).split()) + " " +
                    " ".join(self.desktop.run(["xprop", "-id", w, "WM_STATE", "_NET_WM_STATE",
                                               "WM_HINTS"]).split()) for w in wins]
            raise AssertionError("the bar's window never showed; its windows: " +
                                 " || ".join(seen) + "; client list: " +
                                 self.desktop.run(["xprop", "-root", "_NET_CLIENT_LIST"]) +
                                 "; where it stands: " + _stack(self.proc.pid)) from None
        return self.wid

    def client_origin(self):
        """Screen position of the bar's client area (below its menu bar)."""
        x, y, _, h = self.desktop.geometry(self.wid)
        return x, y + h - CLIENT_HEIGHT_PX

    def point(self, left, top, width, height):
        """Screen point at the middle of a twips rectangle of the client area."""
        ox, oy = self.client_origin()
        return (ox + (left + width // 2) // TWIPS, oy + (top + height // 2) // TWIPS)

    def click(self, left, top, width, height):
        self.desktop.click(*self.point(left, top, width, height))

    def menu_bar_point(self):
        x, y, _, h = self.desktop.geometry(self.wid)
        return x + 12, y + (h - CLIENT_HEIGHT_PX) // 2

    def _others(self):
        return [w for w in self.desktop.visible_windows_of_pid(self.proc.pid) if w != self.wid]

    def _is_tooltip(self, wid):
        return "TOOLTIP" in self.desktop.run(["xprop", "-id", str(wid), "_NET_WM_WINDOW_TYPE"])

    def popups(self):
        """The bar's other visible windows: open menus, message boxes, dialogs. Tooltips are
        left out: the bar shows them whenever the pointer rests on a button."""
        return [w for w in self._others() if not self._is_tooltip(w)]

    def tooltips(self):
        return [w for w in self._others() if self._is_tooltip(w)]

    def hover(self, x, y):
        """Rest the pointer on (x, y) until the bar shows a tooltip. A change of the active
        window that the bar reads after the pointer's move cancels a tooltip still waiting to
        show (Qt's rule); a hand moves on by a pixel, and so does this."""
        self.desktop.run(["xdotool", "mousemove", "--sync", str(x), str(y)], check=True)
        for nudge in (1, -1, 1, -1):
            try:
                return wait_until(self.tooltips, timeout=3.0, what="a tooltip")
            except AssertionError:
                self.desktop.run(["xdotool", "mousemove_relative", "--sync", "--", str(nudge), "0"],
                                 check=True)
        return wait_until(self.tooltips, what="a tooltip")

    def click_until(self, button, predicate, what):
        """Click a button whose command does the same however often it runs, until predicate
        holds. On mutter a click now and then reaches nothing under load (see drop_menu): it
        is clicked again."""
        tries = 3 if self.desktop.server == "mutter" else 1
        for attempt in range(tries):
            self.click(*button)
            try:
                return wait_until(predicate, timeout=10.0 if attempt == tries - 1 else 4.0,
                                  what=what)
            except AssertionError:
                if attempt == tries - 1:
                    raise
        return None

    def drop_menu(self):
        """Click the clock entry until its menu is open. On mutter a click now and then opens
        nothing under load (about one menu in ten with nine tests at once): it is repeated."""
        tries = 5 if self.desktop.server == "mutter" else 1
        for attempt in range(tries):
            self.desktop.click(*self.menu_bar_point())
            try:
                wait_until(self.popups, timeout=10.0 if attempt == tries - 1 else 2.0,
                           what="the bar's menu")
                return
            except AssertionError:
                if attempt == tries - 1:
                    raise

    def open_menu(self, *letters):
        """Click the clock entry to drop the menu, then open a submenu for each mnemonic letter,
        each time waiting for it to show (a submenu opened so has its first item selected)."""
        self.drop_menu()
        for depth, letter in enumerate(letters, start=2):
            self.desktop.key(letter)
            wait_until(lambda: len(self.popups()) >= depth, what=f"the submenu of {letter!r}")

    def pick(self, *letters, keys=()):
        """Open the submenus of letters, then press keys (arrows, a mnemonic, Return)."""
        self.open_menu(*letters)
        if keys:
            self.desktop.key(*keys)

    def focus(self):
        """Give the bar the keyboard, as a click on its frame would."""
        d = self.desktop
        d.run(["xdotool", "windowactivate", "--sync", str(self.wid)])
        wait_until(lambda: d.active_window() == self.wid, what="the bar active")
        # The first key xdotool sends on a fresh server can get lost; spend it on a Shift.
        d.key("shift")
        time.sleep(0.1)

    def mark(self, start):
        """Click the bold button as a marker: the bar types its Ctrl+B after everything it was
        asked to type before, so once the marker is in the editor's log nothing sent earlier is
        still on its way. Returns the log from start, the marker included."""
        before = self.desktop.marks(start)
        self.click(*MARK_BUTTON)
        return self.desktop.wait_mark(start, before)

    def wait_box(self, title=None, timeout=10.0):
        """A message box or dialog of the bar (one that is no menu: it has a title)."""
        def box():
            for w in self.popups():
                name = self.desktop.run(["xdotool", "getwindowname", str(w)]).strip()
                if name and (title is None or name == title):
                    return w, name
            return None
        return wait_until(box, timeout=timeout, what=f"a box titled {title!r}")

    def ended(self, timeout=5.0):
        try:
            self.proc.wait(timeout=timeout * SLACK)
            return True
        except subprocess.TimeoutExpired:
            return False

    def choose(self, *letters):
        """Open the clock menu with a click and walk it by mnemonic letters, e.g. "o", "k"
        for Options > Sink Bar. Each letter but the last opens a submenu."""
        wait_until(lambda: not self.popups(), what="the bar's last menu closed")
        self.drop_menu()
        for i, letter in enumerate(letters):
            before = len(self.popups())
            # Pressed and released at once: the item acts on the press, and a command that
            # types the same key while the test still holds it would lose that key.
            self.desktop.run(["xdotool", "key", "--delay", "0", letter], check=True)
            if i < len(letters) - 1:
                wait_until(lambda: len(self.popups()) > before, what=f"the submenu of {letter!r}")


# Parsing the stand-in editor's log -------------------------------------------------------

def presses(lines):
    """(key, mods, text) of every key press in the log."""
    out = []
    for line in lines:
        parts = line.split(" ")
        if parts[0] == "press" and len(parts) >= 4:
            out.append((parts[1], parts[2], parts[3]))
    return out


def is_mark(press):
    """The marker key, Ctrl+B, as presses() gives it."""
    key, mods, _text = press
    return key == "B" and "Ctrl" in mods.split("+")


def typed(lines):
    """The characters the text area received, as a string."""
    chars = []
    for line in lines:
        if line.startswith("typed U+"):
            chars.append(chr(int(line.split("U+")[1].split()[0], 16)))
    return "".join(chars)


def commands(lines):
    return [line[4:] for line in lines if line.startswith("cmd ")]


class E2ETest(unittest.TestCase):
    """Base: skips nothing; every test gets its own desktop."""

    def desktop(self, **kw):
        d = Desktop(**kw).__enter__()
        self.addCleanup(d.close)
        self.addCleanup(self._report, d)
        return d

    def _report(self, d):
        """After a failure, what the editor received, so the failure explains itself."""
        result = getattr(getattr(self, "_outcome", None), "result", None)
        failed = [t for t, _ in getattr(result, "failures", []) + getattr(result, "errors", [])
                  if t is self or getattr(t, "test_case", None) is self]
        if not failed:
            return
        lines = d.log()
        print(f"--- editor log of {self.id()} ({len(lines)} lines, the last 300):",
              *lines[-300:], "--- end of editor log", sep="\n", file=sys.stderr)
        for wid in d.windows_of_class("MSWRITE_MENU"):
            print(f"editor window {wid}:", d.net_wm_state(wid).strip(),
                  d.run(["xprop", "-id", str(wid), "WM_STATE"]).strip().replace("\n", " "),
                  file=sys.stderr)


def main():
    unittest.main(verbosity=2)
