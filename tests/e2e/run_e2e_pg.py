#!/usr/bin/env python3
"""Two programs on two X servers sharing one PostgreSQL database, as two desktops
of an office do: New User on the first, Log and Change Password on the second,
the rows checked in the database after each step; then the server is stopped
under the running programs and the next Log reports the server's message and
ends the program with status 1. The server is started here (a Unix socket in
the build folder, no TCP) and stopped at the end, also on failure."""

import argparse
import os
import subprocess
import sys
import time
import traceback

from app import Program, check
from desktop import Desktop, Failure, poll
from places import Screen
from scenarios_login import log_on, new_user, pad, select_row, wait_rows


class Server:
    def __init__(self, script, folder):
        self.script, self.folder = script, folder

    def start(self):
        subprocess.run([self.script, "start", self.folder], check=True, timeout=120)

    def stop(self):
        subprocess.run([self.script, "stop", self.folder], check=False, timeout=120)

    def conninfo(self, dbname):
        with open(os.path.join(self.folder, "conninfo")) as f:
            return f.read().strip() + " dbname=" + dbname


class Database:
    """The shared database, made with the program's own tool and read back with
    psql."""

    def __init__(self, tool, conninfo):
        self.tool, self.conninfo = tool, conninfo

    def tool_run(self, *args, stdin=b""):
        r = subprocess.run([self.tool, "--provider", "QPSQL", "--db", self.conninfo] + list(args),
                           input=stdin, capture_output=True, timeout=60)
        if r.returncode != 0:
            raise Failure("dockel-db %s failed: %s" % (" ".join(args), r.stderr.decode()))
        return r.stdout.decode()

    def rows(self, sql):
        r = subprocess.run(["psql", "-X", "-At", "-F", "|", "-d", self.conninfo, "-c", sql],
                           capture_output=True, timeout=60)
        if r.returncode != 0:
            raise Failure("psql failed: %s" % r.stderr.decode())
        return [line.split("|") for line in r.stdout.decode().splitlines()]

    def accounts(self):
        return {row[0]: row[1] for row in self.rows("SELECT loggin, pwd FROM compte")}


def message_box(p, timeout=15):
    """The program's message box (caption "dockel") once it shows."""
    def probe():
        ids = p.windows().get("dockel")
        return ids[-1] if ids else None
    return poll("the message box", probe, timeout=timeout)


def scenario(args, server, desktops):
    a, b = desktops
    db = Database(args.db_tool, args.db)
    subprocess.run(["psql", "-X", "-q", "-d", server.conninfo("postgres"), "-c",
                    "CREATE DATABASE dockel"], check=True, timeout=60)
    db.tool_run("init")
    check(db.accounts() == {}, "a new database holds accounts")

    screen = Screen(args.width, args.height, 96)
    first = Program(a, args.dockel, screen, args.out).start()
    second = Program(b, args.dockel, screen, args.out).start()
    programs = [first, second]
    try:
        # New User on the first desktop.
        first.open_panel("Login", "Login")
        wait_rows(first, 1)
        new_user(first, "alice", "pw-alice", "pw-alice")
        stored = db.accounts()
        check(list(stored) == [pad("alice")] and stored[pad("alice")].startswith("$argon2id$"),
              "after New User compte holds %s" % stored)
        first.shot("pg_new_user_first_desktop")

        # Log and Change Password on the second, against the row the first wrote.
        second.open_panel("Login", "Login")
        log_on(second, "alice", "pw-alice")
        wait_rows(second, 2)
        select_row(second, 1)
        second.press("Login", "Change Password")
        second.expect_at("Change Password", ("Login",))
        second.type_into("Change Password", "txt_old", "pw-alice")
        second.type_into("Change Password", "txt_new", "pw-new")
        second.type_into("Change Password", "txt_conf", "pw-new")
        second.press("Change Password", "OK")
        second.wait_windows("Base", "Login")
        after = db.accounts()
        check(list(after) == [pad("alice")] and after[pad("alice")] != stored[pad("alice")]
              and after[pad("alice")].startswith("$argon2id$") and "pw-new" not in after[pad("alice")],
              "after Change Password compte holds %s" % after)
        second.shot("pg_change_password_second_desktop")

        # The first desktop logs on with the password changed on the second.
        log_on(first, "alice", "pw-alice")
        wait_rows(first, 1)
        log_on(first, "alice", "pw-new")
        wait_rows(first, 2)

        # The server stops under both programs; the next Log reports it.
        server.stop()
        second.type_into("Login", "txt_psd", "bob")
        second.type_into("Login", "txt_pwd", "pw-bob")
        second.press("Login", "Log")
        box = message_box(second)
        second.shot("pg_server_stopped")
        b.activate(box)
        b.key("Return")
        status = second.wait_exit(15)
        check(status == 1, "the program ended with status %s after the server stopped" % status)
        with open(os.path.join(b.log_dir, "dockel.log"), errors="replace") as f:
            said = f.read()
        check("dockel: " in said and "No such file or directory" in said,
              "the program did not report the server's message: %r" % said[-400:])
        # Exit reaches no database: the first program still ends cleanly.
        first.exit()
    finally:
        for p in programs:
            p.kill()


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--dockel", required=True, help="the program, built with --db as its database")
    ap.add_argument("--db-tool", required=True, help="dockel-db")
    ap.add_argument("--db", required=True, help="the connection string built into --dockel")
    ap.add_argument("--server-script", required=True, help="pg_server.sh")
    ap.add_argument("--server", required=True, help="the server's folder")
    ap.add_argument("--out", required=True, help="folder for screenshots and logs")
    ap.add_argument("--width", type=int, default=1920)
    ap.add_argument("--height", type=int, default=1080)
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for old in os.listdir(args.out):
        path = os.path.join(args.out, old)
        if old.endswith((".png", ".log")):
            os.remove(path)
    desktops = []
    for name in ("a", "b"):
        logs = os.path.join(args.out, name)
        os.makedirs(logs, exist_ok=True)
        for old in os.listdir(logs):
            os.remove(os.path.join(logs, old))
        desktops.append(Desktop(args.width, args.height, 96, log_dir=logs))
    server = Server(args.server_script, args.server)
    start = time.monotonic()
    problem = None
    try:
        server.start()
        for d in desktops:
            d.start()
        scenario(args, server, desktops)
    except Exception as e:
        problem = str(e)
        if not isinstance(e, Failure):
            traceback.print_exc()
        try:
            desktops[1].screenshot(os.path.join(args.out, "two_desktops-FAILED.png"))
        except Exception:
            pass
    finally:
        for d in desktops:
            d.stop()
        server.stop()
    print("%-36s %-6s %5.1f s" % ("two_desktops_one_server", "FAILED" if problem else "ok",
                                  time.monotonic() - start), flush=True)
    if problem:
        print("    " + problem, flush=True)
    return 1 if problem else 0


if __name__ == "__main__":
    sys.exit(main())
