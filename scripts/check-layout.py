#!/usr/bin/env python3
"""Checks every #include of src/ and tools/ against the layout the README's
Layout section allows (its fenced `layout` block). Prints each include that
the layout does not allow, and fails.

The block names parts ("part NAME = PATH ..."; a path is a folder or a file
without its extension), groups of parts ("group NAME = PART ..."), and chains
("A <- B <- C"): in a chain each part may include the parts to its left. A part
always includes itself; "#" starts a comment.

Usage: scripts/check-layout.py [--root DIR]
"""

import argparse
import os
import re
import sys

SOURCES = ("src", "tools")
INCLUDE_ROOT = "src"  # the folder every library's quoted includes start from
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


class LayoutError(Exception):
    pass


def read_layout(readme):
    """The parts (name -> paths) and the allowed edges (user, used) of the README."""
    try:
        with open(readme, encoding="utf-8") as f:
            text = f.read()
    except OSError as e:
        raise LayoutError(f"{readme}: {e.strerror}")
    section = re.search(r"^## Layout\n(.*?)(?=^## |\Z)", text, re.M | re.S)
    if not section:
        raise LayoutError(f"{readme}: no '## Layout' section")
    block = re.search(r"^```layout\n(.*?)^```", section.group(1), re.M | re.S)
    if not block:
        raise LayoutError(f"{readme}: the Layout section has no ```layout block")

    parts, groups, chains = {}, {}, []
    for number, raw in enumerate(block.group(1).splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        m = re.fullmatch(r"(part|group)\s+(.+?)\s*=\s*(.+)", line)
        if m:
            kind, name, items = m.group(1), m.group(2), m.group(3).split()
            if name in parts or name in groups:
                raise LayoutError(f"layout line {number}: '{name}' is named twice")
            (parts if kind == "part" else groups)[name] = items
        elif "<-" in line:
            chains.append((number, [n.strip() for n in line.split("<-")]))
        else:
            raise LayoutError(f"layout line {number}: not a part, group or chain: {raw.strip()}")

    for name, members in groups.items():
        for m in members:
            if m not in parts:
                raise LayoutError(f"group '{name}' names '{m}', which is not a part")

    def members(number, name):
        if name in parts:
            return [name]
        if name in groups:
            return groups[name]
        raise LayoutError(f"layout line {number}: '{name}' is not a part or group")

    allowed = set()
    for number, chain in chains:
        for j, user in enumerate(chain):
            for used in chain[:j]:
                for u in members(number, user):
                    for d in members(number, used):
                        allowed.add((u, d))
    return parts, allowed


def part_of(path, parts):
    """The part holding a file (relative, with '/'), the longest path winning."""
    best, best_length = None, -1
    for name, prefixes in parts.items():
        for p in prefixes:
            p = p.rstrip("/")
            if path == p or path.startswith(p + "/") or os.path.splitext(path)[0] == p:
                if len(p) > best_length:
                    best, best_length = name, len(p)
    return best


def sources(root):
    for top in SOURCES:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for f in sorted(files):
                if f.endswith((".h", ".cpp")):
                    yield os.path.relpath(os.path.join(folder, f), root).replace(os.sep, "/")


def resolve(root, including, target):
    """The tracked file an include names, relative to root, or None."""
    for base in (os.path.dirname(including), INCLUDE_ROOT):
        candidate = os.path.normpath(os.path.join(base, target)).replace(os.sep, "/")
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def check(root):
    """The problems found, one line each."""
    parts, allowed = read_layout(os.path.join(root, "README.md"))
    problems = []
    files = list(sources(root))
    for name, prefixes in parts.items():
        for p in prefixes:
            if not any(part_of(f, {name: [p]}) for f in files):
                problems.append(f"README.md: part '{name}' names {p}, which holds no source file")
    for path in files:
        user = part_of(path, parts)
        if user is None:
            problems.append(f"{path}: belongs to no part of the layout")
            continue
        with open(os.path.join(root, path), encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                quoted, target = m.group(1) == '"', m.group(2)
                found = resolve(root, path, target)
                if found is None:
                    if quoted:
                        problems.append(f'{path}:{number}: includes "{target}", not in the tree')
                    continue  # a system header
                used = part_of(found, parts)
                if used is None:
                    problems.append(f"{path}:{number}: includes {found}, which is in no part")
                elif used != user and (user, used) not in allowed:
                    problems.append(
                        f"{path}:{number}: {user} may not include {found} ({used})")
    return problems, len(files)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    args = parser.parse_args()
    try:
        problems, count = check(os.path.abspath(args.root))
    except LayoutError as e:
        print(f"check-layout: {e}", file=sys.stderr)
        return 2
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print(f"check-layout: {len(problems)} include(s) against the README's layout",
              file=sys.stderr)
        return 1
    print(f"layout: the includes of {count} files follow the README's layout")
    return 0


if __name__ == "__main__":
    sys.exit(main())
