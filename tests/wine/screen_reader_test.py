"""test_wine's screen reader suites (the contract, the known picture) on a
private X display in a fresh wine prefix: wine's X11 driver gives the
screen's pixels, which the shared prefix's null driver does not.

    python3 screen_reader_test.py PATH/test_wine.exe
"""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_desktop import WineDesktop  # noqa: E402

TEST_WINE = None


class ScreenReaderTest(unittest.TestCase):
    def test_the_screen_reader_suites_pass_on_a_real_screen(self):
        with WineDesktop() as desktop:
            done = subprocess.run([desktop.wine, TEST_WINE, "--gtest_filter=ScreenReader*:*/ScreenReader*"],
                                  env=desktop.env, stdin=subprocess.DEVNULL, capture_output=True, timeout=180,
                                  check=False)
            output = done.stdout.decode(errors="replace")
            sys.stdout.write(output)
            self.assertEqual(done.returncode, 0, output[-3000:])
            # The suites ran: a filter that matched nothing would pass as well.
            self.assertIn("Win32/ScreenReaderContract.APaintedAreaReadsAsItsColourToItsEdges", output)
            self.assertIn("ScreenReaderTest.TheKnownPictureReadsAsItIsAndIsFoundWhereItIs", output)
            self.assertNotIn("[  FAILED  ]", output)


if __name__ == "__main__":
    TEST_WINE = sys.argv.pop(1)
    unittest.main()
