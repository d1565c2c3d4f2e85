"""A private X desktop for the end-to-end tests: Xvfb with openbox, read and
driven from outside the program with xdotool, xwininfo, xprop and ImageMagick.

Every process started here dies with the harness (PR_SET_PDEATHSIG), so a
killed test run leaves no server behind; stop() ends them in order anyway.
"""

import ctypes
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

TOOLS = ("Xvfb", "openbox", "xdotool", "wmctrl", "xwininfo", "xprop", "xrdb", "import",
         "sqlite3")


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
    def __init__(self, width=1920, height=1080, dpi=96, xft_dpi=True, centre=True, log_dir=None):
        self.width, self.height, self.dpi = width, height, dpi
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
        missing = [t for t in TOOLS if not shutil.which(t)]
        if missing:
            raise Failure("missing tools: " + " ".join(missing))
        # -displayfd lets the server take a free display number; -nolisten tcp
        # keeps all traffic on the local socket.
        rfd, wfd = os.pipe()
        self.spawn(["Xvfb", "-displayfd", str(wfd), "-screen", "0",
                    "%dx%dx24" % (self.width, self.height), "-dpi", str(self.dpi),
                    "-nolisten", "tcp", "-noreset"], "xvfb.log", env=dict(os.environ),
                   pass_fds=(wfd,))
        os.close(wfd)
        number = b""
        with os.fdopen(rfd, "rb") as r:
            number = r.readline().strip()
        if not number:
            raise Failure("Xvfb did not start (see xvfb.log)")
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "WAYLAND_", "XDG_SESSION")) and k != "DISPLAY"}
        runtime = os.path.join(self.tmp, "runtime")
        os.makedirs(runtime, mode=0o700)
        env.update(DISPLAY=":" + number.decode(), QT_QPA_PLATFORM="xcb",
                   XDG_RUNTIME_DIR=runtime,
                   # openbox and Qt read no configuration of the person running the tests
                   XDG_CONFIG_HOME=os.path.join(self.tmp, "config"),
                   XDG_CACHE_HOME=os.path.join(self.tmp, "cache"),
                   XDG_DATA_HOME=os.path.join(self.tmp, "data"))
        self.env = env
        poll("the X server", lambda: self.run(["xprop", "-root", "_NET_NONE"], check=False)
             .returncode == 0 or None, timeout=20)
        if self.xft_dpi:
            # Qt takes its logical dpi from the Xft.dpi resource, as desktops set it.
            subprocess.run(["xrdb", "-merge"], input=b"Xft.dpi: %d\n" % self.dpi,
                           env=self.env, check=True, timeout=20)
        argv = ["openbox", "--sm-disable"]
        if not self.centre:
            with open("/etc/xdg/openbox/rc.xml") as f:
                rc = f.read()
            if "<center>yes</center>" not in rc:
                raise Failure("openbox's rc.xml has no <center>yes</center> to turn off")
            path = os.path.join(self.tmp, "rc.xml")
            with open(path, "w") as f:
                f.write(rc.replace("<center>yes</center>", "<center>no</center>"))
            argv += ["--config-file", path]
        self.wm = self.spawn(argv, "openbox.log")
        poll("openbox", lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.out(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]), timeout=20)
        return self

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

    def clients(self):
        """The windows the window manager manages, oldest first."""
        text = self.out(["xprop", "-root", "_NET_CLIENT_LIST"])
        return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", text)]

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
        """{caption: [window ids]} of the viewable managed windows of a process."""
        found = {}
        for wid in self.clients():
            p = self.props(wid)
            if p.get("_NET_WM_PID") != str(pid) or self.geometry(wid) is None:
                continue
            caption = p.get("_NET_WM_NAME", "").strip('"')
            found.setdefault(caption, []).append(wid)
        return found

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

    def request_close(self, wid):
        """Asks the window manager to close a window (_NET_CLOSE_WINDOW), as a
        task bar's close or Alt+F4 does; the manager passes it on to the program."""
        self.run(["wmctrl", "-i", "-c", "0x%x" % wid])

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
        self.run(["import", "-window", "root", path], timeout=60)

    def grab(self, x, y, w, h):
        """The pixels of a screen rectangle: a list of rows of (r, g, b)."""
        raw = self.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y),
                        "-depth", "8", "rgb:-"], timeout=60).stdout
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
