#!/usr/bin/env python3
"""Checks prefix_picture.py on a made-up prefix: a restore removes what is new
(files, folders with their contents, links, drive letters) and nothing that
was pictured, and only programs started since the picture are named, never
Wine's own."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, "prefix_picture.py")


def run(*args):
    return subprocess.run([sys.executable, TOOL, *args], capture_output=True, text=True)


def make(path, text="x"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as handle:
        handle.write(text)


class Restore(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.prefix = self.dir.name
        self.temp = os.path.join(self.prefix, "drive_c/users/me/Temp")
        make(os.path.join(self.temp, "rq_installer_temp_1/old.pack"))
        make(os.path.join(self.prefix, "drive_c/Program Files/Kept/app.exe"))
        os.makedirs(os.path.join(self.prefix, "dosdevices"))
        os.symlink("../drive_c", os.path.join(self.prefix, "dosdevices/c:"))
        self.before = os.path.join(self.prefix, "before.paths")
        self.assertEqual(run("paths", self.prefix, self.before).returncode, 0)

    def tearDown(self):
        self.dir.cleanup()

    def test_new_paths_go_and_pictured_ones_stay(self):
        made = [
            "drive_c/Program Files/Minimal Sample/readme.txt",
            "drive_c/Program Files/Kept/app_install_log.txt",
            "drive_c/users/me/Temp/rq_installer_temp_2/temp.pack",
            "drive_c/users/me/Desktop/Sample.lnk",
        ]
        for path in made:
            make(os.path.join(self.prefix, path))
        os.symlink(self.temp, os.path.join(self.prefix, "dosdevices/r:"))
        # A share: a folder of its own among the drive letters, a link in it.
        os.makedirs(os.path.join(self.prefix, "dosdevices/unc/server"))
        os.symlink(self.temp, os.path.join(self.prefix, "dosdevices/unc/server/share"))
        os.symlink(self.temp, os.path.join(self.prefix, "drive_c/users/me/Temp/link_to_temp"))
        result = run("restore", self.prefix, self.before)
        self.assertEqual(result.returncode, 0, result.stdout)
        for path in made:
            self.assertFalse(os.path.exists(os.path.join(self.prefix, path)), path)
        self.assertFalse(os.path.lexists(os.path.join(self.prefix, "dosdevices/r:")))
        self.assertFalse(os.path.lexists(os.path.join(self.prefix, "dosdevices/unc")))
        self.assertFalse(os.path.lexists(os.path.join(self.temp, "link_to_temp")))
        # A link's target is not the link's: it stays.
        self.assertTrue(os.path.isfile(os.path.join(self.temp, "rq_installer_temp_1/old.pack")))
        self.assertTrue(os.path.isfile(os.path.join(self.prefix, "drive_c/Program Files/Kept/app.exe")))
        self.assertTrue(os.path.lexists(os.path.join(self.prefix, "dosdevices/c:")))
        # A new folder is named once, not with each thing inside it.
        self.assertIn("removed drive_c/Program Files/Minimal Sample\n", result.stdout)
        self.assertNotIn("readme.txt", result.stdout)

    def test_the_scenarios_own_installers_and_wines_folder_are_left(self):
        for path in ("drive_c/rq_e2e/some_scenario/setup.exe", "drive_c/windows/temp/wine.tmp"):
            make(os.path.join(self.prefix, path))
            self.assertEqual(run("restore", self.prefix, self.before).returncode, 0)
            self.assertTrue(os.path.isfile(os.path.join(self.prefix, path)), path)

    def test_nothing_new_restores_to_nothing(self):
        result = run("restore", self.prefix, self.before)
        self.assertEqual((result.returncode, result.stdout), (0, ""))


class Started(unittest.TestCase):
    def write(self, name, processes):
        path = os.path.join(self.dir.name, name)
        with open(path, "w") as handle:
            handle.write("".join(json.dumps(p) + "\n" for p in processes))
        return path

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def test_names_only_the_programs_started_since(self):
        hold = {"pid": 32, "parent": 0, "exe": "rqdriver.exe", "path": "Z:\\build\\rqdriver.exe"}
        services = {"pid": 40, "parent": 32, "exe": "services.exe", "path": "C:\\windows\\system32\\services.exe"}
        before = self.write("before", [hold, services])
        installer = {"pid": 200, "parent": 0, "exe": "setup.exe", "path": "C:\\rq_e2e\\s\\setup.exe"}
        started = {"pid": 216, "parent": 200, "exe": "app_uninstall.exe", "path": "C:\\Program Files\\A\\app_uninstall.exe"}
        on_demand = {"pid": 224, "parent": 40, "exe": "rpcss.exe", "path": "C:\\windows\\system32\\rpcss.exe"}
        # An id the system gave again, to another program: that is a new one.
        reused = {"pid": 40, "parent": 200, "exe": "viewer.exe", "path": "C:\\Program Files\\A\\viewer.exe"}
        now = self.write("now", [hold, installer, started, on_demand, reused])
        result = run("started", before, now)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.split(), ["200", "216", "40"])


if __name__ == "__main__":
    unittest.main()
