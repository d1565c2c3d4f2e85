#!/usr/bin/env python3
"""Runs the end-to-end scenarios: the program on its own Xvfb with openbox,
driven with xdotool as a person would, checked from outside. Each scenario
saves a screenshot of the whole screen at its end (NAME.png, or NAME-FAILED.png
when it failed) into the output folder."""

import argparse
import os
import sys
import time
import traceback

from app import Database, Program
from desktop import Desktop, Failure
from places import Screen
import scenarios_book
import scenarios_files
import scenarios_guards
import scenarios_login
import scenarios_shell

GROUPS = {
    "all": scenarios_shell.ALL + scenarios_login.ALL + scenarios_guards.ALL + scenarios_files.ALL
    + scenarios_book.ALL,
    # Every window at its place, for the runs at other pixel densities.
    "places": scenarios_shell.PLACES + scenarios_login.PLACES + scenarios_files.PLACES
    + scenarios_book.PLACES,
}


class Context:
    def __init__(self, args, desktop, screen):
        self.args, self.desktop, self.screen = args, desktop, screen
        self.db = Database(args.db_tool, args.db)
        self.programs = []

    def program(self, expect_toolbar=True, file_size_limit=None):
        p = Program(self.desktop, self.args.dockel, self.screen, self.args.out)
        self.programs.append(p)
        return p.start(expect_toolbar, file_size_limit)

    def end(self):
        for p in self.programs:
            p.kill()
        self.programs = []


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--dockel", required=True, help="the program, built with --db as its database")
    ap.add_argument("--db-tool", required=True, help="dockel-db")
    ap.add_argument("--db", required=True, help="the database path built into --dockel")
    ap.add_argument("--out", required=True, help="folder for screenshots and logs")
    ap.add_argument("--dpi", type=int, default=96)
    ap.add_argument("--size", default="1920x1080")
    ap.add_argument("scenarios", nargs="*", default=["all"],
                    help="scenario names or groups (%s)" % ", ".join(GROUPS))
    args = ap.parse_args()

    chosen = []
    known = {f.__name__: f for g in GROUPS.values() for f in g}
    for name in args.scenarios:
        for f in GROUPS.get(name) or [known[name]]:
            if f not in chosen:
                chosen.append(f)

    os.makedirs(args.out, exist_ok=True)
    for old in os.listdir(args.out):  # pictures and logs of an earlier run
        if old.endswith((".png", ".log")):
            os.remove(os.path.join(args.out, old))
    w, h = (int(v) for v in args.size.split("x"))
    # Above 96 dpi the windows cover the middle of a 1080-line screen, where
    # openbox would put the toolbar, and its buttons could not be reached.
    desktop = Desktop(w, h, args.dpi, centre=args.dpi <= 96, log_dir=args.out)
    failed = []
    try:
        desktop.start()
        ctx = Context(args, desktop, Screen(w, h, args.dpi))
        for f in chosen:
            start = time.monotonic()
            problem = None
            try:
                f(ctx)
            except Exception as e:  # a failure of one scenario must not stop the others
                failed.append(f.__name__)
                problem = str(e)
                if not isinstance(e, Failure):
                    traceback.print_exc()
                try:
                    desktop.screenshot(os.path.join(args.out, f.__name__ + "-FAILED.png"))
                except Exception:
                    pass
            finally:
                ctx.end()
            print("%-36s %-6s %5.1f s" % (f.__name__, "FAILED" if problem else "ok",
                                          time.monotonic() - start), flush=True)
            if problem:
                print("    " + problem, flush=True)
    finally:
        desktop.stop()
    print("%d of %d scenarios passed at %d dpi; screenshots in %s" %
          (len(chosen) - len(failed), len(chosen), args.dpi, args.out))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
