#!/usr/bin/env python3
"""Installs the build into a scratch prefix, then checks what a user gets: the
programs, the desktop entry, the icon and the package's documents in their
standard places, and the installed program starting on its own Xvfb. Nothing is
installed on the machine itself (check_package.py installs the Debian package)."""

import argparse
import configparser
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

from app import Program, check
from desktop import Desktop, Failure
from places import Screen

FILES = ["bin/dockel", "bin/dockel-db", "share/applications/dockel.desktop",
         "share/icons/hicolor/scalable/apps/dockel.svg", "share/doc/dockel/copyright",
         "share/doc/dockel/changelog.gz", "share/man/man1/dockel.1.gz",
         "share/man/man1/dockel-db.1.gz"]


def run(argv, **kw):
    r = subprocess.run(argv, capture_output=True, timeout=600, **kw)
    if r.returncode != 0:
        raise Failure("%s failed:\n%s%s" % (" ".join(argv), r.stdout.decode(), r.stderr.decode()))
    return r.stdout.decode()


def check_tree(prefix):
    for f in FILES:
        check(os.path.isfile(os.path.join(prefix, f)), "the installation lacks %s" % f)
    for f in FILES[:2]:
        check(os.access(os.path.join(prefix, f), os.X_OK), "%s is not executable" % f)
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(os.path.join(prefix, FILES[2]))
    e = entry["Desktop Entry"]
    check(e.get("Type") == "Application" and e.get("Name") == "dockel",
          "the desktop entry is %s" % dict(e))
    check(e.get("Exec") == "dockel" and e.get("Icon") == "dockel",
          "the desktop entry starts %r with the icon %r" % (e.get("Exec"), e.get("Icon")))
    root = ET.parse(os.path.join(prefix, FILES[3])).getroot()
    check(root.tag == "{http://www.w3.org/2000/svg}svg", "the icon is not an SVG picture")


def check_no_package(build, scratch):
    """cpack in a build for one person refuses, and says how to make the package."""
    r = subprocess.run(["cpack", "-G", "DEB", "-B", os.path.join(scratch, "package"),
                        "--config", os.path.join(build, "CPackConfig.cmake")],
                       capture_output=True, timeout=600)
    said = (r.stdout + r.stderr).decode(errors="replace")
    check(r.returncode != 0 and "scripts/package.sh" in said, "cpack of this build: status %d, "
          "%s" % (r.returncode, said.strip()))
    made = [f for _, _, files in os.walk(scratch) for f in files if f.endswith(".deb")]
    check(not made, "cpack made %s" % made)


def check_starts(build, prefix, out):
    """The installed program on its own desktop. Its database is the configured
    one, which is only read: with it the toolbar shows and "Exit" ends the
    program; without it the program shows the database's message and ends with
    a failure status, creating nothing."""
    cache = open(os.path.join(build, "CMakeCache.txt")).read()
    db = re.search(r"^DOCKEL_DB_PATH:\w+=(.*)$", cache, re.M).group(1)
    had_db = os.path.exists(db)
    desktop = Desktop(log_dir=out).start()
    try:
        p = Program(desktop, os.path.join(prefix, "bin/dockel"), Screen(1920, 1080, 96), out)
        if had_db:
            p.start()
            p.expect_at("Base")
            p.shot("installed_program")
            p.exit()
        else:
            p.start(expect_toolbar=False)
            box = desktop.wait_on_any_window(p.proc.pid)
            p.shot("installed_program_without_database")
            desktop.activate(box)
            desktop.key("Return")
            check(p.wait_exit() != 0, "the program ended with status 0 without its database")
            check(not os.path.exists(db), "the program created %s" % db)
        print("    the installed program started (%s)" %
              ("toolbar shown" if had_db else "no database at %s: its message shown" % db))
    finally:
        desktop.stop()


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--build", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    scratch = tempfile.mkdtemp(prefix="dockel-install-")
    try:
        prefix = os.path.join(scratch, "usr")
        run(["cmake", "--install", args.build, "--prefix", prefix])
        check_tree(prefix)
        check_no_package(args.build, scratch)
        check_starts(args.build, prefix, args.out)
    except Failure as e:
        print("FAILED: %s" % e)
        return 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("installation checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
