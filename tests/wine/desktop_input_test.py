"""xdotool clicks and types, on a private X display, into Windows programs
running under wine; their logs must say exactly what was done.

    python3 desktop_input_test.py PATH/TargetProgram.exe PATH/DialogProgram.exe PATH/SelectorProgram.exe
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_desktop import WineDesktop, wait_for  # noqa: E402

TARGET = None
DIALOGS = None
SELECTOR = None
# Where the target window is asked to sit (screen pixels): left, top, width, height.
PLACE = (100, 80, 500, 400)


def read_lines(path):
    try:
        with open(path, "rb") as log:
            return log.read().decode("utf-8").splitlines()
    except FileNotFoundError:
        return []


class DesktopInputTest(unittest.TestCase):
    def test_the_program_receives_exactly_the_clicks_and_typing_sent(self):
        with tempfile.TemporaryDirectory() as folder, WineDesktop() as desktop:
            log = os.path.join(folder, "target.log")
            program = desktop.start([TARGET, log] + [str(n) for n in PLACE])
            wait_for(lambda: "ready" in read_lines(log) or program.poll() is not None, 60, "the target window")
            self.assertIsNone(program.poll(), "the target program ended early")
            # Its window is where it asked to be, on this display.
            window = desktop.find_window("Tapwell test target", 20)
            geometry = desktop.run_x_tool(["xdotool", "getwindowgeometry", "--shell", window])
            self.assertIn("X=%d\n" % PLACE[0], geometry)
            self.assertIn("Y=%d\n" % PLACE[1], geometry)

            clicks = [(150, 130, "1", "left"), (420, 300, "3", "right"), (333, 222, "2", "middle"),
                      (590, 470, "1", "left")]
            expected = ["ready"]
            for x, y, button, name in clicks:
                # The press a moment after the pointer arrived, as from a hand; the next
                # click once the log has this one.
                desktop.run_x_tool(["xdotool", "mousemove", str(x), str(y), "sleep", "0.2", "click", button])
                expected.append("click %s %d %d" % (name, x, y))
                wait_for(lambda: len(read_lines(log)) >= len(expected), 20, "the click at %d,%d" % (x, y))
            desktop.run_x_tool(["xdotool", "type", "--delay", "60", "Hi, Wine 42!"])
            desktop.run_x_tool(["xdotool", "key", "Return"])
            expected += ["char " + c for c in "Hi, Wine 42!"] + ["key 0x0D"]
            wait_for(lambda: len(read_lines(log)) >= len(expected), 30, "the typed text")
            # Nothing more arrives afterwards: fixed, only time shows it.
            desktop.run_x_tool(["xdotool", "sleep", "0.5"])
            self.assertEqual(read_lines(log), expected)

    def test_the_input_and_message_boxes_answer_the_keyboard(self):
        with tempfile.TemporaryDirectory() as folder, WineDesktop() as desktop:
            log = os.path.join(folder, "dialogs.log")
            program = desktop.start([DIALOGS, log])
            box = desktop.find_window("Tapwell e2e input")
            # Placed where asked: the X window is the box's client area, inside
            # the frame whose corner is at 200,150 (centred it would be near 320,320).
            geometry = dict(line.split("=") for line in
                            desktop.run_x_tool(["xdotool", "getwindowgeometry", "--shell", box]).split())
            self.assertTrue(200 <= int(geometry["X"]) <= 210, geometry)
            self.assertTrue(150 <= int(geometry["Y"]) <= 190, geometry)
            # The default text is selected: what is typed replaces it; Enter is OK. Fixed, pacing:
            # the keys a moment after the focus, which wine takes over from the X server afterwards.
            desktop.run_x_tool(["xdotool", "mousemove", "260", "190", "windowfocus", "--sync", box, "sleep", "0.3",
                                "type", "--delay", "60", "Ada Byron"])
            desktop.run_x_tool(["xdotool", "key", "Return"])
            wait_for(lambda: read_lines(log) or program.poll() is not None, 20,
                     "the input box's answer")
            self.assertEqual(read_lines(log), ["answer Ada Byron"])

            question = desktop.find_window("Tapwell e2e question")
            desktop.run_x_tool(["xdotool", "windowfocus", "--sync", question, "sleep", "0.3", "key", "n"])
            wait_for(lambda: program.poll() is not None, 20, "the program to end")
            self.assertEqual(read_lines(log), ["answer Ada Byron", "no"])

    def test_the_colour_selector_picks_what_the_pointer_clicks(self):
        with tempfile.TemporaryDirectory() as folder, WineDesktop() as desktop:
            log = os.path.join(folder, "selector.log")
            program = desktop.start([SELECTOR, folder, log])
            window = desktop.find_window("Color Selector")
            # The X window is the selector's client area.
            geometry = dict(line.split("=") for line in
                            desktop.run_x_tool(["xdotool", "getwindowgeometry", "--shell", window]).split())
            left, top = int(geometry["X"]), int(geometry["Y"])
            self.assertEqual((int(geometry["WIDTH"]), int(geometry["HEIGHT"])), (432, 298))

            def click(x, y):
                # Fixed, pacing: the press a moment after the pointer arrived, and the next
                # click once this one has acted, as a hand makes them.
                desktop.run_x_tool(["xdotool", "mousemove", str(left + x), str(top + y), "sleep", "0.2",
                                    "click", "1", "sleep", "0.3"])

            # A point of the colour square (it starts at 8,28): red = y, green = 255 - x, blue = 255 - y.
            x, y = 60, 180
            click(8 + x, 28 + y)
            click(360, 238)  # "Save New Colors"
            click(360, 278)  # "Close"
            wait_for(lambda: program.poll() is not None, 20, "the selector to close")
            picked = y | ((255 - x) << 8) | ((255 - y) << 16)
            # The background was not picked: it keeps the picture's own colour, the button face.
            self.assertEqual(read_lines(log), ["FontColor=%d" % picked, "BGColor=%d" % (0x8000000F - (1 << 32))])


if __name__ == "__main__":
    TARGET = sys.argv.pop(1)
    DIALOGS = sys.argv.pop(1)
    SELECTOR = sys.argv.pop(1)
    unittest.main(verbosity=2)
