"""A private X desktop for the end-to-end tests: Xvfb with openbox (or another
of the window managers in window_managers.py), read and driven from outside the
program with xdotool, xwininfo, xprop and ImageMagick.

Every process started here dies with the harness (PR_SET_PDEATHSIG), so a
killed test run leaves no server behind; stop() ends them in order anyway.
"""

import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import window_managers as wms

TOOLS = ("Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "xrdb", "import", "sqlite3")


class Failure(Exception):
    """A check that a person would notice failed."""


def poll(what, probe, timeout=10.0, period=0.02):
    """Calls probe() until it returns something true; returns that or fails."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        last = probe()
        if last:
            return last
        if time.monotonic() > deadline:
            raise Failure("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(period)


def _die_with_parent():
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


class Desktop:
    def __init__(self, width=1920, height=1080, dpi=96, xft_dpi=True, centre=True, log_dir=None,
                 wm="openbox"):
        self.width, self.height, self.dpi = width, height, dpi
        self.wm = wm
        # on rootless XWayland there is no root window to take pictures of
        self.rootless = wm in wms.WAYLAND
        self.xft_dpi = xft_dpi
        # openbox puts a new window in the middle of the free screen, or with
        # centre=False in its top-left corner
        self.centre = centre
        self.procs = []
        self.tmp = tempfile.mkdtemp(prefix="dockel-e2e-")
        self.log_dir = log_dir or self.tmp
        self.env = None

    # -- processes -------------------------------------------------------

    def spawn(self, argv, log_name, env=None, **kw):
        log = open(os.path.join(self.log_dir, log_name), "ab")
        p = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                             env=env or self.env, preexec_fn=_die_with_parent, **kw)
        log.close()
        self.procs.append(p)
        return p

    def start(self):
        missing = [t for t in TOOLS if not shutil.which(t)] + wms.missing_tools(self.wm)
        if missing:
            raise Failure("missing tools: " + " ".join(missing))
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "WAYLAND_", "XDG_SESSION", "DBUS_"))
               and k not in ("DISPLAY", "XAUTHORITY")}
        runtime = os.path.join(self.tmp, "runtime")
        os.makedirs(runtime, mode=0o700)
        env.update(XDG_RUNTIME_DIR=runtime,
                   # the desktop and Qt read no configuration of the person running the tests
                   XDG_CONFIG_HOME=os.path.join(self.tmp, "config"),
                   XDG_CACHE_HOME=os.path.join(self.tmp, "cache"),
                   XDG_DATA_HOME=os.path.join(self.tmp, "data"),
                   # the GNOME and KDE managers draw with software GL on a headless server
                   LIBGL_ALWAYS_SOFTWARE="1")
        if wms.needs_bus(self.wm):
            env["DBUS_SESSION_BUS_ADDRESS"] = self._start_bus(env)
        if self.wm in wms.WAYLAND:
            env.update(self._start_compositor(env))
            # Qt would pick Wayland here: the program must choose X11 itself.
            env.update(XDG_SESSION_TYPE="wayland", QT_QPA_PLATFORM="wayland")
        else:
            env.update(DISPLAY=self._start_xvfb(), QT_QPA_PLATFORM="xcb")
        self.env = env
        poll("the X server", lambda: self.run(["xprop", "-root", "_NET_NONE"], check=False)
             .returncode == 0 or None, timeout=20)
        if self.xft_dpi:
            # Qt takes its logical dpi from the Xft.dpi resource, as desktops set it.
            subprocess.run(["xrdb", "-merge"], input=b"Xft.dpi: %d\n" % self.dpi,
                           env=self.env, check=True, timeout=20)
        if self.wm not in wms.WAYLAND:
            self._start_x11_wm()
        poll(self.wm, lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.out(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]), timeout=60)
        return self

    def _start_bus(self, env):
        rfd, wfd = os.pipe()
        self.spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                    "--print-address=%d" % wfd], "dbus.log", env=env, pass_fds=(wfd,))
        os.close(wfd)
        with os.fdopen(rfd, "rb") as r:
            address = r.readline().strip().decode()
        if not address:
            raise Failure("the D-Bus session bus did not start (see dbus.log)")
        return address

    def _start_xvfb(self):
        # -displayfd lets the server take a free display number; -nolisten tcp
        # keeps all traffic on the local socket.
        rfd, wfd = os.pipe()
        glx = ["+extension", "GLX"] if wms.needs_glx(self.wm) else []
        self.spawn(["Xvfb", "-displayfd", str(wfd), "-screen", "0",
                    "%dx%dx24" % (self.width, self.height), "-dpi", str(self.dpi),
                    "-nolisten", "tcp", "-noreset"] + glx, "xvfb.log", env=dict(os.environ),
                   pass_fds=(wfd,))
        os.close(wfd)
        with os.fdopen(rfd, "rb") as r:
            number = r.readline().strip()
        if not number:
            raise Failure("Xvfb did not start (see xvfb.log)")
        return ":" + number.decode()

    def _start_compositor(self, env):
        socket = "dockel-%d" % os.getpid()
        session = os.path.join(self.tmp, "session")
        argv = wms.wayland_argv(self.wm, self.tmp, self.width, self.height, socket)
        self.spawn(argv, self.wm + ".log", env=dict(env, DOCKEL_SESSION_FILE=session))
        poll("%s's XWayland" % self.wm, lambda: os.path.exists(session), timeout=60)
        with open(session) as f:
            display, auth = (f.read().split("\n") + [""])[:2]
        found = {"DISPLAY": display, "WAYLAND_DISPLAY": socket}
        if auth:
            found["XAUTHORITY"] = auth
        return found

    def _start_x11_wm(self):
        argv = list(wms.X11[self.wm])
        if self.wm == "openbox" and not self.centre:
            with open("/etc/xdg/openbox/rc.xml") as f:
                rc = f.read()
            if "<center>yes</center>" not in rc:
                raise Failure("openbox's rc.xml has no <center>yes</center> to turn off")
            path = os.path.join(self.tmp, "rc.xml")
            with open(path, "w") as f:
                f.write(rc.replace("<center>yes</center>", "<center>no</center>"))
            argv += ["--config-file", path]
        # the managers themselves run on X11 whatever the program is told
        self.wm_proc = self.spawn(argv, self.wm + ".log", env=dict(self.env, QT_QPA_PLATFORM="xcb"))

    def stop(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        self.procs = []
        shutil.rmtree(self.tmp, ignore_errors=True)

    def run(self, argv, check=True, timeout=20, **kw):
        r = subprocess.run(argv, env=self.env, capture_output=True, timeout=timeout, **kw)
        if check and r.returncode != 0:
            raise Failure("%s failed: %s" % (" ".join(argv), r.stderr.decode(errors="replace")))
        return r

    def out(self, argv, check=False):
        return self.run(argv, check=check).stdout.decode(errors="replace")

    # -- windows ---------------------------------------------------------

    def props(self, wid):
        text = self.out(["xprop", "-id", str(wid), "_NET_WM_PID", "_NET_WM_NAME",
                         "_NET_WM_STATE", "_NET_WM_WINDOW_TYPE", "_MOTIF_WM_HINTS"])
        p = {}
        for line in text.splitlines():
            m = re.match(r"(\w+)\([^)]*\)\s*=\s*(.*)", line)
            if m:
                p[m.group(1)] = m.group(2).strip()
        return p

    def geometry(self, wid, frame=False):
        """(x, y, width, height) in screen pixels of a window's inside, or with
        frame=True of the window manager's frame around it; None when the window
        is not viewable."""
        r = self.run(["xwininfo", "-id", str(wid)] + (["-frame"] if frame else []), check=False)
        if r.returncode != 0:
            return None
        t = r.stdout.decode()
        if "IsViewable" not in t:
            return None
        return tuple(int(re.search(k + r":\s+(-?\d+)", t).group(1))
                     for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def windows_of(self, pid):
        """{caption: [window ids]} of the viewable top-level windows of a process,
        managed or not, oldest first."""
        r = self.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], check=False)
        found = {}
        for wid in sorted(int(w) for w in r.stdout.split()):
            p = self.props(wid)
            if p.get("_NET_WM_PID") != str(pid) or self.geometry(wid) is None:
                continue
            caption = p.get("_NET_WM_NAME", "").strip('"')
            found.setdefault(caption, []).append(wid)
        return found

    def focused(self):
        """The window that has the keyboard, as the X server tells."""
        r = self.run(["xdotool", "getwindowfocus"], check=False)
        return int(r.stdout.strip() or 0)

    def sample_moves(self, wid="new", seconds=10.0, quiet=0.3):
        """Starts following a window's places (with "new", the next window to
        appear on top of the screen); finish() returns [(x, y)] of the places
        it took, in order, until it was gone or kept its place `quiet` seconds."""
        here = os.path.dirname(os.path.abspath(__file__))
        proc = subprocess.Popen([sys.executable, os.path.join(here, "sample_moves.py"), str(wid),
                                 str(seconds), str(quiet)], env=self.env,
                                stdout=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                preexec_fn=_die_with_parent)

        def finish():
            out = proc.communicate(timeout=seconds + 20)[0].decode()
            return [tuple(int(v) for v in line.split()) for line in out.splitlines()
                    if not line.startswith("window")]
        if wid == "new":
            time.sleep(0.3)  # until it knows the windows already there
        return finish

    def wait_on_any_window(self, pid, timeout=15):
        """The first viewable window a process shows."""
        def probe():
            found = self.windows_of(pid)
            return next(iter(found.values()))[0] if found else None
        return poll("a window of process %d" % pid, probe, timeout=timeout)

    def activate(self, wid):
        self.run(["xdotool", "windowactivate", "--sync", str(wid)], check=False)

    def settled(self, wid, quiet=0.15, timeout=10.0):
        """The geometry of a window once it has stopped moving; None once it has
        gone (unmapped or destroyed) for as long."""
        deadline = time.monotonic() + timeout
        last, since = self.geometry(wid), time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.02)
            g = self.geometry(wid)
            now = time.monotonic()
            if g != last:
                last, since = g, now
            elif now - since >= quiet:
                return g
        raise Failure("window 0x%x never stopped moving (last %s)" % (wid, last))

    # -- input -----------------------------------------------------------

    def click(self, x, y, repeat=1, delay_ms=40):
        self.run(["xdotool", "mousemove", str(x), str(y),
                  "click", "--repeat", str(repeat), "--delay", str(delay_ms), "1"])

    def double_click(self, x, y):
        self.click(x, y, repeat=2, delay_ms=60)

    def type(self, text):
        if text:
            self.run(["xdotool", "type", "--delay", "15", "--", text])

    def key(self, *keys):
        self.run(["xdotool", "key", "--delay", "30"] + list(keys))

    # -- pictures --------------------------------------------------------

    def screenshot(self, path):
        if not self.rootless:
            self.run(["import", "-window", "root", path], timeout=60)
            return
        # Rootless XWayland has no root window to take: the screen is put
        # together from its windows, bottom to top.
        argv = ["convert", "-size", "%dx%d" % (self.width, self.height), "xc:#404040"]
        for wid, (x, y, _, _) in self.top_levels():
            part = os.path.join(self.tmp, "part-%x.png" % wid)
            if self.run(["import", "-window", str(wid), part], check=False,
                        timeout=60).returncode == 0:
                argv += [part, "-geometry", "%+d%+d" % (x, y), "-composite"]
        self.run(argv + [path], timeout=60)

    def top_levels(self):
        """[(id, geometry)] of the viewable children of the root, bottom to top."""
        tree = self.out(["xwininfo", "-root", "-children"])
        out = []
        for w in re.findall(r"^\s+(0x[0-9a-f]+) ", tree, re.M):
            g = self.geometry(int(w, 16))
            if g and g[2] > 2 and g[3] > 2:
                out.append((int(w, 16), g))
        return out

    def grab(self, x, y, w, h):
        """The pixels of a screen rectangle: a list of rows of (r, g, b)."""
        source, crop = "root", (x, y)
        if self.rootless:  # the topmost window that holds the rectangle
            for wid, (wx, wy, ww, wh) in reversed(self.top_levels()):
                if wx <= x and wy <= y and x + w <= wx + ww and y + h <= wy + wh:
                    source, crop = str(wid), (x - wx, y - wy)
                    break
        raw = self.run(["import", "-window", source, "-crop", "%dx%d+%d+%d" % ((w, h) + crop),
                        "+repage", "-depth", "8", "rgb:-"], timeout=60).stdout
        if len(raw) != w * h * 3:
            raise Failure("screen grab of %dx%d returned %d bytes" % (w, h, len(raw)))
        return [[tuple(raw[(r * w + c) * 3:(r * w + c) * 3 + 3]) for c in range(w)]
                for r in range(h)]


def text_bands(pixels, join=2, ink=200):
    """The rows of text in a picture of a list on a light background: (first,
    last) pixel row of each run of rows holding ink. Antialiased edges count and
    gaps of up to `join` rows are bridged, so that an underscore, a descender or
    the dot of an i stays with its row. Rows of a list show as one band each."""
    bands = []
    for i, row in enumerate(pixels):
        if not any(sum(px) < ink * 3 for px in row):
            continue
        if bands and i - bands[-1][1] <= join + 1:
            bands[-1][1] = i
        else:
            bands.append([i, i])
    return [tuple(b) for b in bands]
