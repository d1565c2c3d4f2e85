"""The toolbar and the slides: what a person sees of the shell."""

import os
import re
import time

from app import check

PANEL_OF = {"Login": "Login", "Adress Book": "Address Book", "FTP": "FTP"}


def missing_database(ctx):
    """No database file: the program shows the database's message, ends with a
    non-zero status once it is dismissed, and creates no file."""
    if os.path.exists(ctx.db.path):
        os.remove(ctx.db.path)
    p = ctx.program(expect_toolbar=False)
    box = ctx.desktop.wait_on_any_window(p.proc.pid)
    check("Base" not in p.windows(), "the toolbar shows without a database")
    p.shot("missing_database")
    ctx.desktop.activate(box)
    ctx.desktop.key("Return")
    status = p.wait_exit(10)
    check(status != 0, "the program ended with status 0 without its database")
    check(not os.path.exists(ctx.db.path), "the program created %s" % ctx.db.path)


def toolbar_at_start(ctx):
    ctx.db.create()
    p = ctx.program()
    p.expect_windows("Base")
    p.expect_at("Base")
    check(p.taskbar_entries() == ["Base"], "task-bar entries %s" % p.taskbar_entries())
    p.shot("toolbar_at_start")
    p.exit()


def each_panel_opens_and_closes(ctx):
    ctx.db.create()
    p = ctx.program()
    for button, caption in PANEL_OF.items():
        p.open_panel(button, caption)
        p.expect_windows("Base", caption)
        check(p.taskbar_entries() == ["Base"], "task-bar entries %s" % p.taskbar_entries())
        p.shot("panel_" + caption.replace(" ", "_"))
        p.toolbar_press(button)
        p.wait_gone(caption)
        p.expect_windows("Base")
    p.shot("each_panel_opens_and_closes")
    p.exit()


def panels_swap(ctx):
    ctx.db.create()
    p = ctx.program()
    # (button pressed, the panel then open)
    steps = [("FTP", "FTP"), ("Login", "Login"), ("Adress Book", "Address Book"),
             ("FTP", "FTP"), ("FTP", None), ("Adress Book", "Address Book")]
    for button, caption in steps:
        p.toolbar_press(button)
        if caption:
            p.expect_at(caption)
            p.expect_windows("Base", caption)
        else:
            p.expect_windows("Base")
    p.shot("panels_swap")
    p.exit()


def sample_moves(ctx, p, caption, until_gone, seconds=10):
    """Positions of a window taken as fast as possible: [(time, x, y)]."""
    wid = p.wait_for(caption)
    seen, deadline = [], time.monotonic() + seconds
    while time.monotonic() < deadline:
        g = ctx.desktop.geometry(wid)
        if g is None:
            if until_gone:
                break
            continue
        seen.append((time.monotonic(), g[0], g[1]))
        if not until_gone and len(seen) > 5 and len({s[1] for s in seen[-5:]}) == 1:
            break
    return seen


def close_slide_is_visible(ctx):
    """Closing the Login panel slides it right over several frames, not at once."""
    ctx.db.create()
    p = ctx.program()
    p.toolbar_press("Login")
    x0 = ctx.desktop.geometry(p.expect_at("Login"))[0]
    t0 = time.monotonic()
    p.toolbar_press("Login")
    seen = sample_moves(ctx, p, "Login", until_gone=True)
    gone = time.monotonic()
    xs = [s[1] for s in seen]
    moving = [s for s in seen if s[1] != x0]
    check(len(set(xs)) >= 4, "the panel was seen at only %s while closing" % sorted(set(xs)))
    check(xs == sorted(xs), "the panel moved left while closing: %s" % xs)
    check(len({s[2] for s in seen}) == 1, "the panel moved up or down while closing")
    check(moving and gone - t0 > 0.05,
          "the panel closed in %.0f ms, not a perceptible moment" % ((gone - t0) * 1000))
    print("    closing slide: %d samples, x %d..%d, %.0f ms from the press to its end"
          % (len(seen), min(xs), max(xs), (gone - t0) * 1000))
    p.shot("close_slide_is_visible")
    p.exit()


def slide_in_ends_in_place_under_the_wm(ctx):
    """Openbox refuses to move a window wholly off the screen (it keeps a tenth of
    it on screen). The slide-in starts beyond the right edge, and must still end
    at its place."""
    ctx.db.create()
    p = ctx.program()
    for button, caption in PANEL_OF.items():
        wid = p.open_panel(button, caption)
        # The premise: a move beyond the right edge is not granted.
        ctx.desktop.run(["xdotool", "windowmove", str(wid), str(ctx.desktop.width), "0"])
        pushed = ctx.desktop.settled(wid)
        check(pushed[0] < ctx.desktop.width, "the window manager let %s leave the screen: %s"
              % (caption, pushed))
        p.toolbar_press(button)
        p.wait_windows("Base")
        p.toolbar_press(button)
        seen = sample_moves(ctx, p, caption, until_gone=False)
        want = ctx.screen.place(caption)
        p.expect_at(caption)
        xs = [s[1] for s in seen]
        check(xs == sorted(xs, reverse=True), "%s moved right while opening: %s" % (caption, xs))
        print("    %s: pushed to x %d, kept at x %d; reopened, seen from x %d, ends at x %d"
              % (caption, ctx.desktop.width, pushed[0], max(xs), want[0]))
        p.toolbar_press(button)
        p.wait_windows("Base")
    p.shot("slide_in_ends_in_place_under_the_wm")
    p.exit()


def resources(ctx, p):
    """(top-level windows, resident memory in KiB) of the program. Its windows
    are those of the X connection that made the toolbar, mapped or not."""
    base = p.wait_for("Base") & ~0x1fffff
    tree = ctx.desktop.out(["xwininfo", "-root", "-tree"])
    wins = {w for w in re.findall(r"^\s+(0x[0-9a-f]+) ", tree, re.M) if int(w, 16) & ~0x1fffff == base}
    with open("/proc/%d/status" % p.proc.pid) as f:
        rss = next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))
    return len(wins), rss


def burst_of_presses(ctx):
    """90 quick presses across the three panel buttons: presses made while a
    window moves are dropped, so the program is at rest within one slide of the
    last press, with at most one panel open, at its place, and neither its
    windows nor its memory pile up."""
    ctx.db.create()
    p = ctx.program()
    for button, caption in PANEL_OF.items():  # every panel built once before counting
        p.open_panel(button, caption)
        p.toolbar_press(button)
        p.wait_windows("Base")
    before = resources(ctx, p)
    argv = ["xdotool"]
    for _ in range(30):
        for button in ("Login", "FTP", "Adress Book"):
            x, y = ctx.screen.control(p.origin("Base"), "Base", button)
            argv += ["mousemove", str(x), str(y), "click", "1", "sleep", "0.1"]
    t0 = time.monotonic()
    ctx.desktop.run(argv, timeout=120)
    last = time.monotonic()
    shown = p.settle_all()
    rest = time.monotonic() - last
    panels = [c for c in shown if c != "Base"]
    check(len(panels) <= 1 and all(len(shown[c]) == 1 for c in shown),
          "after the burst the program shows %s" % p.captions())
    if panels:  # closed again, to be counted as before
        p.expect_at(panels[0])
        p.toolbar_press({v: k for k, v in PANEL_OF.items()}[panels[0]])
        p.wait_windows("Base")
    after = resources(ctx, p)
    print("    90 presses in %.1f s; at rest %.1f s after the last; open: %s; top-level windows "
          "%d -> %d, memory %d -> %d KiB" % (last - t0, rest, panels or "none", before[0],
                                              after[0], before[1], after[1]))
    # One slide (the widest panel out, then one in) and the look to see it rest.
    check(rest <= 4.0, "the program came to rest %.1f s after the last press" % rest)
    check(after[0] <= before[0] * 1.3, "top-level windows %d -> %d" % (before[0], after[0]))
    check(after[1] <= before[1] * 1.3, "memory %d -> %d KiB" % (before[1], after[1]))
    p.shot("burst_of_presses")
    p.exit()


def double_click_counts_once(ctx):
    """A double-click on a panel button opens its panel: the second click comes
    while the panel slides in, and is dropped."""
    ctx.db.create()
    p = ctx.program()
    for button, caption in PANEL_OF.items():
        x, y = ctx.screen.control(p.origin("Base"), "Base", button)
        ctx.desktop.double_click(x, y)
        p.expect_at(caption)
        p.expect_windows("Base", caption)
        p.shot("double_click_" + caption.replace(" ", "_"))
        p.toolbar_press(button)
        p.wait_windows("Base")
    p.exit()


def exit_at_start(ctx):
    ctx.db.create()
    p = ctx.program()
    p.exit()


ALL = [missing_database, toolbar_at_start, each_panel_opens_and_closes, panels_swap,
       close_slide_is_visible, slide_in_ends_in_place_under_the_wm, burst_of_presses,
       double_click_counts_once,
       exit_at_start]
PLACES = [toolbar_at_start, each_panel_opens_and_closes]
