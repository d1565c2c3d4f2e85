"""The desktops the end-to-end suite runs under: a window manager on Xvfb, or a
Wayland compositor with its own XWayland, each headless and private to the run.

    openbox, xfwm4        Xvfb and the manager
    mutter, kwin          Xvfb with GLX, the manager on X11 (software GL)
    mutter-wayland        mutter --headless --wayland, which starts XWayland
    kwin-wayland          kwin_wayland --virtual --xwayland

The Wayland compositors start a helper once their XWayland runs; it writes the
X display (and its authority file) they chose, and lives as long as they do.
"""

import os
import shutil
import stat

X11 = {
    "openbox": ["openbox", "--sm-disable"],
    "xfwm4": ["xfwm4", "--replace", "--compositor=on"],
    "mutter": ["mutter", "--x11", "--replace", "--sm-disable"],
    "kwin": ["kwin_x11", "--replace"],
}
WAYLAND = ("mutter-wayland", "kwin-wayland")
ALL = tuple(X11) + WAYLAND

TOOLS = {
    "openbox": ["openbox"],
    "xfwm4": ["xfwm4", "dbus-daemon"],
    "mutter": ["mutter", "dbus-daemon"],
    "kwin": ["kwin_x11", "dbus-daemon"],
    "mutter-wayland": ["mutter", "Xwayland", "dbus-daemon"],
    "kwin-wayland": ["kwin_wayland", "Xwayland", "dbus-daemon"],
}

HELPER = """#!/bin/sh
printf '%s\\n%s\\n' "$DISPLAY" "$XAUTHORITY" > "$DOCKEL_SESSION_FILE.new"
mv "$DOCKEL_SESSION_FILE.new" "$DOCKEL_SESSION_FILE"
# The session lasts as long as the test's folder, which the test removes when
# it stops the desktop: the compositor may have started this detached, so
# nothing else tells the end, and nothing of the session is left behind.
while [ -e "$DOCKEL_SESSION_FILE" ]; do sleep 1; done
"""


def missing_tools(wm):
    return [t for t in TOOLS[wm] if not shutil.which(t)]


def needs_glx(wm):
    return wm in ("mutter", "kwin")


def needs_bus(wm):
    return wm != "openbox"


def wayland_argv(wm, tmp, width, height, socket):
    """The compositor's command line; its helper writes tmp/session."""
    helper = os.path.join(tmp, "session-helper")
    with open(helper, "w") as f:
        f.write(HELPER)
    os.chmod(helper, stat.S_IRWXU)
    if wm == "mutter-wayland":
        return ["mutter", "--headless", "--virtual-monitor", "%dx%d" % (width, height),
                "--wayland", "--wayland-display", socket, "--sm-disable", "--", helper]
    # The packaged binary carries a file capability that an unprivileged
    # container refuses to grant; a copy has none. KWin loads its own platform
    # plugin only under its own name.
    folder = os.path.join(tmp, "kwin")
    os.makedirs(folder, exist_ok=True)
    kwin = os.path.join(folder, "kwin_wayland")
    shutil.copy(shutil.which("kwin_wayland"), kwin)
    return [kwin, "--virtual", "--xwayland", "--width", str(width), "--height", str(height),
            "--socket", socket, "--no-lockscreen", "--no-global-shortcuts", helper]
