"""test_wine's screen picker suite on a private X display in a fresh wine
prefix: the suite reads back from the screen what the picker and its box
show, which wine's null driver (the shared prefix's) does not keep.

    python3 screen_picker_test.py PATH/test_wine.exe
"""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_desktop import WineDesktop  # noqa: E402

TEST_WINE = None


class ScreenPickerTest(unittest.TestCase):
    def test_the_screen_picker_suite_passes_on_a_real_screen(self):
        with WineDesktop() as desktop:
            # No window manager runs on this display, and wine waits two
            # seconds for one to withdraw each managed window it hides (the
            # picker covers the screen, so wine would have it managed): here
            # wine places every window itself.
            subprocess.run([desktop.wine, "reg", "add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "Managed",
                            "/d", "N", "/f"], env=desktop.env, stdin=subprocess.DEVNULL, capture_output=True,
                           timeout=120, check=True)
            done = subprocess.run([desktop.wine, TEST_WINE, "--gtest_filter=ScreenPickerTest.*"],
                                  env=desktop.env, stdin=subprocess.DEVNULL, capture_output=True, timeout=240,
                                  check=False)
            output = done.stdout.decode(errors="replace")
            sys.stdout.write(output)
            self.assertEqual(done.returncode, 0, output[-3000:])
            # The suite ran: a filter that matched nothing would pass as well.
            self.assertIn("[       OK ] ScreenPickerTest.ADragPicksTheRectangleBetweenPressAndReleaseInAnyDirection",
                          output)
            self.assertIn("[       OK ] ScreenPickerTest.TheBoxConfirmsOnOkOrEnterOnly", output)
            self.assertNotIn("[  FAILED  ]", output)


if __name__ == "__main__":
    TEST_WINE = sys.argv.pop(1)
    unittest.main()
