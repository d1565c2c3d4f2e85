"""What every desktop must show alike: the panels sliding in from the right
edge and out again, a dialog of each placement at its place, each window
without a frame or a task-bar entry and transient for the toolbar, the keyboard
where a person types next, and back in a window of the program at a click once
another program has had it, and presses that count with the pointer held still.
Run on each desktop of the suite."""

import os
import re
import time

from app import check
from desktop import Failure, poll
from places import px
from scenarios_shell import PANEL_OF


def expect_visible_slide(caption, seen, axis, towards, least=4):
    """The window was seen at several places along one axis, moving one way."""
    along = [s[axis] for s in seen]
    check(len(set(along)) >= least, '"%s" was seen at only %s while sliding'
          % (caption, sorted(set(along))))
    check(along == sorted(along, reverse=towards < 0),
          '"%s" went back and forth while sliding: %s' % (caption, along))
    check(len({s[1 - axis] for s in seen}) == 1, '"%s" moved across its slide' % caption)


def expect_focus(ctx, p, caption):
    """The window has the keyboard once its slide has ended."""
    wid = p.wait_for(caption)
    try:
        poll("the keyboard in \"%s\"" % caption, lambda: ctx.desktop.focused() == wid,
             timeout=3)
    except Failure:
        check(False, '"%s" has no keyboard focus; it is on window 0x%x'
              % (caption, ctx.desktop.focused()))


def expect_transient_for_toolbar(ctx, p, caption):
    out = ctx.desktop.out(["xprop", "-id", str(p.wait_for(caption)), "WM_TRANSIENT_FOR"])
    found = re.findall(r"0x[0-9a-f]+", out)
    check(found and int(found[0], 16) == p.wait_for("Base"),
          '"%s" is not transient for the toolbar: %s' % (caption, out.strip()))


def ordinary_window(ctx):
    """An ordinary window of another program over the right of the screen, where
    the panels come in; its id."""
    ctx.desktop.spawn(["xmessage", "-geometry", "%dx%d+%d+40" % (ctx.desktop.width // 2,
                                                                 ctx.desktop.height - 80,
                                                                 ctx.desktop.width // 2 - 20),
                       "an ordinary window"], "xmessage.log")
    found = poll("an ordinary window", lambda: ctx.desktop.out(
        ["xdotool", "search", "--onlyvisible", "--class", "xmessage"]).split(), timeout=15)
    return int(found[0])


def stacked_above(ctx, upper, lower):
    """Whether one window shows above another: the order of the children of the
    root that hold them (xwininfo lists the topmost first)."""
    roots, holder, top = [], {}, None
    for line in ctx.desktop.out(["xwininfo", "-root", "-tree"]).splitlines():
        m = re.match(r"^( +)(0x[0-9a-f]+) ", line)
        if not m:
            continue
        wid = int(m.group(2), 16)
        if len(m.group(1)) == 5:  # a child of the root
            top = wid
            roots.append(wid)
        holder[wid] = top
    return roots.index(holder[upper]) < roots.index(holder[lower])


def click_in_place(ctx):
    """A press with the pointer held still, where the last one was."""
    ctx.desktop.run(["xdotool", "click", "1"])


def panels_slide_in_and_out(ctx):
    """Each panel slides in from the right edge to its place and takes the
    keyboard; the same button pressed again without moving the pointer closes
    it, sliding out, and a third press opens it again."""
    ctx.db.create()
    p = ctx.program()
    p.expect_at("Base")
    other = ordinary_window(ctx)
    for button, caption in PANEL_OF.items():
        following = ctx.desktop.sample_moves()
        p.toolbar_press(button)
        opened = following()
        p.expect_at(caption)
        expect_visible_slide(caption, opened, 0, -1, least=10)
        expect_focus(ctx, p, caption)
        expect_transient_for_toolbar(ctx, p, caption)
        check(stacked_above(ctx, p.wait_for(caption), other),
              '"%s" is behind an ordinary window' % caption)
        check(p.taskbar_entries() == ["Base"], "task-bar entries %s" % p.taskbar_entries())
        p.shot("%s-panel_%s" % (ctx.desktop.wm, caption.replace(" ", "_")))
        following = ctx.desktop.sample_moves(p.wait_for(caption))
        click_in_place(ctx)
        seen = following()
        p.wait_windows("Base")
        expect_visible_slide(caption, seen, 0, 1, least=10)
        # With the panel gone the keyboard is back on the toolbar.
        expect_focus(ctx, p, "Base")
        print("    %s: seen at %d places opening, x %d..%d; at %d closing, x %d..%d"
              % (caption, len(set(opened)), max(s[0] for s in opened),
                 min(s[0] for s in opened), len(set(seen)), min(s[0] for s in seen),
                 max(s[0] for s in seen)))
        click_in_place(ctx)
        p.expect_at(caption)
        click_in_place(ctx)
        p.wait_windows("Base")
    p.exit()
    # The other program goes with the scenario: later scenarios type into the
    # panels, and it must not hold the keyboard there.
    ctx.desktop.run(["xdotool", "windowkill", str(other)], check=False)


def new_user_through_the_keyboard(ctx):
    """Login, then the login and the password typed straight away: the login box
    has the keyboard; New User's Confirm dialog slides up to its place with the
    keyboard in its box."""
    ctx.db.create()
    p = ctx.program()
    p.toolbar_press("Login")
    p.expect_at("Login")
    expect_focus(ctx, p, "Login")
    ctx.desktop.type("dora")
    ctx.desktop.key("Tab")
    ctx.desktop.type("pw-dora")
    p.press("Login", "New User")
    p.expect_at("Confirm", ("Login",))
    expect_focus(ctx, p, "Confirm")
    expect_transient_for_toolbar(ctx, p, "Confirm")
    ctx.desktop.type("pw-dora")
    p.shot("%s-confirm" % ctx.desktop.wm)
    p.press("Confirm", "Ok")
    p.wait_windows("Base", "Login")
    check("dora".ljust(50) in ctx.db.accounts(),
          "New User typed through the keyboard stored %s" % sorted(ctx.db.accounts()))
    p.exit()


def change_password_slides_up(ctx):
    """Change Password slides up beside the Login panel and the toolbar's width,
    with the keyboard in its first box."""
    ctx.db.create()
    p = ctx.program()
    p.toolbar_press("Login")
    p.expect_at("Login")
    p.press("Login", "Change Password")
    p.expect_at("Change Password", ("Login",))
    expect_focus(ctx, p, "Change Password")
    p.shot("%s-change_password" % ctx.desktop.wm)
    p.press("Change Password", "Cancel")
    p.wait_windows("Base", "Login")
    p.exit()


class KeyboardWindow:
    """An ordinary window of another program over the right of the screen, where
    the panels stand, that counts the keys typed into it (xev)."""

    def __init__(self, ctx):
        self.ctx = ctx
        d = ctx.desktop
        self.log = os.path.join(d.log_dir, "another-program.log")
        self.proc = d.spawn(["xev", "-name", "another program", "-event", "keyboard",
                             "-geometry", "%dx%d+%d+40" % (d.width // 2, d.height - 80,
                                                           d.width // 2 - 20)],
                            "another-program.log")
        self.wid = int(poll("another program's window", lambda: d.out(
            ["xdotool", "search", "--onlyvisible", "--name", "^another program$"]).split(),
            timeout=15)[0])
        # The desktop gives a new window the keyboard, in its own time: asked to
        # activate it before then, it might do so again later, after the click
        # that takes the keyboard back.
        poll("the keyboard in another program's new window", lambda: d.focused() == self.wid,
             timeout=10)
        self.seen = self.keys()

    def keys(self):
        with open(self.log, errors="replace") as f:
            return f.read().count("KeyPress event")

    def take_keyboard(self):
        """The window is activated as a person would click it, and a key typed to
        whatever has the keyboard reaches it: it has the keyboard now. Nothing
        typed since the last time reached it (keys arrive in order)."""
        d = self.ctx.desktop
        # Only while the program has the keyboard: the manager may take a request
        # for the window it calls active already some time later.
        if d.focused() != self.wid:
            d.activate(self.wid)
        poll("the keyboard in another program", lambda: d.focused() == self.wid, timeout=5)
        d.type("q")
        poll("the key in another program", lambda: self.keys() > self.seen, timeout=5)
        check(self.keys() == self.seen + 1,
              "another program got %d keys typed for the program" % (self.keys() - self.seen - 1))
        self.seen = self.keys()
        # A person's pace: Qt deactivates a window only 100 ms after the X server
        # says it lost the keyboard, and a click landing in between loses its
        # release to that deactivation (a button then does not fire).
        time.sleep(0.5)

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(timeout=10)


def typing_after_another_program(ctx):
    """Once another program has had the keyboard, a click in a panel or a dialog
    brings it back: on the panel's background the keys go to the box that had
    them, in a box to that box, and the other program gets none of them."""
    ctx.db.create()
    p = ctx.program()
    p.open_panel("Login", "Login")
    expect_focus(ctx, p, "Login")
    other = KeyboardWindow(ctx)

    def type_into(window, box, text):
        # The other program has the keyboard; a click in the box takes it back.
        other.take_keyboard()
        p.press(window, box)
        expect_focus(ctx, p, window)
        ctx.desktop.type(text)

    try:
        other.take_keyboard()
        x, y = p.origin("Login")
        ctx.desktop.click(x + px(60, ctx.screen.dpi), y + px(60, ctx.screen.dpi))
        expect_focus(ctx, p, "Login")
        ctx.desktop.type("erin")
        type_into("Login", "txt_pwd", "pw-erin")
        other.take_keyboard()
        p.press("Login", "New User")
        p.expect_at("Confirm", ("Login",))
        expect_focus(ctx, p, "Confirm")
        type_into("Confirm", "Text1", "pw-erin")
        other.take_keyboard()
        p.press("Confirm", "Ok")
        p.wait_windows("Base", "Login")
        # The dialog gone, the keyboard is back on the panel, not on the window
        # the desktop activated last.
        expect_focus(ctx, p, "Login")
        check("erin".ljust(50) in ctx.db.accounts(),
              "New User typed after clicks back from another program stored %s"
              % sorted(a.rstrip() for a in ctx.db.accounts()))
    finally:
        # It may cover the toolbar, and later scenarios type into the panels: it
        # must not hold the keyboard there.
        other.close()
    p.exit()


CORE = [panels_slide_in_and_out, new_user_through_the_keyboard, change_password_slides_up,
        typing_after_another_program]
