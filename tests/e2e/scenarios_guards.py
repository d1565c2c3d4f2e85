"""What the window manager, the tool and another copy of the program can do
while the Login panel's dialogs wait; outcomes read from the screen and from
the database file (sqlite3)."""

import time

from app import check
from scenarios_login import log_on, pad, select_row, wait_rows


def logins(ctx):
    """Every row of compte, duplicates included."""
    return sorted(row[0] for row in ctx.db.rows("SELECT loggin FROM compte"))


def refuses_close(p, caption, *shown):
    """A close request from the window manager leaves every window where it was."""
    p.d.request_close(p.wait_for(caption))
    time.sleep(0.5)  # the request is passed on asynchronously
    p.expect_windows(*shown)


def close_requests(ctx):
    """The window manager's close request on every window during New User and
    Change Password changes nothing; only the windows' own buttons act."""
    ctx.db.create([("carol", "old-pass")])
    p = ctx.program()
    refuses_close(p, "Base", "Base")
    p.open_panel("Login", "Login")
    refuses_close(p, "Login", "Base", "Login")
    refuses_close(p, "Base", "Base", "Login")

    p.type_into("Login", "txt_psd", "nina")
    p.type_into("Login", "txt_pwd", "pw-nina")
    p.press("Login", "New User")
    p.expect_at("Confirm", ("Login",))
    for caption in ("Confirm", "Login", "Base"):
        refuses_close(p, caption, "Base", "Login", "Confirm")
    check(logins(ctx) == [pad("carol")], "compte holds %s before the Ok" % logins(ctx))
    p.type_into("Confirm", "Text1", "pw-nina")
    p.press("Confirm", "Ok")
    p.wait_windows("Base", "Login")
    check(logins(ctx) == [pad("carol"), pad("nina")], "compte holds %s" % logins(ctx))

    # The tool stores the login while this program's Confirm dialog waits.
    p.type_into("Login", "txt_psd", "omar")
    p.type_into("Login", "txt_pwd", "pw-program")
    p.press("Login", "New User")
    p.expect_at("Confirm", ("Login",))
    ctx.db.tool_run("add-account", "omar", stdin=b"pw-tool\n")
    p.type_into("Confirm", "Text1", "pw-program")
    p.press("Confirm", "Ok")
    p.wait_windows("Base", "Login")
    check(logins(ctx) == [pad("carol"), pad("nina"), pad("omar")],
          "compte holds %s" % logins(ctx))

    log_on(p, "carol", "old-pass")
    wait_rows(p, 2)
    select_row(p, 1)
    p.press("Login", "Change Password")
    p.expect_at("Change Password", ("Login",))
    for caption in ("Change Password", "Login", "Base"):
        refuses_close(p, caption, "Base", "Login", "Change Password")
    before = ctx.db.accounts()[pad("carol")]
    p.type_into("Change Password", "txt_old", "old-pass")
    p.type_into("Change Password", "txt_new", "new-pass")
    p.type_into("Change Password", "txt_conf", "new-pass")
    p.press("Change Password", "OK")
    p.wait_windows("Base", "Login")
    check(ctx.db.accounts()[pad("carol")] != before, "the password of carol did not change")

    # No blank login, nothing stored twice, and the tool's omar is the one kept.
    check(logins(ctx) == [pad("carol"), pad("nina"), pad("omar")],
          "compte holds %s" % logins(ctx))
    log_on(p, "omar", "pw-program")
    wait_rows(p, 2)
    log_on(p, "omar", "pw-tool")
    wait_rows(p, 3)
    p.shot("close_requests")
    p.exit()


ALL = [close_requests]
