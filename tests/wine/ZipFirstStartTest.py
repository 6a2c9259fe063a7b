#!/usr/bin/env python3
"""The Windows zip as a new user meets it: unpacked into a new folder, and
Tapwell.exe started once under wine (a prefix and an Xvfb of its own). The
folder has no Settings.ini, so the program takes the default settings that
come with it, greets, and opens the tutorial when the greeting is answered.

    python3 ZipFirstStartTest.py --zip Tapwell-x.y.z-windows.zip --dump tapwell_windump.exe
"""
import argparse
import os
import subprocess
import sys
import tempfile
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_desktop import WineDesktop, read_ini, wait_for  # noqa: E402

ARGS = None
GREETING = "This is your first time running this program."
MISSING = "Failed to locate Settings file."


def dump(desktop):
    """The visible windows as tapwell_windump prints them: their titles and every control's text."""
    try:
        out = subprocess.run([desktop.wine, ARGS.dump], env=desktop.env, capture_output=True, timeout=60,
                             check=False).stdout.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        # A fresh prefix on a busy machine can keep the first programs waiting: look again.
        return []
    return [line.split("\t") for line in out.splitlines()]


def texts(lines):
    return [parts[-1] for parts in lines if parts and parts[0] in ("W", "C")]


class ZipFirstStartTest(unittest.TestCase):
    def test_a_new_folder_greets_and_offers_the_tutorial(self):
        with tempfile.TemporaryDirectory() as folder, WineDesktop() as desktop:
            program_folder = os.path.join(folder, "Tapwell")
            with zipfile.ZipFile(ARGS.zip) as package:
                package.extractall(program_folder)
            settings = os.path.join(program_folder, "Settings.ini")
            self.assertFalse(os.path.exists(settings), "the zip holds a Settings.ini of its own")
            desktop.env.pop("TAPWELL_HOME", None)
            desktop.start([os.path.join(program_folder, "Tapwell.exe")])

            shown = wait_for(lambda: (lambda t: t if any(GREETING in x for x in t) else None)(texts(dump(desktop))),
                             240, "the greeting")
            self.assertFalse(any(MISSING in text for text in shown), shown)
            self.assertEqual(read_ini(settings).get("form", {}).get("firstrun"), "0")

            # No, and the tutorial opens; it records that the first run is over.
            box = desktop.find_window(next(p[-1] for p in dump(desktop) if p[0] == "W" and p[2] == "#32770"), 20)
            desktop.run_x_tool(["xdotool", "windowactivate", "--sync", box], check=False)
            desktop.run_x_tool(["xdotool", "key", "--window", box, "n"])
            desktop.find_window("Simulator", 30)
            wait_for(lambda: read_ini(settings).get("form", {}).get("firstrun") == "1", 30, "FirstRun=1")
            self.assertEqual(read_ini(settings).get("stepcount", {}).get("#"), "1")
            self.assertTrue(os.path.exists(os.path.join(program_folder, ".tapwell-data")))


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--zip", required=True)
    parser.add_argument("--dump", required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.zip = os.path.abspath(ARGS.zip)
    ARGS.dump = os.path.abspath(ARGS.dump)
    program = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
