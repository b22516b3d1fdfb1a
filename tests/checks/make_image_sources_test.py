#!/usr/bin/env python3
"""tools/make_image_sources.py writes only into the build's image folder and
deletes nothing but its own stale SVGs there. Runs a copy of the script in a
temporary checkout so the real resources are never touched."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "make_image_sources.py")
OURS = '<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" width="1" height="1"/>\n'
FOREIGN = '<svg xmlns="http://www.w3.org/2000/svg" width="1" height="1"/>\n'


def snapshot(folder):
    out = {}
    for root, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                out[os.path.relpath(path, folder)] = f.read()
    return out


class MakeImageSources(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        os.makedirs(os.path.join(self.tmp, "tools"))
        self.script = os.path.join(self.tmp, "tools", "make_image_sources.py")
        shutil.copy(SCRIPT, self.script)
        self.src = os.path.join(self.tmp, "resources", "images", "src")
        self.other = os.path.join(self.tmp, "other")
        for folder in (self.src, self.other):
            os.makedirs(folder)
            for name, text in (("stale_image.svg", OURS), ("drawn_by_hand.svg", FOREIGN)):
                with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                    f.write(text)

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def run_script(self, *args):
        return subprocess.run([sys.executable, self.script, *args], cwd=self.tmp, capture_output=True, text=True)

    def test_help_and_refused_folders_write_and_delete_nothing(self):
        before = snapshot(self.tmp)
        cases = [
            (["--help"], 0, "usage:"),
            (["-h"], 0, "usage:"),
            ([self.other], 2, "is not the one the build reads"),
            (["other"], 2, "is not the one the build reads"),
            ([os.path.join(self.tmp, "missing")], 2, "does not exist"),
            (["--no-such-option"], 2, "unrecognized arguments"),
            ([self.src, self.other], 2, "unrecognized arguments"),
        ]
        for args, code, message in cases:
            with self.subTest(args=args):
                result = self.run_script(*args)
                self.assertEqual(result.returncode, code, result.stderr)
                self.assertIn(message, result.stdout + result.stderr)
                self.assertEqual(snapshot(self.tmp), before)

    def test_writes_the_build_folder_and_removes_only_its_own_stale_svgs(self):
        for args in ([], [self.src], [os.path.join("resources", "images", "src")]):
            with self.subTest(args=args):
                with open(os.path.join(self.src, "stale_image.svg"), "w", encoding="utf-8") as f:
                    f.write(OURS)
                result = self.run_script(*args)
                self.assertEqual(result.returncode, 0, result.stderr)
                names = set(os.listdir(self.src))
                self.assertNotIn("stale_image.svg", names)
                self.assertIn("drawn_by_hand.svg", names)
                self.assertIn("bg_binthumb.svg", names)
                self.assertEqual(sorted(os.listdir(self.other)), ["drawn_by_hand.svg", "stale_image.svg"])


if __name__ == "__main__":
    unittest.main()
