#!/usr/bin/env python3
"""Resident memory and top-level windows of the program after 1,000 presses on
the toolbar's panel buttons made in bursts (faster than the panels slide),
beside the same figures at rest and after presses made one at a time, each
once the panel had come to rest. The program runs on its own Xvfb with openbox
and is pressed from outside with xdotool, as a person would."""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "e2e"))

from app import Database, Program  # noqa: E402
from desktop import Desktop  # noqa: E402
from places import Screen  # noqa: E402
from scenarios_shell import PANEL_OF, resources  # noqa: E402

LIMIT = 1.3  # after any presses, within this factor of the figures at rest


class Ctx:
    def __init__(self, desktop, screen):
        self.desktop, self.screen = desktop, screen


def burst(ctx, p, buttons, gap):
    argv = ["xdotool"]
    for button in buttons:
        x, y = ctx.screen.control(p.origin("Base"), "Base", button)
        argv += ["mousemove", str(x), str(y), "click", "1", "sleep", str(gap)]
    ctx.desktop.run(argv, timeout=600)


def back_to_rest(p):
    """Waits for rest, then closes the open panel, so every figure is taken
    with the toolbar alone."""
    shown = p.settle_all()
    for caption in shown:
        if caption != "Base":
            p.toolbar_press({v: k for k, v in PANEL_OF.items()}[caption])
    p.wait_windows("Base")


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--dockel", required=True)
    ap.add_argument("--db-tool", required=True)
    ap.add_argument("--db", required=True)
    ap.add_argument("--presses", type=int, default=1000)
    ap.add_argument("--one-by-one", type=int, default=30)
    args = ap.parse_args()

    desktop = Desktop(1920, 1080, 96)
    try:
        desktop.start()
        ctx = Ctx(desktop, Screen(1920, 1080, 96))
        Database(args.db_tool, args.db).create()
        p = Program(desktop, args.dockel, ctx.screen, desktop.tmp).start()
        for button, caption in PANEL_OF.items():  # every panel built once
            p.open_panel(button, caption)
            p.toolbar_press(button)
            p.wait_windows("Base")
        at_rest = resources(ctx, p)

        cycle = ["Login", "FTP", "Adress Book"]
        for k in range(args.one_by_one):
            p.toolbar_press(cycle[k % 3])
            p.settle_all()
        back_to_rest(p)
        one_by_one = resources(ctx, p)

        start, done = time.monotonic(), 0
        while done < args.presses:
            n = min(100, args.presses - done)
            burst(ctx, p, [cycle[(done + i) % 3] for i in range(n)], 0.03)
            done += n
            back_to_rest(p)
        bursts = resources(ctx, p)
        seconds = time.monotonic() - start
        p.exit()
    finally:
        desktop.stop()

    print("top-level windows: at rest %d, after %d presses one at a time %d, after %d presses "
          "in bursts %d (limit %.1f x at rest = %.0f)"
          % (at_rest[0], args.one_by_one, one_by_one[0], args.presses, bursts[0], LIMIT,
             at_rest[0] * LIMIT))
    print("resident memory: at rest %d KiB, after %d presses one at a time %d KiB, after %d "
          "presses in bursts %d KiB, ratio %.2f (limit %.1f); the bursts took %.0f s"
          % (at_rest[1], args.one_by_one, one_by_one[1], args.presses, bursts[1],
             bursts[1] / at_rest[1], LIMIT, seconds))
    ok = bursts[0] <= at_rest[0] * LIMIT and bursts[1] <= at_rest[1] * LIMIT
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
