"""The Login panel driven by clicks and typing; outcomes read from the screen
(rows of the list) and from the database file (sqlite3)."""

import os
import subprocess
import time

from app import check
from desktop import Failure, poll, text_bands


def pad(login):
    return login.ljust(50)


def list_rows(p, window="Login", control="List"):
    """The rows a person sees in a list: (top, bottom) screen rows of each."""
    x, y, w, h = p.screen.rect(p.origin(window), window, control, inset=3)
    # the first pixel column inside the frame only shows the selection
    return [(y + a, y + b) for a, b in text_bands(p.d.grab(x + 2, y, w - 4, h), p.screen.join)]


def wait_rows(p, count, window="Login", control="List"):
    try:
        return poll("%d rows in %s" % (count, control),
                    lambda: (lambda r: r if len(r) == count else None)(
                        list_rows(p, window, control)), timeout=10)
    except Failure:
        raise Failure("%s shows %d rows, expected %d" %
                      (control, len(list_rows(p, window, control)), count))


def box_empty(p, window, control):
    x, y, w, h = p.screen.rect(p.origin(window), window, control, inset=3)
    return not text_bands(p.d.grab(x, y, w, h), p.screen.join)


def log_on(p, login, password):
    """Types a login and a password and presses "Log"; returns once Log has run
    (it empties both boxes, whatever the outcome)."""
    p.type_into("Login", "txt_psd", login)
    p.type_into("Login", "txt_pwd", password)
    check(not box_empty(p, "Login", "txt_pwd"), "the password box shows nothing typed")
    p.press("Login", "Log")
    poll("Log to empty the boxes", lambda: box_empty(p, "Login", "txt_psd")
         and box_empty(p, "Login", "txt_pwd"))
    # Whatever the outcome, the status label under the boxes tells it.
    check(not box_empty(p, "Login", "lbl_LOA"), "after Log the status label shows nothing")


def select_row(p, index):
    """Selects one row of the Login panel's list as a person would: a click on
    the first row, then the Down key."""
    rows = list_rows(p)
    x = p.screen.control(p.origin("Login"), "Login", "List")[0]
    p.d.click(x, (rows[0][0] + rows[0][1]) // 2)
    for _ in range(index):
        p.d.key("Down")


def new_user(p, login, password, confirmation):
    p.type_into("Login", "txt_psd", login)
    p.type_into("Login", "txt_pwd", password)
    p.press("Login", "New User")
    p.expect_at("Confirm", ("Login",))
    p.expect_windows("Base", "Login", "Confirm")
    p.type_into("Confirm", "Text1", confirmation)
    p.press("Confirm", "Ok")
    p.wait_windows("Base", "Login")


def new_user_then_log(ctx):
    ctx.db.create()
    p = ctx.program()
    p.open_panel("Login", "Login")
    wait_rows(p, 1)
    # (login, password, confirmation typed, stored)
    cases = [("alice", "s3cret pw", "s3cret pw", True),
             ("bob", "pw-bob", "pw-bob ", False),
             ("Alice", "other", "other", True)]
    for login, password, confirmation, stored in cases:
        new_user(p, login, password, confirmation)
        accounts = ctx.db.accounts()
        check((pad(login) in accounts) == stored, "after New User %r the table compte holds %s"
              % (login, sorted(a.rstrip() for a in accounts)))
        if stored:
            verifier = accounts[pad(login)]
            check(verifier.startswith("$argon2id$") and password not in verifier,
                  "the password of %r is stored as %r" % (login, verifier[:20]))
        wait_rows(p, 1)  # New User logs nobody on
    check(len(ctx.db.accounts()) == 2, "compte holds %d rows" % len(ctx.db.accounts()))
    log_on(p, "alice", "s3cret pw")
    wait_rows(p, 2)
    p.shot("new_user_then_log")
    p.exit()


def change_password(ctx):
    ctx.db.create([("carol", "old-pass")])
    before = ctx.db.accounts()[pad("carol")]
    p = ctx.program()
    p.open_panel("Login", "Login")
    log_on(p, "carol", "old-pass")
    wait_rows(p, 2)
    select_row(p, 1)  # " Public" sorts first
    label = p.d.grab(*p.screen.rect(p.origin("Login"), "Login", "lbl_AA"))
    p.press("Login", "Change Password")
    p.expect_at("Change Password", ("Login",))
    # The label under the list now names the row being worked on.
    shown = p.d.grab(*p.screen.rect(p.origin("Login"), "Login", "lbl_AA"))
    check(shown != label and text_bands(shown, p.screen.join),
          "the label under the list does not show the row being worked on")
    # The dialog is modal: the toolbar takes no presses while it is open.
    p.toolbar_press("FTP")
    p.settle_all()
    p.expect_windows("Base", "Login", "Change Password")
    p.shot("change_password_dialog")
    p.type_into("Change Password", "txt_old", "old-pass")
    p.type_into("Change Password", "txt_new", "new-pass")
    p.type_into("Change Password", "txt_conf", "new-pass")
    p.press("Change Password", "OK")
    p.wait_windows("Base", "Login")
    after = ctx.db.accounts()[pad("carol")]
    check(after != before and after.startswith("$argon2id$") and "new-pass" not in after,
          "the stored password of carol did not change to a new verifier")
    p.exit()
    # At the next start only the new password logs carol on.
    p = ctx.program()
    p.open_panel("Login", "Login")
    log_on(p, "carol", "old-pass")
    wait_rows(p, 1)
    log_on(p, "carol", "new-pass")
    wait_rows(p, 2)
    p.shot("change_password")
    p.exit()


def delete_account(ctx):
    ctx.db.create([("dave", "pw-d"), ("erin", "pw-e")])
    ctx.db.tool_run("add-access", "dave", "erin", "--ftp")
    ctx.db.tool_run("add-site", "dave", "--adress", "ftp.example.org", "--port", "21")
    ctx.db.tool_run("add-contact", "dave", "--nom", "Martin", "--num", "1")
    others = ctx.db.dump_except_compte()
    p = ctx.program()
    p.open_panel("Login", "Login")
    log_on(p, "dave", "pw-d")
    wait_rows(p, 3)  # " Public", dave, and erin through dave's access right
    select_row(p, 1)
    p.press("Login", "Delete")
    wait_rows(p, 1)
    check(sorted(ctx.db.accounts()) == [pad("erin")],
          "compte holds %s after Delete" % sorted(a.rstrip() for a in ctx.db.accounts()))
    # The rights dave held go with him; his site and contact stay.
    others["acceder"] = [r for r in others["acceder"] if r[0] != pad("dave")]
    check(others["acceder"] == [] and ctx.db.dump_except_compte() == others,
          "after Delete the other tables hold %s" % ctx.db.dump_except_compte())
    log_on(p, "dave", "pw-d")
    wait_rows(p, 1)
    p.shot("delete_account")
    p.exit()


def configuration(ctx):
    ctx.db.create([("zed", "p1"), ("amy", "p2")])
    p = ctx.program()
    p.open_panel("Login", "Login")
    p.press("Login", "Configuration")
    p.expect_at("Configuration", ("Login",))
    wait_rows(p, 3, "Configuration", "lst_cmpt")  # "lst_cmpt" and both accounts
    p.press("Configuration", "Add / Configure")
    p.expect_at("Add New FTP", ("Login", "Configuration"))
    p.expect_windows("Base", "Login", "Configuration", "Add New FTP")
    p.shot("configuration")
    p.press("Login", "Configuration")
    p.wait_windows("Base", "Login")
    # The toolbar closes both dialogs and the panel, then opens a new panel.
    p.press("Login", "Configuration")
    p.expect_at("Configuration", ("Login",))
    p.press("Configuration", "Add / Configure")
    p.expect_at("Add New FTP", ("Login", "Configuration"))
    p.toolbar_press("Login")
    p.wait_windows("Base", "Login")
    p.expect_at("Login")
    p.exit()


def dialog_places(ctx):
    """Every dialog of the Login panel at its place, for the other densities."""
    ctx.db.create([("fay", "pw-f")])
    p = ctx.program()
    p.open_panel("Login", "Login")
    log_on(p, "fay", "pw-f")
    wait_rows(p, 2)
    p.press("Login", "Change Password")
    p.expect_at("Change Password", ("Login",))
    p.press("Change Password", "Cancel")
    p.wait_windows("Base", "Login")
    p.type_into("Login", "txt_psd", "gus")
    p.type_into("Login", "txt_pwd", "pw-g")
    p.press("Login", "New User")
    p.expect_at("Confirm", ("Login",))
    p.shot("login_dialog_places")
    p.press("Confirm", "Ok")
    p.wait_windows("Base", "Login")
    p.press("Login", "Configuration")
    p.expect_at("Configuration", ("Login",))
    p.press("Configuration", "Add / Configure")
    p.expect_at("Add New FTP", ("Login", "Configuration"))
    p.shot("configuration_places")
    p.exit()


def new_user_under_file_size_limit(ctx):
    """A write beyond the file-size limit is a failure of the database like a
    full disk: its message shows, the program ends with status 1 once it is
    dismissed, and the database is as before, without a journal left behind."""
    ctx.db.create([("alice", "pw-alice")])
    with open(ctx.db.path, "rb") as f:
        before = f.read()
    p = ctx.program(file_size_limit=1024)
    p.open_panel("Login", "Login")
    p.type_into("Login", "txt_psd", "zed")
    p.type_into("Login", "txt_pwd", "pw-zed")
    p.press("Login", "New User")
    p.expect_at("Confirm", ("Login",))
    p.type_into("Confirm", "Text1", "pw-zed")
    p.press("Confirm", "Ok")
    box = poll("the failure's message box",
               lambda: (p.windows().get("dockel") or [None])[-1], timeout=15)
    p.shot("new_user_under_file_size_limit")
    ctx.desktop.activate(box)
    ctx.desktop.key("Return")
    status = p.wait_exit(10)
    check(status == 1, "the program ended with status %s, expected 1" % status)
    with open(ctx.db.path, "rb") as f:
        check(f.read() == before, "the database changed")
    check(not os.path.exists(ctx.db.path + "-journal"), "a journal was left behind")


def hostile_verifier(ctx):
    """A verifier written by another program that asks for hours of work: Log
    answers at once as for a wrong password, and logs nobody on."""
    ctx.db.create([("mallory", "pw-mallory")])
    salt, digest = "c29tZXNhbHRzb21lc2FsdA", "aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g"
    hostile = "$argon2id$v=19$m=8,t=4294967295,p=1$%s$%s" % (salt, digest)
    subprocess.run(["sqlite3", ctx.db.path, "UPDATE compte SET pwd = '%s'" % hostile],
                   check=True, timeout=60)
    p = ctx.program()
    p.open_panel("Login", "Login")
    wait_rows(p, 1)
    start = time.monotonic()
    log_on(p, "mallory", "pw-mallory")  # fails if Log does not end within 10 s
    took = time.monotonic() - start
    wait_rows(p, 1)
    p.shot("hostile_verifier")
    check(took < 10, "Log took %.1f s" % took)
    p.exit()


ALL = [new_user_then_log, change_password, delete_account, configuration,
       new_user_under_file_size_limit, hostile_verifier]
PLACES = [dialog_places]
