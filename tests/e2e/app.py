"""The program under test as a person sees it: its windows on the desktop, the
toolbar's buttons, and the account database beside it."""

import os
import subprocess
import time

from desktop import Failure, poll
from places import PANELS


def check(condition, message):
    if not condition:
        raise Failure(message)


class Database:
    """The account database file, made with the program's own tool and read back
    with the sqlite3 command-line tool."""

    def __init__(self, tool, path):
        self.tool, self.path = tool, path

    def tool_run(self, *args, stdin=b""):
        r = subprocess.run([self.tool, "--db", self.path] + list(args), input=stdin,
                           capture_output=True, timeout=60)
        if r.returncode != 0:
            raise Failure("dockel-db %s failed: %s" % (" ".join(args), r.stderr.decode()))
        return r.stdout.decode()

    def create(self, accounts=()):
        if os.path.exists(self.path):
            os.remove(self.path)
        os.makedirs(os.path.dirname(self.path), exist_ok=True)
        self.tool_run("init")
        for login, password in accounts:
            self.tool_run("add-account", login, stdin=password.encode() + b"\n")

    def rows(self, sql):
        r = subprocess.run(["sqlite3", "-readonly", "-separator", "|", self.path, sql],
                           capture_output=True, timeout=60)
        if r.returncode != 0:
            raise Failure("sqlite3 failed: %s" % r.stderr.decode())
        return [line.split("|") for line in r.stdout.decode().splitlines()]

    def accounts(self):
        """{login as stored: stored password} of table compte."""
        return {row[0]: row[1] for row in self.rows("SELECT loggin, pwd FROM compte")}

    def dump_except_compte(self):
        return {t: self.rows("SELECT * FROM %s ORDER BY 1, 2" % t)
                for t in ("acceder", "ftp", "contact")}


class Program:
    def __init__(self, desktop, exe, screen, shots):
        self.d, self.exe, self.screen, self.shots = desktop, exe, screen, shots
        self.proc = None
        self.toolbar = None

    # -- the process -----------------------------------------------------

    def start(self, expect_toolbar=True, file_size_limit=None):
        argv = [self.exe]
        if file_size_limit is not None:  # bytes; prlimit sets it and runs the program
            argv = ["prlimit", "--fsize=%d" % file_size_limit] + argv
        self.proc = self.d.spawn(argv, "dockel.log")
        if expect_toolbar:
            self.toolbar = self.wait_for("Base")
            self.d.settled(self.toolbar)
        return self

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def wait_exit(self, timeout=10):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end within %d s" % timeout)

    def kill(self):
        if self.running():
            self.proc.kill()
            self.proc.wait()

    # -- windows ---------------------------------------------------------

    def windows(self):
        check(self.running(), "the program has ended (status %s)" %
              (self.proc.poll() if self.proc else None))
        return self.d.windows_of(self.proc.pid)

    def captions(self):
        return sorted(c for c, ids in self.windows().items() for _ in ids)

    def wait_for(self, caption, timeout=15):
        def probe():
            ids = self.windows().get(caption)
            return ids[-1] if ids else None
        return poll('the window "%s"' % caption, probe, timeout=timeout)

    def wait_gone(self, caption, timeout=15):
        poll('"%s" to close' % caption, lambda: caption not in self.windows(), timeout=timeout)

    def settle_all(self, timeout=30):
        """Waits until no window of the program moves, appears or goes."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            before = self.windows()
            for ids in before.values():
                for wid in ids:
                    self.d.settled(wid)
            if self.windows() == before:
                return before
        raise Failure("the windows never came to rest: %s" % self.captions())

    def expect_windows(self, *captions):
        """The program shows exactly these windows, each once."""
        self.settle_all()
        seen = self.captions()
        check(seen == sorted(captions), "windows on screen %s, expected %s" %
              (seen, sorted(captions)))

    def wait_windows(self, *captions, timeout=15):
        """Waits until the program shows exactly these windows, none of them moving."""
        def probe():
            self.settle_all()
            return self.captions() == sorted(captions)
        try:
            poll("the windows %s" % sorted(captions), probe, timeout=timeout)
        except Failure:
            raise Failure("windows on screen %s, expected %s" % (self.captions(), sorted(captions)))

    def expect_at(self, caption, below=(), timeout=10):
        """A window has ended its slide at its place, with its size, without a frame
        and (unless it is the toolbar) without a task-bar entry."""
        wid = self.wait_for(caption)
        tol = self.screen.tolerance
        if caption == "Base":  # the window system chooses its place
            want = (None, None) + self.screen.size(caption)
        else:
            want = self.screen.expected(caption, below)
        # A loaded machine may hold a slide still for a moment: a window at rest
        # elsewhere is looked at again until the time is up.
        deadline = time.monotonic() + timeout
        while True:
            got = self.d.settled(wid)
            check(got is not None, '"%s" went away' % caption)
            if all(w is None or abs(g - w) <= tol for g, w in zip(got, want)):
                break
            check(time.monotonic() < deadline,
                  '"%s" stands at %s, expected %s (x, y, width, height in pixels)' %
                  (caption, got, want))
        self.expect_kind(wid, caption)
        return wid

    def expect_kind(self, wid, caption):
        p = self.d.props(wid)
        hints = [int(v, 0) for v in p.get("_MOTIF_WM_HINTS", "").split(",") if v.strip()]
        check(len(hints) >= 3 and hints[0] & 2 and hints[2] == 0,
              '"%s" asks for decorations: _MOTIF_WM_HINTS = %s' %
              (caption, p.get("_MOTIF_WM_HINTS")))
        frame, inside = self.d.geometry(wid, frame=True), self.d.geometry(wid)
        check(frame == inside, '"%s" has a frame: %s around %s' % (caption, frame, inside))
        skip = "_NET_WM_STATE_SKIP_TASKBAR" in p.get("_NET_WM_STATE", "")
        if caption == "Base":
            check(not skip, "the toolbar has no task-bar entry")
        else:
            check(skip, '"%s" has a task-bar entry: _NET_WM_STATE = %s' %
                  (caption, p.get("_NET_WM_STATE", "(none)")))

    def taskbar_entries(self):
        """Captions of the program's windows a task bar lists."""
        out = []
        for caption, ids in self.windows().items():
            for wid in ids:
                if "_NET_WM_STATE_SKIP_TASKBAR" not in self.d.props(wid).get("_NET_WM_STATE", ""):
                    out.append(caption)
        return out

    def origin(self, caption):
        g = self.d.geometry(self.wait_for(caption))
        return g[0], g[1]

    # -- acting ----------------------------------------------------------

    def press(self, window, control, repeat=1, delay_ms=40):
        x, y = self.screen.control(self.origin(window), window, control)
        self.d.click(x, y, repeat=repeat, delay_ms=delay_ms)

    def toolbar_press(self, label, **kw):
        self.press("Base", label, **kw)

    def type_into(self, window, control, text):
        self.press(window, control)
        self.d.key("ctrl+a", "BackSpace")
        self.d.type(text)

    def open_panel(self, button, caption):
        self.toolbar_press(button)
        return self.expect_at(caption)

    def open_panels(self):
        return [c for c in self.windows() if c in PANELS]

    def exit(self, timeout=10):
        """Presses "Exit": the program ends with status 0."""
        self.toolbar_press("Exit")
        status = self.wait_exit(timeout)
        check(status == 0, '"Exit" ended the program with status %s' % status)

    def shot(self, name):
        path = os.path.join(self.shots, name + ".png")
        self.d.screenshot(path)
        return path
