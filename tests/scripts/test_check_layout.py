#!/usr/bin/env python3
"""The layout check on small trees: what it lets through and what it refuses."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = sys.argv.pop(1) if len(sys.argv) > 1 else None

LAYOUT = """\
part low    = src/low
part mid    = src/mid
part a      = src/a
part b      = src/b
part top    = src/top/main
group pair  = a b

low <- mid <- pair <- top
a <- b      # b opens a window of a
"""

README = "# x\n\n## Layout\n\nText.\n\n```layout\n{}```\n\n## After\n"

# The tree every case starts from: each part's header, and the file that
# receives the case's include.
BASE = {
    "src/low/low.h": "",
    "src/mid/mid.h": '#include "low/low.h"\n',
    "src/a/a.h": '#include "mid/mid.h"\n#include <vector>\n',
    "src/b/b.h": '#include "a/a.h"\n',
    "src/top/main.cpp": '#include "b/b.h"\n#include "low/low.h"\n',
    "src/b/b.cpp": '#include "b.h"\n',
}


class CheckLayout(unittest.TestCase):
    def run_check(self, files, layout=LAYOUT):
        with tempfile.TemporaryDirectory() as root:
            tree = dict(BASE)
            tree.update(files)
            tree.setdefault("README.md", README.format(layout))
            for path, text in tree.items():
                if text is None:
                    continue
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                    f.write(text)
            done = subprocess.run([sys.executable, CHECK, "--root", root],
                                  capture_output=True, text=True)
            return done.returncode, done.stderr

    def test_allowed(self):
        # Down the chain at any distance, the one link between panels, the
        # part's own files, and system headers.
        status, err = self.run_check({})
        self.assertEqual((status, err), (0, ""))

    def test_refused(self):
        cases = [
            # (name, files, the part of the message that names the fault)
            ("up the chain", {"src/low/low.h": '#include "mid/mid.h"\n'},
             "src/low/low.h:1: low may not include src/mid/mid.h (mid)"),
            ("against a link", {"src/a/a.cpp": '#include "b/b.h"\n'},
             "src/a/a.cpp:1: a may not include src/b/b.h (b)"),
            ("a file in no part", {"src/new/x.cpp": ""},
             "src/new/x.cpp: belongs to no part"),
            ("beside the part's file", {"src/top/other.cpp": '#include "low/low.h"\n'},
             "src/top/other.cpp: belongs to no part"),
            ("an include not in the tree", {"src/mid/mid.cpp": '#include "mid/gone.h"\n'},
             'src/mid/mid.cpp:1: includes "mid/gone.h", not in the tree'),
            ("a file outside every part",
             {"tests/t.h": "", "src/mid/mid.cpp": '#include "../../tests/t.h"\n'},
             "includes tests/t.h, which is in no part"),
        ]
        for name, files, message in cases:
            with self.subTest(name):
                status, err = self.run_check(files)
                self.assertEqual(status, 1, err)
                self.assertIn(message, err)

    def test_bad_layout(self):
        cases = [
            ("no block", LAYOUT.replace("part", "par"), "not a part, group or chain"),
            ("unknown name", LAYOUT + "low <- nobody\n", "'nobody' is not a part or group"),
            ("stale path", LAYOUT.replace("src/low", "src/gone"), "names src/gone"),
        ]
        for name, layout, message in cases:
            with self.subTest(name):
                status, err = self.run_check({}, layout)
                self.assertNotEqual(status, 0)
                self.assertIn(message, err)
        status, err = self.run_check({"README.md": "# x\n\n## Layout\n\nNo block.\n"})
        self.assertEqual(status, 2)
        self.assertIn("no ```layout block", err)


if __name__ == "__main__":
    unittest.main()
