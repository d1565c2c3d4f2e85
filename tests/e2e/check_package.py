#!/usr/bin/env python3
"""Builds the Debian package with scripts/package.sh, checks it with lintian and
installs it on this machine, as an administrator would: a member of the dockel
group then runs the program on its own Xvfb and creates an account in the shared
database, a user outside the group is refused, and removing the package keeps
the database, which installing again upgrades. Purging the package deletes the
database, as the README says.

Installing needs root (CI runs as root); without it the test is skipped. The
machine is left as it was found: the package purged, the test users deleted,
and the group too unless it was there before. A machine that already has the
package or its folder is not touched."""

import argparse
import fcntl
import grp
import os
import pwd
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time

from app import Database, Program, check
from desktop import Desktop, Failure
from places import Screen
from scenarios_login import new_user, pad, wait_rows

SKIP = 77
GROUP = "dockel"
FOLDER = "/var/lib/dockel"
DB = FOLDER + "/bdd.db"
FILES = ["/usr/bin/dockel", "/usr/bin/dockel-db", "/usr/share/applications/dockel.desktop",
         "/usr/share/icons/hicolor/scalable/apps/dockel.svg",
         "/usr/share/doc/dockel/copyright", "/usr/share/doc/dockel/changelog.gz",
         "/usr/share/man/man1/dockel.1.gz", "/usr/share/man/man1/dockel-db.1.gz"]
# Qt's SQLite driver is a plugin: no link shows it, the package must name it.
DEPENDS = ["libqt6widgets6", "libqt6sql6", "libqt6sql6-sqlite", "libsodium23"]
TOOLS = ["apt-get", "dpkg", "lintian", "groupadd", "useradd", "userdel", "groupdel", "setpriv",
         "sqlite3", "file"]


def run(argv, ok=(0,), **kw):
    kw.setdefault("timeout", 900)
    r = subprocess.run(argv, capture_output=True, **kw)
    if r.returncode not in ok:
        raise Failure("%s failed (status %d):\n%s%s" % (" ".join(argv), r.returncode,
                                                        r.stdout.decode(errors="replace"),
                                                        r.stderr.decode(errors="replace")))
    return r


def package_state():
    r = subprocess.run(["dpkg-query", "-W", "-f=${db:Status-Abbrev}", "dockel"],
                       capture_output=True, timeout=60)
    return r.stdout.decode().strip() if r.returncode == 0 else ""


def group_exists(name):
    try:
        grp.getgrnam(name)
        return True
    except KeyError:
        return False


def apt(*args):
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    return run(["apt-get", "-o", "DPkg::Lock::Timeout=600", "-y", "--no-install-recommends"]
               + list(args), env=env, stdin=subprocess.DEVNULL)


def owner(path):
    st = os.stat(path)
    return (pwd.getpwuid(st.st_uid).pw_name, grp.getgrgid(st.st_gid).gr_name,
            oct(stat.S_IMODE(st.st_mode)))


# -- the package -------------------------------------------------------------

def build_package(source, build, cache):
    env = dict(os.environ, DOCKEL_PACKAGE_DIR=build, DOCKEL_APT_UPDATED="1")
    env.setdefault("CMAKE_BUILD_PARALLEL_LEVEL", str(min(os.cpu_count() or 2, 4)))
    # The same compiler cache as the build under test, when it has one.
    for lang in ("C", "CXX"):
        m = re.search(r"^CMAKE_%s_COMPILER_LAUNCHER:\w+=(.+)$" % lang, cache, re.M)
        if m:
            env.setdefault("CMAKE_%s_COMPILER_LAUNCHER" % lang, m.group(1))
    started = time.monotonic()
    run([os.path.join(source, "scripts", "package.sh")], env=env, timeout=1500)
    arch = run(["dpkg", "--print-architecture"]).stdout.decode().strip()
    version = re.search(r"project\(dockel VERSION ([\d.]+)",
                        open(os.path.join(source, "CMakeLists.txt")).read()).group(1)
    deb = os.path.join(build, "dockel_%s_%s.deb" % (version, arch))
    check(os.path.isfile(deb), "package.sh made no %s: %s" % (deb, os.listdir(build)))
    print("    %s built in %.0f s" % (os.path.basename(deb), time.monotonic() - started))
    return deb


def check_package(deb, build):
    configured = open(os.path.join(build, "CMakeCache.txt")).read()
    for setting in ("CMAKE_BUILD_TYPE:STRING=Release", "CMAKE_INSTALL_PREFIX:PATH=/usr",
                    "DOCKEL_DB_PATH:STRING=" + DB):
        check(setting in configured, "the package's build lacks %s" % setting)
    fields = {f: run(["dpkg-deb", "-f", deb, f]).stdout.decode().strip()
              for f in ("Maintainer", "Homepage", "Depends")}
    check(re.match(r".+ <[^@\s]+@[^@\s]+>$", fields["Maintainer"]),
          "the package's maintainer is %r" % fields["Maintainer"])
    check(fields["Homepage"].startswith("https://"), "the homepage is %r" % fields["Homepage"])
    names = {re.split(r"[\s(]", d.strip())[0] for d in fields["Depends"].split(",")}
    for d in DEPENDS:
        check(d in names, "the package does not depend on %s: %s" % (d, fields["Depends"]))
    listing = run(["dpkg-deb", "-c", deb]).stdout.decode()
    for f in FILES:
        check("." + f + "\n" in listing, "the package lacks %s" % f)
    check(" ./var/" not in listing, "the package ships files under /var: the database is made "
          "by its maintainer scripts, and kept when the package goes")
    scratch = tempfile.mkdtemp(prefix="dockel-deb-")
    try:
        run(["dpkg-deb", "-x", deb, scratch])
        for exe in FILES[:2]:
            kind = run(["file", "-b", scratch + exe]).stdout.decode()
            check("ELF" in kind and "not stripped" not in kind, "%s is %s" % (exe, kind.strip()))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    r = run(["lintian", "--fail-on", "error", "--no-tag-display-limit", deb], ok=(0, 1, 2))
    tags = r.stdout.decode().strip()
    check(r.returncode == 0, "lintian reports errors:\n%s%s" % (tags, r.stderr.decode()))
    print("    lintian: no error%s" % ("" if not tags else "; " + "; ".join(tags.splitlines())))


# -- people of the machine ---------------------------------------------------

class Person:
    """A throwaway user of the machine, with a home folder of its own in the
    test's scratch folder, running programs through setpriv."""

    def __init__(self, name, groups, scratch):
        self.name = name
        argv = ["useradd", "--no-create-home", "--user-group", "--shell", "/usr/sbin/nologin",
                "--home-dir", "/nonexistent"]
        if groups:
            argv += ["--groups", ",".join(groups)]
        run(argv + [name])
        self.home = os.path.join(scratch, name)
        runtime = os.path.join(self.home, "runtime")
        os.makedirs(runtime)
        entry = pwd.getpwnam(name)
        for folder in (self.home, runtime):
            os.chown(folder, entry.pw_uid, entry.pw_gid)
            os.chmod(folder, 0o700)
        self.env = {"HOME": self.home, "USER": name, "LOGNAME": name, "XDG_RUNTIME_DIR": runtime,
                    "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
                    "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
                    "XDG_DATA_HOME": os.path.join(self.home, "data")}

    def argv(self, program):
        return ["setpriv", "--reuid=" + self.name, "--regid=" + self.name, "--init-groups",
                "--"] + program

    def run(self, program, stdin=b""):
        env = {"PATH": "/usr/bin:/bin", **self.env}
        return subprocess.run(self.argv(program), input=stdin, capture_output=True, env=env,
                              timeout=60)

    def delete(self):
        """Deletes the user and its own group; a process of it still ending is
        waited for."""
        for _ in range(20):
            r = subprocess.run(["userdel", self.name], capture_output=True, timeout=60)
            if r.returncode == 0:
                return
            time.sleep(0.5)
        raise Failure("userdel %s failed: %s" % (self.name, r.stderr.decode(errors="replace")))


class InstalledProgram(Program):
    """The installed program started by a person on the test's desktop."""

    def __init__(self, desktop, person, screen, shots):
        super().__init__(desktop, "/usr/bin/dockel", screen, shots)
        self.person = person
        self.log = os.path.join(shots, "dockel-%s.log" % person.name)

    def start(self, expect_toolbar=True):
        env = dict(self.d.env, **self.person.env)
        self.proc = self.d.spawn(self.person.argv([self.exe]), os.path.basename(self.log),
                                 env=env)
        if expect_toolbar:
            self.toolbar = self.wait_for("Base")
            self.d.settled(self.toolbar)
        return self

    def said(self):
        with open(self.log, errors="replace") as f:
            return f.read()


def member_creates_an_account(desktop, member, shots):
    p = InstalledProgram(desktop, member, Screen(1920, 1080, 96), shots)
    try:
        p.start()
        p.expect_at("Base")
        p.open_panel("Login", "Login")
        wait_rows(p, 1)
        new_user(p, "carol", "carol-pw", "carol-pw")
        accounts = Database(None, DB).accounts()
        check(pad("carol") in accounts and accounts[pad("carol")].startswith("$argon2id$"),
              "after New User by a member of the group compte holds %s"
              % sorted(a.rstrip() for a in accounts))
        p.shot("package_member_new_user")
        p.exit()
    finally:
        p.kill()
    # SQLite's journal is gone, and the file is still the group's.
    check(sorted(os.listdir(FOLDER)) == ["bdd.db"], "%s holds %s" % (FOLDER, os.listdir(FOLDER)))
    check(owner(DB) == ("root", GROUP, "0o660"), "after a write %s is %s" % (DB, owner(DB)))
    listed = member.run(["dockel-db", "list", "compte"])
    check(listed.returncode == 0 and "\ncarol\t(argon2id verifier)\n" in listed.stdout.decode(),
          "dockel-db list by a member: %s" % (listed.stdout + listed.stderr).decode())
    print("    a member of %s created the account carol with New User" % GROUP)


def outsider_is_refused(desktop, outsider, shots):
    before = open(DB, "rb").read()
    p = InstalledProgram(desktop, outsider, Screen(1920, 1080, 96), shots)
    try:
        p.start(expect_toolbar=False)
        box = desktop.wait_on_any_window(p.proc.pid)
        p.shot("package_outsider_refused")
        desktop.activate(box)
        desktop.key("Return")
        status = p.wait_exit()
    finally:
        p.kill()
    said = p.said()
    check(status != 0, "the program ended with status 0 for a user outside the group")
    check(DB in said and "unable to open database file" in said
          and "Permission denied: only the members of the group %s may use it" % GROUP in said,
          "the program told a user outside the group: %r" % said)
    tool = outsider.run(["dockel-db", "list", "compte"])
    err = tool.stderr.decode()
    check(tool.returncode == 1 and DB in err and "ermission denied" in err,
          "dockel-db run by a user outside the group: status %d, %r" % (tool.returncode, err))
    check(open(DB, "rb").read() == before, "the refused user changed the database")
    print("    a user outside the group was refused: %s" % said.strip().splitlines()[-1])


# -- the whole round ---------------------------------------------------------

def round_trip(deb, scratch, shots):
    apt("install", os.path.abspath(deb))
    check(package_state() == "ii", "after apt install the package is %r" % package_state())
    check(group_exists(GROUP), "installing made no group %s" % GROUP)
    check(owner(FOLDER) == ("root", GROUP, "0o2770"), "%s is %s" % (FOLDER, owner(FOLDER)))
    check(owner(DB) == ("root", GROUP, "0o660"), "%s is %s" % (DB, owner(DB)))
    check(Database(None, DB).accounts() == {}, "the new database is not empty")
    helped = run(["/usr/bin/dockel-db", "--help"]).stdout.decode()
    check("(%s)" % DB in helped, "the installed tool does not work on %s by default" % DB)

    tag = "%d" % os.getpid()
    member = Person("dockel-member-" + tag, [GROUP], scratch)
    outsider = None
    try:
        outsider = Person("dockel-outsider-" + tag, [], scratch)
        desktop = Desktop(log_dir=shots).start()
        try:
            member_creates_an_account(desktop, member, shots)
            outsider_is_refused(desktop, outsider, shots)
        finally:
            desktop.stop()
    finally:
        try:
            member.delete()
        finally:
            if outsider:
                outsider.delete()

    kept = open(DB, "rb").read()
    apt("remove", "dockel")
    check(not os.path.exists("/usr/bin/dockel"), "apt remove left /usr/bin/dockel")
    check(os.path.isfile(DB) and open(DB, "rb").read() == kept,
          "apt remove did not keep %s as it was" % DB)
    check(pad("carol") in Database(None, DB).accounts(), "the account carol is gone after remove")
    print("    apt remove kept %s with the account carol" % DB)
    # Installing again finds the database, upgrades it and keeps its accounts.
    run(["sqlite3", DB, "DROP INDEX IF EXISTS compte_loggin"])
    installed = apt("install", os.path.abspath(deb)).stdout.decode()
    index = Database(None, DB).rows("SELECT name FROM sqlite_master WHERE name = 'compte_loggin'")
    check(index == [["compte_loggin"]],
          "installing over the kept database did not upgrade it:\n%s" % installed)
    check(pad("carol") in Database(None, DB).accounts() and owner(DB) == ("root", GROUP, "0o660"),
          "installing again changed %s: %s" % (DB, owner(DB)))
    print("    installing again upgraded the kept database")
    apt("purge", "dockel")
    if os.path.exists(FOLDER):
        raise Failure("apt purge left %s: %s" % (FOLDER, os.listdir(FOLDER)))
    print("    apt purge deleted %s" % FOLDER)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--source", required=True, help="the top of the repository")
    ap.add_argument("--build", required=True, help="the build under test (for its compiler cache)")
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    if os.geteuid() != 0:
        print("SKIPPED: installing the package on this machine needs root (CI runs as root)")
        return SKIP
    missing = [t for t in TOOLS if not shutil.which(t)]
    if missing:
        print("FAILED: missing tools: %s" % " ".join(missing))
        return 1
    os.makedirs(args.out, exist_ok=True)
    # One installation at a time on a machine: other checkouts run this test too.
    lock = open(os.path.join(tempfile.gettempdir(), "dockel-package-test.lock"), "w")
    deadline = time.monotonic() + 900
    while True:
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            break
        except BlockingIOError:
            if time.monotonic() > deadline:
                print("FAILED: another run of this test held the machine for 15 minutes")
                return 1
            time.sleep(1)
    if package_state() or os.path.exists(FOLDER):
        print("SKIPPED: this machine already has the package dockel (%s) or %s; they are left "
              "alone" % (package_state() or "not installed", FOLDER))
        return SKIP
    had_group = group_exists(GROUP)
    scratch = tempfile.mkdtemp(prefix="dockel-package-")
    os.chmod(scratch, 0o755)  # the test users reach their home folders inside
    try:
        cache = open(os.path.join(args.build, "CMakeCache.txt")).read()
        build = os.path.join(args.out, "build")
        deb = build_package(args.source, build, cache)
        check_package(deb, build)
        round_trip(deb, scratch, args.out)
    except Failure as e:
        print("FAILED: %s" % e)
        return 1
    finally:
        if package_state():
            subprocess.run(["dpkg", "--purge", "dockel"], capture_output=True, timeout=600)
        shutil.rmtree(FOLDER, ignore_errors=True)
        if not had_group and group_exists(GROUP):
            subprocess.run(["groupdel", GROUP], capture_output=True, timeout=60)
        shutil.rmtree(scratch, ignore_errors=True)
    print("package checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
