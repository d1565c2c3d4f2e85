"""The FTP panel: walking folders by double-click, and its two dialogs."""

import time

from app import check
from desktop import Failure, poll, text_bands


def list_picture(p):
    x, y, w, h = p.screen.rect(p.origin("FTP"), "FTP", "lst_FILE", inset=3)
    # the lowest rows hold the horizontal scroll bar
    return p.d.grab(x, y, w, h - p.screen.size("FTP")[1] // 25)


def rows_of(p, picture):
    return text_bands(picture, p.screen.join)


def wait_picture_change(p, before, what):
    return poll(what, lambda: (lambda now: now if now != before else None)(list_picture(p)))


def double_click_row(p, picture, index):
    bands = rows_of(p, picture)
    check(len(bands) > index, "the file list shows %d rows" % len(bands))
    x, y, w, h = p.screen.rect(p.origin("FTP"), "FTP", "lst_FILE", inset=3)
    top, bottom = bands[index]
    p.d.double_click(x + w // 4, y + (top + bottom) // 2)


def ftp_walk(ctx):
    """The panel opens at the root of the current drive, walks into the first
    folder and comes back up to the very same rows."""
    ctx.db.create()
    p = ctx.program()
    p.open_panel("FTP", "FTP")
    root = poll("the root's rows",
                lambda: (lambda pic: pic if len(rows_of(p, pic)) > 1 else None)(list_picture(p)))
    double_click_row(p, root, 1)  # the first folder, below the up row
    inside = wait_picture_change(p, root, "the list to show the folder")
    p.shot("ftp_walk_inside")
    double_click_row(p, inside, 0)  # the up row

    def same_rows():
        # The list had the keyboard when the panel opened, and showed it on the
        # up row: the rows below it are compared.
        now = list_picture(p)
        bands = rows_of(p, now)
        return len(bands) > 1 and now[bands[1][0]:] == root[bands[1][0]:]
    try:
        poll("the root's rows again", same_rows)
    except Failure:
        raise Failure("going up did not bring back the root's rows (%d rows, %d before)" %
                      (len(rows_of(p, list_picture(p))), len(rows_of(p, root))))
    p.shot("ftp_walk")
    p.exit()


def open_dialogs(p, buttons):
    """Presses the FTP panel's dialog buttons in order; each dialog stands at its
    place beside the windows below it."""
    caption_of = {"Rename": "Rename", "Add / Configure": "Add New FTP"}
    below = ["FTP"]
    for button in buttons:
        p.press("FTP", button)
        p.expect_at(caption_of[button], tuple(below))
        below.append(caption_of[button])
    p.expect_windows("Base", *below)


def ftp_dialogs(ctx):
    ctx.db.create()
    p = ctx.program()
    for order in (["Rename", "Add / Configure"], ["Add / Configure", "Rename"]):
        p.open_panel("FTP", "FTP")
        open_dialogs(p, order)
        p.shot("ftp_dialogs_" + order[0].split()[0].lower())
        # Pressing again opens nothing more: each dialog is loaded once.
        p.press("FTP", order[0])
        p.expect_windows("Base", "FTP", "Rename", "Add New FTP")
        # The newest window is a dialog, not "FTP": the button closes both dialogs,
        # newest first, then the panel, and opens a new panel.
        p.toolbar_press("FTP")
        p.wait_windows("Base", "FTP")
        p.expect_at("FTP")
        p.toolbar_press("FTP")
        p.wait_windows("Base")
    p.exit()


def exit_with_windows_open(ctx):
    """"Exit" ends the program at once with status 0, whatever is open."""
    ctx.db.create()
    p = ctx.program()
    p.open_panel("FTP", "FTP")
    open_dialogs(p, ["Rename", "Add / Configure"])
    p.shot("exit_with_windows_open")
    # Nothing slides: the panel stays where it is until it disappears.
    wid, place = p.wait_for("FTP"), ctx.screen.place("FTP")
    p.toolbar_press("Exit")
    seen, deadline = set(), time.monotonic() + 10
    while p.proc.poll() is None and time.monotonic() < deadline:
        g = ctx.desktop.geometry(wid)
        if g:
            seen.add(g[:2])
    check(p.proc.poll() == 0, '"Exit" ended the program with status %s' % p.proc.returncode)
    check(len(seen) <= 1 and all(abs(x - place[0]) <= ctx.screen.tolerance for x, _ in seen),
          "the FTP panel moved while the program ended: %s" % sorted(seen))
    p = ctx.program()
    p.open_panel("Login", "Login")
    p.press("Login", "Configuration")
    p.expect_at("Configuration", ("Login",))
    p.press("Configuration", "Add / Configure")
    p.expect_at("Add New FTP", ("Login", "Configuration"))
    p.exit()


def ftp_places(ctx):
    ctx.db.create()
    p = ctx.program()
    p.open_panel("FTP", "FTP")
    open_dialogs(p, ["Rename", "Add / Configure"])
    p.shot("ftp_places_rename_first")
    p.toolbar_press("FTP")
    p.wait_windows("Base", "FTP")
    p.expect_at("FTP")
    open_dialogs(p, ["Add / Configure", "Rename"])
    p.shot("ftp_places_site_first")
    p.exit()


ALL = [ftp_walk, ftp_dialogs, exit_with_windows_open]
PLACES = [ftp_places]
