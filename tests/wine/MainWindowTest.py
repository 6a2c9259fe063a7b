#!/usr/bin/env python3
"""Tapwell.exe under wine on an X server of its own, driven as a user would.

Starts Xvfb and a wine prefix of its own, runs a fresh copy of the program for
each test, moves the pointer and types with xdotool, and reads the windows and
their controls with tapwell_windump.exe (run in the same prefix). Every program
is started with an argument list.
"""
import argparse
import json
import os
import random
import struct
import shutil
import subprocess
import sys
import time
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_desktop import WineDesktop, read_ini, wait_for  # noqa: E402

ARGS = None
# Wide enough for four-digit X positions.
SCREEN = (1600, 900)
# The window and menu models, as tapwell_modeljson prints them: where every
# control is, in the window's design pixels, and the menus' entries in order.
MODEL = None


def window_height(steps):
    """The main window's height, in design pixels, for a table of `steps` rows."""
    return MODEL["heights"][str(steps)]


def place(name):
    """A control's rectangle in the window: x, y, width, height (a control bar one's from the bar's top)."""
    return MODEL["controls"][name]["rect"]


def centre(name, bar_top=0):
    """The middle of a control, in the window; one of the control bar's below a bar at `bar_top`."""
    x, y, width, height = place(name)
    if MODEL["controls"][name]["inControlBar"]:
        y += bar_top
    return x + width // 2, y + height // 2


def title_spot():
    """A point of the title strip that is nothing else: between its left end and the hint line."""
    strip, hint = place("Image18"), place("Text43")
    return (strip[0] + hint[0]) // 2, strip[1] + strip[3] // 2


def background_spot():
    """The window's background, between its left edge and the POS panel."""
    panel = place("Frame1")
    return panel[0] // 2, panel[1] + panel[3] // 2


def row_spot(name, row=0):
    """The middle of a row's painted spot (a square, the typing box), in the window."""
    x, y, width, height = row_rect(name, row)
    return x + width // 2, y + height // 2


def row_rect(name, row=0):
    """A row's painted spot (its number, a square, the typing box) in the window: x, y, width, height."""
    table = MODEL["table"]
    x, y, width, height = table["spots"][name]
    top = table["rect"][1] + int(table["firstRowTop"] + row * table["rowPitch"] + 0.5)
    return table["rect"][0] + x, top + y, width, height


def menu_position(name):
    """Which entry of the main menu an item is, counting from 1 and leaving out separators."""
    entries = [e for e in MODEL["menus"]["menu"] if e["kind"] != "Separator"]
    return 1 + next(n for n, e in enumerate(entries) if e["name"] == name)


def bar_top(window):
    """The control bar's top in the window: the window ends a bar and a margin below it."""
    return window["height"] - MODEL["belowControlBar"]


def read_lines(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode("utf-8").splitlines()
    except FileNotFoundError:
        return []


def pixel(image, x, y):
    """The colour of one pixel of a picture, as #RRGGBB."""
    out = subprocess.run(["convert", image, "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "txt:-"],
                         capture_output=True, timeout=60, check=True).stdout.decode()
    line = next(line for line in out.splitlines() if line.startswith("0,0:"))
    return next(word for word in line.split() if word.startswith("#"))[:7].upper()


def colour_words(text):
    """The colours of ImageMagick's txt: output, as #RRGGBB."""
    return [next(word for word in line.split() if word.startswith("#"))[:7].upper()
            for line in text.splitlines() if line and not line.startswith("#")]


def number_paint(window, row, scale=1.0):
    """How a step's number is painted on the screen now: "red" while its step waits,
    "green" while it acts and through a run's closing second, "idle" otherwise."""
    x, y, width, height = (int(v * scale + 0.5) for v in row_rect("Label8", row))
    for colour in DESKTOP.screen_colours(window["x"] + x, window["y"] + y, width, height):
        red, green, blue = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
        # The glyphs' middles are the colour itself; their smoothed edges lie between it and the ground.
        if red > 200 and green < 80 and blue < 80:
            return "red"
        if green > 200 and red < 80 and blue < 80:
            return "green"
    return "idle"


def wait_for_idle_number(window, row, scale=1.0):
    """Waits until a row's number shows the idle colour: the run that painted it red
    (waiting) or green (acting, then the closing second) is over, or stopped."""
    wait_for(lambda: number_paint(window, row, scale) == "idle", 30, "step %d's number to be idle" % (row + 1))


class Desktop(WineDesktop):
    """The shared wine desktop, in this share's own prefix, with the helpers that drive it."""

    def __init__(self):
        super().__init__(SCREEN[0], SCREEN[1], prefix=ARGS.prefix)
        self.__enter__()

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self.env, check=True, timeout=30,
                       stdout=subprocess.DEVNULL)

    def screen_colours(self, x, y, width, height):
        """The colours a rectangle of the screen shows now, as #RRGGBB, row by row."""
        out = subprocess.run(["import", "-display", self.display, "-window", "root", "-crop",
                              "%dx%d+%d+%d" % (width, height, x, y), "-depth", "8", "txt:-"], env=self.env,
                             capture_output=True, check=True, timeout=60).stdout.decode()
        return colour_words(out)

    def screenshot(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        subprocess.run(["import", "-display", self.display, "-window", "root", path], env=self.env,
                       check=False, timeout=60)

    def windows(self):
        """The visible top-level windows, each with its controls."""
        out = subprocess.run([self.wine, ARGS.dump], env=self.env, capture_output=True, timeout=60,
                             check=False).stdout.decode("utf-8", "replace")
        windows = {}
        for line in out.splitlines():
            parts = line.split("\t")
            if parts[0] == "W" and len(parts) >= 8:
                windows[parts[1]] = {"class": parts[2], "x": int(parts[3]), "y": int(parts[4]),
                                     "width": int(parts[5]), "height": int(parts[6]), "title": parts[7],
                                     "controls": []}
            elif parts[0] == "C" and len(parts) >= 11 and parts[1] in windows:
                windows[parts[1]]["controls"].append(
                    {"class": parts[2], "name": parts[3], "visible": parts[4] == "1", "enabled": parts[5] == "1",
                     "x": int(parts[6]), "y": int(parts[7]), "width": int(parts[8]), "height": int(parts[9]),
                     "text": parts[10]})
        return list(windows.values())

    def wait_for(self, what, predicate, timeout=30, gap=0.1):
        """Polls the windows, `gap` seconds between looks, until `predicate` gives something;
        fails after `timeout` seconds."""
        deadline = time.monotonic() + timeout
        while True:
            found = predicate(self.windows())
            if found:
                return found
            if time.monotonic() > deadline:
                raise AssertionError("timed out waiting for " + what)
            time.sleep(gap)

    def wait_for_still(self, what, look, timeout=30):
        """Polls the windows until `look` gives the same thing (not None) twice in a row, looks
        0.3 s apart: it has stopped changing. Gives that thing; fails after `timeout` seconds."""
        last = None

        def still(windows):
            nonlocal last
            now = look(windows)
            found = now if now is not None and now == last else None
            last = now
            return found
        return self.wait_for(what, still, timeout, gap=0.3)


DESKTOP = None


def load_model():
    global MODEL
    out = subprocess.run([DESKTOP.wine, ARGS.model], env=DESKTOP.env, capture_output=True, timeout=120, check=True)
    MODEL = json.loads(out.stdout.decode("utf-8"))


def main_window(windows):
    return next((w for w in windows if w["class"] == "TapwellMain"), None)


def hint_of(windows):
    """What the main window's hint line says; None without the window."""
    w = main_window(windows)
    return control(w, "Text43")["text"] if w else None


def menu_shown(windows):
    """Whether a popup menu is on the screen."""
    return any(w["class"] == "#32768" for w in windows)


def known_picture_png():
    """The known picture the targets show (tests/helpers/KnownPicture.h), as PNG bytes: 64 x 64, 8-bit RGB."""
    side = 64
    rows = bytearray()
    for y in range(side):
        rows.append(0)  # no filter
        for x in range(side):
            if x == y or x + y == side - 1:
                rows += bytes((200, 30, 30))
            else:
                rows += bytes((((x * 4 + y) & 0xFF) & 0xEF, ((y * 4 + 40) & 0xFF) & 0xEF, ((x ^ y) * 3) & 0x7F))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows))) +
            chunk(b"IEND", b""))


def control(window, name):
    return next((c for c in window["controls"] if c["name"] == name), None)


def window_titled(title, window_class=None):
    def find(windows):
        return next((w for w in windows if w["title"] == title and
                     (window_class is None or w["class"] == window_class)), None)
    return find


class MainWindowTest(unittest.TestCase):
    def setUp(self):
        self.folder = os.path.join(ARGS.work, self.id().split(".")[-1])
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)
        self.exe = os.path.join(self.folder, "Tapwell.exe")
        shutil.copy2(ARGS.exe, self.exe)
        self.settings = os.path.join(self.folder, "Settings.ini")
        self.program = None

    def tearDown(self):
        if self.program and self.program.poll() is None:
            self.program.kill()
            self.program.wait(timeout=30)

    def start(self, settings, environment=None):
        with open(self.settings, "wb") as f:
            f.write(settings.replace("\n", "\r\n").encode("latin-1"))
        env = dict(DESKTOP.env, **(environment or {}))
        self.program = subprocess.Popen([DESKTOP.wine, self.exe], cwd=self.folder, env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Start-up has run once the live read-out shows the pointer and start-up's
        # placing of the window is over: the window stays where it is.
        last = None
        deadline = time.monotonic() + 30
        while True:
            window = main_window(DESKTOP.windows())
            live = control(window, "Text1") if window else None
            if live and live["text"] and control(window, "Text8(0)"):
                place = (window["x"], window["y"], window["width"], window["height"])
                if place == last:
                    return window
                last = place
            if time.monotonic() > deadline:
                raise AssertionError("timed out waiting for the main window")
            # Fixed: only time shows that the window stays where it is.
            time.sleep(0.3)

    def click(self, x, y, button="1", settle=True):
        """A click as a hand makes it. With `settle`, a moment for it to act before what the
        caller does next; a caller that then waits for what the click does needs none."""
        DESKTOP.xdotool("mousemove", str(x), str(y))
        # Fixed, pacing: the press comes a moment after the pointer arrived, as from a hand.
        time.sleep(0.2)
        DESKTOP.xdotool("click", button)
        if settle:
            # Fixed, pacing: the next gesture or look comes once this click has acted.
            time.sleep(0.3)

    def click_control(self, window, name):
        c = control(window, name)
        self.assertIsNotNone(c, name)
        self.click(c["x"] + c["width"] // 2, c["y"] + c["height"] // 2)

    def close_by_its_button(self, window):
        # The close hotspot of the title bar, where the window is now.
        window = main_window(DESKTOP.windows())
        x, y = centre("Image3")
        self.click(window["x"] + x, window["y"] + y, settle=False)
        self.wait_for_end()

    def wait_for_end(self):
        try:
            self.assertEqual(self.program.wait(timeout=30), 0)
        except subprocess.TimeoutExpired:
            still = main_window(DESKTOP.windows())
            if os.environ.get("TAPWELL_SHOT_FAIL"):
                DESKTOP.screenshot(os.environ["TAPWELL_SHOT_FAIL"])
                print(still, file=sys.stderr)
            self.fail("the program did not end; its window is " + ("still open" if still else "gone"))

    def open_main_menu(self, window):
        """Opens the main menu with a right click on the title strip."""
        x, y = title_spot()
        self.click(window["x"] + x, window["y"] + y, button="3", settle=False)
        DESKTOP.wait_for("the main menu", menu_shown)

    def choose_from_main_menu(self, window, item):
        """Opens the main menu on the title strip and chooses its `item`-th entry (separators not counted).
        Once the menu is gone its command has run: input that comes later is handled after it."""
        self.open_main_menu(window)
        DESKTOP.xdotool("key", *(["Down"] * item), "Return")
        DESKTOP.wait_for("the main menu to close", lambda ws: ws and not menu_shown(ws))

    def start_target(self, place):
        """The logging target window at x, y, width, height; gives its log file."""
        log = os.path.join(self.folder, "target.log")
        target = subprocess.Popen([DESKTOP.wine, ARGS.target, log, *map(str, place)], cwd=self.folder,
                                  env=DESKTOP.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def stop():
            target.kill()
            target.wait(timeout=30)
        self.addCleanup(stop)
        deadline = time.monotonic() + 60
        while "ready" not in read_lines(log):
            self.assertLess(time.monotonic(), deadline, "the target window did not come up")
            time.sleep(0.2)
        return log

    def step_rows(self, window):
        return sorted(int(c["name"][len("Text8("):-1]) for c in window["controls"]
                      if c["name"].startswith("Text8(") and c["visible"])

    def test_window_is_259_wide_and_one_step_fits(self):
        window = self.start("[StepCount]\n#=1\n[FORM]\nFirstRun=1\nAction=0\n")
        self.assertEqual(window["width"], 259)
        self.assertEqual(window["height"], window_height(1))
        self.assertEqual(self.step_rows(window), [0])
        for name in ("Text43", "Text1", "Text2", "Text3", "Text7", "Text10(0)", "Text16(0)"):
            self.assertIsNotNone(control(window, name), name)
        self.close_by_its_button(window)

    # The roles this window makes a window of its own for; the rest it paints.
    CONTROL_ROLES = ("HintLine", "ReadOut", "Field", "ScrollBar")

    def test_every_control_stands_where_the_window_model_puts_it(self):
        window = self.start("[StepCount]\n#=1\n[FORM]\nFirstRun=1\nAction=0\n")

        def shown(c, height=True):
            """A control's place in the window, as the desktop has it."""
            where = (c["x"] - window["x"], c["y"] - window["y"], c["width"])
            return where + (c["height"],) if height else where
        names = [n for n, m in MODEL["controls"].items() if m["role"] in self.CONTROL_ROLES]
        self.assertGreater(len(names), 5)
        for name in names:
            c = control(window, name)
            self.assertIsNotNone(c, name)
            self.assertEqual(shown(c), tuple(place(name)), name)
        # The table's panel, as high as the rows need; and the first row's fields in it.
        table = MODEL["table"]
        self.assertEqual(shown(control(window, "Frame2"), height=False), tuple(table["rect"][:3]))
        top = table["rect"][1] + int(table["firstRowTop"] + 0.5)
        for field in table["fields"]:
            c = control(window, field["name"] + "(0)")
            self.assertIsNotNone(c, field["name"])
            self.assertEqual(shown(c), (table["rect"][0] + field["x"], top, field["width"], table["fieldHeight"]),
                             field["name"])
        self.close_by_its_button(window)

    def test_main_menu_step_count_of_three_makes_three_rows(self):
        window = self.start("[StepCount]\n#=1\n[FORM]\nFirstRun=1\nAction=0\n")
        # The title strip: a right click opens the main menu; the second item is the step count.
        self.open_main_menu(window)
        DESKTOP.xdotool("key", *(["Down"] * menu_position("SetSteps")), "Return")
        box = DESKTOP.wait_for("the step-count box", window_titled("Set Steps for Tapwell v1.2"))
        edits = [c for c in box["controls"] if c["class"].lower() == "edit"]
        self.assertEqual([c["text"] for c in edits], ["10"])  # the one answer field, with its default
        DESKTOP.xdotool("key", "ctrl+a")
        DESKTOP.xdotool("type", "3")
        DESKTOP.xdotool("key", "Return")
        window = DESKTOP.wait_for(
            "three rows", lambda ws: (lambda w: w if w and w["height"] == window_height(3) else None)(main_window(ws)))
        self.assertEqual(self.step_rows(window), [0, 1, 2])
        if os.environ.get("TAPWELL_SHOT"):
            DESKTOP.screenshot(os.environ["TAPWELL_SHOT"])
        self.close_by_its_button(window)
        self.assertEqual(read_ini(self.settings)["stepcount"]["#"], "3")

    def test_non_numeric_step_field_is_refused_on_leaving_it(self):
        window = self.start("[StepCount]\n#=2\n[X]\n0=5\n1=6\n[FORM]\nFirstRun=1\nAction=0\n")
        self.assertEqual(control(window, "Text8(0)")["text"], "5")
        self.click_control(window, "Text8(0)")
        DESKTOP.xdotool("key", "End", "BackSpace")
        DESKTOP.xdotool("type", "a7")
        self.assertEqual(control(main_window(DESKTOP.windows()), "Text8(0)")["text"], "a7")
        # Leaving the field for the next row's checks what was typed.
        self.click_control(window, "Text8(1)")
        box = DESKTOP.wait_for("the validation message", window_titled("Tapwell"))
        texts = [c["text"] for c in box["controls"]]
        self.assertIn("Non-numeric character in the field.", texts)
        DESKTOP.xdotool("key", "Return")
        DESKTOP.wait_for("the message to close", lambda ws: not window_titled("Tapwell")(ws) and ws)
        window = main_window(DESKTOP.windows())
        self.assertEqual(control(window, "Text8(0)")["text"], "")
        self.assertEqual(control(window, "Text8(1)")["text"], "6")
        self.close_by_its_button(window)
        stored = read_ini(self.settings)["x"]
        self.assertEqual((stored["0"], stored["1"]), ("", "6"))

    def set_screen_dpi(self, dpi):
        # Right after the prefix's start-up wine's reg now and then fails: try again.
        for _ in range(10):
            done = subprocess.run([DESKTOP.wine, "reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels",
                                   "/t", "REG_DWORD", "/d", str(dpi), "/f"], env=DESKTOP.env,
                                  capture_output=True, timeout=60, check=False)
            if done.returncode == 0:
                return
            # Fixed: a pause before trying again; wine's failure shows no sign of when it is over.
            time.sleep(1)
        self.fail("could not set the screen density: " + (done.stdout + done.stderr).decode("utf-8", "replace"))

    def test_window_scales_with_the_screen_density(self):
        self.set_screen_dpi(144)
        self.addCleanup(self.set_screen_dpi, 96)

        def scaled(pixels):
            return int(pixels * 1.5 + 0.5)  # halves away from zero, as the program rounds
        window = self.start("[StepCount]\n#=1\n[FORM]\nFirstRun=1\nAction=0\n")
        if os.environ.get("TAPWELL_SHOT_DENSE"):
            DESKTOP.screenshot(os.environ["TAPWELL_SHOT_DENSE"])
        self.assertEqual(window["width"], scaled(259))
        self.assertEqual(window["height"], scaled(window_height(1)))
        field = control(window, "Text8(0)")
        self.assertEqual((field["width"], field["height"]), (scaled(25), scaled(19)))
        # The painted step table is scaled too: the first step's chosen (left) square
        # is green where it is drawn.
        shot = os.path.join(self.folder, "screen.png")
        DESKTOP.screenshot(shot)
        x, y = row_spot("Picture1")
        self.assertEqual(pixel(shot, window["x"] + scaled(x), window["y"] + scaled(y)), "#00FF00")
        # The close hotspot where it is drawn, one and a half times as far in.
        x, y = centre("Image3")
        self.click(window["x"] + scaled(x), window["y"] + scaled(y), settle=False)
        self.assertEqual(self.program.wait(timeout=30), 0)
        self.assertIn("showcount", read_ini(self.settings)["form"])

    def test_a_long_table_scrolls_through_a_fixed_pool_of_row_controls(self):
        steps = 40
        window = self.start("[StepCount]\n#=%d\n[X]\n39=1234\n[FORM]\nFirstRun=1\nAction=0\n" % steps)
        edits = sum(1 for c in window["controls"] if c["class"].lower() == "edit")
        rows = self.step_rows(window)
        self.assertEqual(rows[0], 0)
        self.assertLess(len(rows), 15)
        bar = control(window, "VScroll1")
        self.assertTrue(bar["visible"])
        # Clicks on the bar's track below its thumb page down, ten rows at a time
        # (just above the arrow, which is at most as high as the system's arrows).
        arrow = 17
        for _ in range(8):
            self.click(bar["x"] + bar["width"] // 2, bar["y"] + bar["height"] - arrow - 6)
            window = main_window(DESKTOP.windows())
            if control(window, "Text8(%d)" % (steps - 1)):
                break
        last = control(window, "Text8(%d)" % (steps - 1))
        self.assertIsNotNone(last, "the last row has no controls after scrolling to the end")
        self.assertTrue(last["visible"])
        self.assertEqual(last["text"], "1234")
        self.assertNotIn(0, self.step_rows(window))
        # The same controls, bound to other rows.
        self.assertEqual(sum(1 for c in window["controls"] if c["class"].lower() == "edit"), edits)
        self.close_by_its_button(window)

    # One step that waits 30 seconds with its countdown in the hint line; the
    # window stays up at START and the mouse saver does not hold the run.
    WAITING_STEP = ("[StepCount]\n#=1\n[X]\n0=5\n[Y]\n0=5\n[MIN]\n0=0\n[SEC]\n0=30\n[#]\n0=1\n[L]\n0=1\n"
                    "[FORM]\nFirstRun=1\nAction=0\nShowCount=1\nStartMin=0\nMouseSaver=0\n")

    def hint(self):
        return control(main_window(DESKTOP.windows()), "Text43")["text"]

    def press_start(self, window):
        """START; the caller waits for the run it starts."""
        x, y = centre("Image5", bar_top(window))
        self.click(window["x"] + x, window["y"] + y, settle=False)

    def wait_for_countdown(self):
        def counting(windows):
            w = main_window(windows)
            text = control(w, "Text43")["text"] if w else ""
            try:
                return 0 < float(text) <= 30
            except ValueError:
                return False
        DESKTOP.wait_for("the countdown", counting)

    def test_escape_stops_a_run(self):
        window = self.start(self.WAITING_STEP)
        self.press_start(window)
        self.wait_for_countdown()
        before = self.hint()
        DESKTOP.wait_for("the countdown to run", lambda ws: hint_of(ws) not in (None, before))
        DESKTOP.xdotool("key", "Escape")
        # The step's number, red while it waits, is idle once Escape stopped the run.
        wait_for_idle_number(window, 0)
        stopped = self.hint()
        # Fixed: only time shows that the countdown no longer runs (it moves at every
        # wake of the wait, several times a second).
        time.sleep(0.5)
        self.assertEqual(self.hint(), stopped, "the countdown goes on after Escape")
        self.close_by_its_button(main_window(DESKTOP.windows()))

    def test_a_stored_table_run_by_autostart_does_exactly_what_it_says_to_another_program(self):
        log = os.path.join(self.folder, "target.log")
        target = subprocess.Popen([DESKTOP.wine, ARGS.target, log, "300", "300", "600", "400"], cwd=self.folder,
                                  env=DESKTOP.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + 60
            while "ready" not in read_lines(log):
                self.assertLess(time.monotonic(), deadline, "the target window did not come up")
                time.sleep(0.2)
            # Two left clicks, then a right click and a text typed into the program under the pointer.
            window = self.start("[StepCount]\n#=2\n[X]\n0=400\n1=700\n[Y]\n0=420\n1=550\n[MIN]\n0=0\n1=0\n"
                                "[SEC]\n0=0.3\n1=0.3\n[#]\n0=2\n1=1\n[L]\n0=0\n1=0\n[RLClick]\n1=1\n"
                                "[TextSendEnabled]\n1=1\n[TextType]\n1=Hi 42\n"
                                "[FORM]\nFirstRun=1\nAction=0\nStartMin=0\nMouseSaver=0\nAutoStart=yes\n")
            expected = ["ready", "click left 400 420", "click left 400 420", "click right 700 550",
                        "char H", "char i", "char  ", "char 4", "char 2"]
            deadline = time.monotonic() + 60
            while len(read_lines(log)) < len(expected):
                self.assertLess(time.monotonic(), deadline, "the run did not finish: %s" % read_lines(log))
                time.sleep(0.2)
            # The run is over after its closing second; and fixed: only time shows that
            # nothing more comes, as another pass would (a step waits 0.3 s).
            wait_for_idle_number(window, 1)
            time.sleep(0.5)
            self.assertEqual(read_lines(log), expected)
            self.close_by_its_button(main_window(DESKTOP.windows()))
        finally:
            target.kill()
            target.wait(timeout=30)

    def test_a_step_waiting_for_a_picture_clicks_its_centre_once_it_shows(self):
        # The run starts with the program and waits; the target comes after it,
        # and shows the picture after a random delay.
        with open(os.path.join(self.folder, "known.png"), "wb") as f:
            f.write(known_picture_png())
        window = self.start("[StepCount]\n#=1\n[X]\n0=40\n[Y]\n0=50\n[MIN]\n0=0\n[SEC]\n0=0\n[#]\n0=1\n[L]\n0=0\n"
                            "[WaitFor]\n0=picture\n[WaitPicture]\n0=known.png\n[WaitTimeout]\n0=30\n"
                            "[FORM]\nFirstRun=1\nAction=0\nStartMin=0\nMouseSaver=0\nAutoStart=yes\n")
        log = os.path.join(self.folder, "target.log")
        delay = random.randint(500, 1500)
        target = subprocess.Popen([DESKTOP.wine, ARGS.target, log, "300", "300", "600", "400", "250", "150",
                                   str(delay)], cwd=self.folder, env=DESKTOP.env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        try:
            expected = ["ready", "shown 550 450", "click left 582 482"]
            deadline = time.monotonic() + 60
            while len(read_lines(log)) < len(expected):
                self.assertLess(time.monotonic(), deadline,
                                "no click came (delay %d ms): %s" % (delay, read_lines(log)))
                time.sleep(0.2)
            # The run is over after its closing second; and fixed: only time shows that
            # nothing more comes, as another pass would (at once: the step does not wait).
            wait_for_idle_number(window, 0)
            time.sleep(0.5)
            self.assertEqual(read_lines(log), expected, "delay %d ms" % delay)
            self.close_by_its_button(main_window(DESKTOP.windows()))
        finally:
            target.kill()
            target.wait(timeout=30)

    def test_close_during_a_run_stops_it_and_then_closes(self):
        window = self.start(self.WAITING_STEP)
        self.press_start(window)
        self.wait_for_countdown()
        # Long before the step's 30 seconds are up.
        self.close_by_its_button(window)
        self.assertEqual(read_ini(self.settings)["form"].get("startmin"), "0")

    def test_close_writes_the_shut_down_keys(self):
        # Check marks unlike the defaults, to see that the window's state is what is written.
        window = self.start("[StepCount]\n#=1\n[FORM]\nFirstRun=1\nAction=0\nStartMin=0\nShowCount=1\n"
                            "[Clicks]\nTotal#=41\n")
        # ON TOP on: a press on its switch.
        x, y = centre("Image13")
        self.click(window["x"] + x, window["y"] + y)
        self.close_by_its_button(window)
        stored = read_ini(self.settings)
        form = stored["form"]
        expected = {"action": "1", "startmin": "0", "showcount": "1", "mousesaver": "1", "smoothpointer": "0",
                    "errorlog": "0"}
        for key, value in expected.items():
            self.assertEqual(form.get(key), value, key)
        self.assertEqual(stored["clicks"]["total#"], "41")
        self.assertEqual(stored["stepcount"]["#"], "1")
        for section in ("x", "y", "min", "sec", "#", "l", "rlclick", "textsendenabled"):
            self.assertIn("0", stored[section], section)

    # --- closed by another program: taskkill (WM_CLOSE) and the end of the session

    def run_then_end_from_outside(self, how, autostart):
        settings = self.WAITING_STEP + "[Clicks]\nTotal#=41\n"
        if autostart:
            settings = settings.replace("MouseSaver=0\n", "MouseSaver=0\nAutoStart=yes\n")
        window = self.start(settings)
        # Keys only the shut-down save writes.
        self.assertNotIn("smoothpointer", read_ini(self.settings)["form"])
        if not autostart:
            self.press_start(window)
        self.wait_for_countdown()
        # ON TOP on, during the run: the window's state at the end is what is saved.
        x, y = centre("Image13")
        self.click(window["x"] + x, window["y"] + y)
        if how == "taskkill":
            # Without /F: the program's windows are asked to close.
            done = subprocess.run([DESKTOP.wine, "taskkill", "/IM", "Tapwell.exe"], env=DESKTOP.env,
                                  capture_output=True, timeout=60, check=False)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        else:
            # Wine's log-off: every window is asked (WM_QUERYENDSESSION) and told (WM_ENDSESSION).
            subprocess.run([DESKTOP.wine, "wineboot", "--end-session"], env=DESKTOP.env,
                           capture_output=True, timeout=120, check=False)
        self.wait_for_end()
        stored = read_ini(self.settings)
        for key in ("smoothpointer", "errorlog"):
            self.assertIn(key, stored["form"], key)
        self.assertEqual(stored["form"]["action"], "1")
        self.assertEqual(stored["clicks"]["total#"], "41")
        self.assertEqual(stored["sec"]["0"], "30")

    def test_taskkill_during_a_run_started_by_start_stops_it_saves_and_ends(self):
        self.run_then_end_from_outside("taskkill", autostart=False)

    def test_taskkill_during_an_auto_started_run_stops_it_saves_and_ends(self):
        self.run_then_end_from_outside("taskkill", autostart=True)

    def test_the_end_of_the_session_during_a_run_saves_and_ends(self):
        self.run_then_end_from_outside("end-session", autostart=False)

    def test_the_end_of_the_session_during_an_auto_started_run_saves_and_ends(self):
        self.run_then_end_from_outside("end-session", autostart=True)

    # --- dragging the window; two copies at once

    def test_the_title_the_background_and_a_panel_drag_the_window(self):
        self.start("[StepCount]\n#=1\n[FORM]\nFirstRun=1\nAction=0\n")
        # Where a drag begins, in the window: the painted title strip, the
        # background left of the POS panel, the POS panel's frame.
        spots = (("title", *title_spot()), ("background", *background_spot()),
                 ("POS panel", place("Frame1")[0] + 2, background_spot()[1]))
        for name, x, y in spots:
            with self.subTest(name):
                before = main_window(DESKTOP.windows())
                # Fixed, pacing: a hand's drag, its press, moves and release a moment apart.
                DESKTOP.xdotool("mousemove", str(before["x"] + x), str(before["y"] + y))
                time.sleep(0.2)
                DESKTOP.xdotool("mousedown", "1")
                for step in range(1, 11):
                    time.sleep(0.05)
                    DESKTOP.xdotool("mousemove", str(before["x"] + x + 12 * step), str(before["y"] + y + 8 * step))
                time.sleep(0.2)
                DESKTOP.xdotool("mouseup", "1")
                # The move is over once the window stays where it is.
                DESKTOP.wait_for_still("the window to stay in place",
                                       lambda ws: (lambda w: (w["x"], w["y"]) if w else None)(main_window(ws)))
                after = main_window(DESKTOP.windows())
                # The system's move follows the pointer from the move that began it: the first step may be lost.
                self.assertIn((after["x"] - before["x"], after["y"] - before["y"]), ((120, 80), (108, 72)))
        self.close_by_its_button(main_window(DESKTOP.windows()))

    def test_a_second_copy_started_at_once_does_not_sit_on_the_first(self):
        second = os.path.join(self.folder, "second")
        os.makedirs(second)
        shutil.copy2(ARGS.exe, os.path.join(second, "Tapwell.exe"))
        settings = "[StepCount]\n#=1\n[FORM]\nFirstRun=1\nAction=0\n"
        with open(os.path.join(second, "Settings.ini"), "wb") as f:
            f.write(settings.replace("\n", "\r\n").encode("latin-1"))
        other = subprocess.Popen([DESKTOP.wine, os.path.join(second, "Tapwell.exe")], cwd=second, env=DESKTOP.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def stop():
            if other.poll() is None:
                other.kill()
            other.wait(timeout=30)
        self.addCleanup(stop)
        self.start(settings)

        def two_placed(windows):
            mains = [w for w in windows if w["class"] == "TapwellMain"]
            return mains if len(mains) == 2 and all(control(w, "Text1")["text"] for w in mains) else None
        # Both start-ups have placed their windows: they stay where they are.
        places = DESKTOP.wait_for_still(
            "two main windows in place", lambda ws: (lambda m: sorted((w["x"], w["y"]) for w in m) if m else None)(
                two_placed(ws)))
        self.assertNotEqual(places[0], places[1])
        # Cascaded by the title strip's height, as desktop programs do.
        self.assertEqual((places[1][0] - places[0][0], places[1][1] - places[0][1]), (24, 24))

    # --- Tab and Shift+Tab between the fields

    def press_keys(self, *keys):
        for key in keys:
            DESKTOP.xdotool("key", key)
            # Fixed, pacing: wine sends a key to the window that has the focus as it
            # arrives, so the next waits until this one (Tab moves the focus) has acted.
            time.sleep(0.2)

    def test_tab_moves_along_the_step_row_and_on_to_the_next_row(self):
        window = self.start("[StepCount]\n#=2\n[X]\n0=\n1=\n[Y]\n0=\n1=\n[MIN]\n0=\n1=\n[SEC]\n0=\n1=\n"
                            "[#]\n0=\n1=\n[L]\n0=\n1=\n[FORM]\nFirstRun=1\nAction=0\n")
        names = ["Text10", "Text11", "Text8", "Text9", "Text12", "Text16"]  # as the fields stand in a row
        fields = ["%s(%d)" % (name, row) for row in (0, 1) for name in names]
        self.assertEqual([control(window, f)["text"] for f in fields], [""] * 12)
        self.click_control(window, "Text8(0)")
        # X, Y, clicks, loops of the first row, then minutes and seconds of the second.
        for i, digit in enumerate("123456"):
            if i:
                self.press_keys("Tab")
            DESKTOP.xdotool("type", digit)
        DESKTOP.wait_for("the second row's seconds typed",
                         lambda ws: (lambda w: w and control(w, "Text11(1)")["text"] != "")(main_window(ws)))
        # Shift+Tab goes back: into the second row's minutes, the caret at its start.
        self.press_keys("shift+Tab")
        DESKTOP.xdotool("type", "7")
        # And back past the start of the row to the first row's loops.
        self.press_keys("shift+Tab")
        DESKTOP.xdotool("type", "8")
        expected = dict.fromkeys(fields, "")
        expected.update({"Text8(0)": "1", "Text9(0)": "2", "Text12(0)": "3", "Text16(0)": "84",
                         "Text10(1)": "75", "Text11(1)": "6"})

        def shown(windows):
            w = main_window(windows)
            return {f: control(w, f)["text"] for f in fields} if w else None
        # The last key typed shows (a second character in the loops); then everything typed is checked.
        DESKTOP.wait_for("the first row's loops typed", lambda ws: len((shown(ws) or {}).get("Text16(0)", "")) == 2)
        window = main_window(DESKTOP.windows())
        self.assertEqual(shown([window]), expected)
        self.close_by_its_button(window)

    def test_tab_goes_round_the_single_click_panel(self):
        window = self.start("[StepCount]\n#=1\n[Time]\nX=\nY=\nMIN=\nSEC=\n#=\n[FORM]\nFirstRun=1\nAction=0\n")
        self.choose_from_main_menu(window, menu_position("OneOrMulti"))
        window = DESKTOP.wait_for("the single-click panel enabled",
                                  lambda ws: (lambda w: w if w and control(w, "Text3")["enabled"] else None)(
                                      main_window(ws)))
        names = ["Text3", "Text4", "Text5", "Text6", "Text7"]  # X, Y, minutes, seconds, clicks
        self.assertEqual([control(window, n)["text"] for n in names], [""] * 5)
        self.click_control(window, "Text3")
        for i, digit in enumerate("12345"):
            if i:
                self.press_keys("Tab")
            DESKTOP.xdotool("type", digit)
        # Tab from the last goes round to the first; Shift+Tab from the first to the last.
        self.press_keys("Tab")
        DESKTOP.xdotool("type", "6")
        self.press_keys("shift+Tab")
        DESKTOP.xdotool("type", "7")
        # The last key typed shows (a second character in the clicks); then everything typed is checked.
        window = DESKTOP.wait_for("the clicks field typed",
                                  lambda ws: (lambda w: w if w and len(control(w, "Text7")["text"]) == 2 else None)(
                                      main_window(ws)))
        self.assertEqual([control(window, n)["text"] for n in names], ["61", "2", "3", "4", "75"])
        self.close_by_its_button(window)

    # --- capture keys, Escape by the keyboard hook, fill-down, a stored menu mark

    def press_key(self, key):
        # Fixed, pacing: held for longer than the 100 ms poll, so that the poll sees
        # it down, and let go as long, so that the next poll sees it up.
        DESKTOP.xdotool("keydown", key)
        time.sleep(0.3)
        DESKTOP.xdotool("keyup", key)
        time.sleep(0.3)

    def wait_for_read_out(self, x, y):
        """Waits until the POS read-out shows the pointer at x, y."""
        DESKTOP.wait_for("the read-out to show %d,%d" % (x, y),
                         lambda ws: (lambda w: w and (control(w, "Text1")["text"], control(w, "Text2")["text"]) ==
                                     (str(x), str(y)))(main_window(ws)))

    def test_f12_and_a_digit_key_copy_the_pointer_position_into_the_rows(self):
        # Wine hears keys only through its own windows: on this desktop with no window
        # manager the key goes to the window under the pointer. A target window under
        # every position takes them, so the digit typed goes to no field of Tapwell's.
        log = self.start_target((1100, 50, 480, 820))
        window = self.start("[StepCount]\n#=3\n[FORM]\nFirstRun=1\nAction=0\nStartMin=0\n")
        self.choose_from_main_menu(window, menu_position("eht"))
        # F12 fills the rows one after another with the live position.
        for x, y in ((1234, 567), (1517, 88)):
            DESKTOP.xdotool("mousemove", str(x), str(y))
            self.wait_for_read_out(x, y)
            self.press_key("F12")
        # The digit 3 fills the third row, wherever the focus is.
        DESKTOP.xdotool("mousemove", "1402", "777")
        self.wait_for_read_out(1402, 777)
        self.press_key("3")
        window = main_window(DESKTOP.windows())
        shown = [(control(window, "Text8(%d)" % row)["text"], control(window, "Text9(%d)" % row)["text"])
                 for row in range(3)]
        self.assertEqual(shown, [("1234", "567"), ("1517", "88"), ("1402", "777")])
        self.assertNotIn("char 3", read_lines(log))  # the key reached the target, which had the focus
        self.close_by_its_button(window)
        stored = read_ini(self.settings)
        self.assertEqual([(stored["x"][str(row)], stored["y"][str(row)]) for row in range(3)],
                         [("1234", "567"), ("1517", "88"), ("1402", "777")])

    def test_record_steps_turns_clicks_and_keys_elsewhere_into_steps_until_escape(self):
        # Keys reach wine through its own windows only: the target under the
        # clicks takes the typing, which the keyboard hook hears on the way.
        self.start_target((1100, 50, 480, 820))
        window = self.start("[StepCount]\n#=5\n[FORM]\nFirstRun=1\nAction=0\nStartMin=0\n")
        self.choose_from_main_menu(window, menu_position("recsteps"))
        # Recording: its count shows in the hint line.
        DESKTOP.wait_for("the recording to begin", lambda ws: (hint_of(ws) or "").startswith("Rec "))
        DESKTOP.xdotool("mousemove", "1234", "567", "click", "1")
        # Fixed, pacing: the session's own time between the clicks, which the second wait records.
        time.sleep(0.3)
        DESKTOP.xdotool("type", "Hi")
        time.sleep(0.7)
        DESKTOP.xdotool("mousemove", "1300", "600", "click", "3")
        # A click on the program itself is not a step.
        x, y = title_spot()
        self.click(window["x"] + x, window["y"] + y)
        DESKTOP.xdotool("mousemove", "1300", "600")
        DESKTOP.xdotool("key", "Escape")
        # The recording heard Escape: its count leaves the hint line.
        DESKTOP.wait_for("the recording to end", lambda ws: hint_of(ws) is not None and
                         not hint_of(ws).startswith("Rec "))
        DESKTOP.xdotool("click", "1")  # after the end: not recorded
        self.close_by_its_button(main_window(DESKTOP.windows()))
        stored = read_ini(self.settings)
        self.assertEqual(stored["stepcount"]["#"], "2")
        self.assertEqual([(stored["x"][r], stored["y"][r], stored["rlclick"][r]) for r in ("0", "1")],
                         [("1234", "567", "0"), ("1300", "600", "1")])
        self.assertEqual((stored["texttype"]["0"], stored["textsendenabled"]["0"]), ("Hi", "1"))
        self.assertEqual(stored["textsendenabled"]["1"], "0")
        self.assertEqual((stored["#"]["1"], stored["l"]["1"], stored["min"]["1"]), ("1", "0", "0"))
        # The second wait: the 0.3 s, the typing and the 0.7 s between the clicks.
        self.assertGreaterEqual(float(stored["sec"]["1"]), 1.0)
        self.assertLess(float(stored["sec"]["1"]), 3.0)

    def test_escape_stops_a_waiting_run_through_the_keyboard_hook_alone(self):
        # With the 100 ms poll switched off only the keyboard hook hears Escape.
        # The step would click the target after four seconds.
        log = self.start_target((900, 500, 300, 200))
        window = self.start("[StepCount]\n#=1\n[X]\n0=1000\n[Y]\n0=600\n[MIN]\n0=0\n[SEC]\n0=4\n[#]\n0=1\n[L]\n0=1\n"
                            "[FORM]\nFirstRun=1\nAction=0\nShowCount=1\nStartMin=0\nMouseSaver=0\n",
                            environment={"TAPWELL_ESCAPE_POLL": "off"})
        self.press_start(window)
        self.wait_for_countdown()
        DESKTOP.xdotool("key", "Escape")
        # The step's number, red while it waits, is idle once Escape stopped the run.
        wait_for_idle_number(window, 0)
        looked = time.monotonic()
        stopped = self.hint()
        # Fixed: only time shows that the stopped step does not click. Past its time (the
        # seconds the countdown showed as it stopped) by a second, as late as a loaded machine may be.
        try:
            left = float(stopped)
        except ValueError:
            left = 4.0
        time.sleep(max(0.0, looked + left + 1 - time.monotonic()))
        self.assertEqual(self.hint(), stopped, "the countdown goes on after Escape")
        self.assertEqual(read_lines(log), ["ready"], "the stopped step clicked")
        self.close_by_its_button(main_window(DESKTOP.windows()))

    def fill_down_gesture(self, c):
        """A double click, another double click, then one press, on the middle of a field."""
        DESKTOP.xdotool("mousemove", str(c["x"] + c["width"] // 2), str(c["y"] + c["height"] // 2))
        # Fixed, pacing: the press a moment after the pointer arrived, as from a hand.
        time.sleep(0.2)
        for n, clicks in enumerate((2, 2, 1)):
            if n:
                # Fixed, pacing: longer than the double-click time: the next click starts anew.
                time.sleep(0.7)
            DESKTOP.xdotool("click", "--repeat", str(clicks), "--delay", "60", "1")

    def test_fill_down_copies_a_field_down_its_column_and_a_menu_mark_is_stored_at_close(self):
        window = self.start("[StepCount]\n#=3\n[SEC]\n0=1\n1=7.5\n2=3\n[#]\n0=4\n1=5\n2=6\n"
                            "[FORM]\nFirstRun=1\nAction=0\nSmoothPointer=0\n")
        self.fill_down_gesture(control(window, "Text11(1)"))
        # The other rows' seconds have changed; then what they hold is checked.
        window = DESKTOP.wait_for(
            "the seconds filled down",
            lambda ws: (lambda w: w if w and control(w, "Text11(0)")["text"] != "1" and
                        control(w, "Text11(2)")["text"] != "3" else None)(main_window(ws)))
        self.assertEqual([control(window, "Text11(%d)" % row)["text"] for row in range(3)], ["7.5"] * 3)
        # Clicks column untouched: the gesture copies one column only.
        self.assertEqual([control(window, "Text12(%d)" % row)["text"] for row in range(3)], ["4", "5", "6"])
        self.choose_from_main_menu(window, menu_position("smoothpointer"))
        self.close_by_its_button(window)
        stored = read_ini(self.settings)
        self.assertEqual([stored["sec"][str(row)] for row in range(3)], ["7.5"] * 3)
        self.assertEqual(stored["form"]["smoothpointer"], "1")

    # --- 125 % display scale

    def test_at_125_percent_the_window_scales_and_the_clicks_land_on_the_pixels_asked_for(self):
        self.set_screen_dpi(120)
        self.addCleanup(self.set_screen_dpi, 96)

        def scaled(pixels):
            return int(pixels * 1.25 + 0.5)
        log = self.start_target((1000, 400, 500, 400))
        window = self.start("[StepCount]\n#=2\n[X]\n0=1234\n1=1001\n[Y]\n0=567\n1=799\n[MIN]\n0=0\n1=0\n"
                            "[SEC]\n0=0.3\n1=0.3\n[#]\n0=1\n1=1\n[L]\n0=0\n1=0\n[RLClick]\n1=1\n"
                            "[FORM]\nFirstRun=1\nAction=0\nStartMin=0\nMouseSaver=0\nAutoStart=yes\n")
        self.assertEqual(window["width"], scaled(259))
        self.assertEqual(window["height"], scaled(window_height(2)))
        expected = ["ready", "click left 1234 567", "click right 1001 799"]
        deadline = time.monotonic() + 60
        while len(read_lines(log)) < len(expected):
            self.assertLess(time.monotonic(), deadline, "the run did not finish: %s" % read_lines(log))
            time.sleep(0.2)
        # The run is over after its closing second; and fixed: only time shows that
        # nothing more comes, as another pass would (a step waits 0.3 s).
        wait_for_idle_number(window, 1, scale=1.25)
        time.sleep(0.5)
        self.assertEqual(read_lines(log), expected)
        shot = os.path.join(self.folder, "screen.png")
        DESKTOP.screenshot(shot)
        # The second step's right square is green where the scaled table draws it.
        window = main_window(DESKTOP.windows())
        x, y = row_spot("Picture2", row=1)
        self.assertEqual(pixel(shot, window["x"] + scaled(x), window["y"] + scaled(y)), "#00FF00")
        x, y = centre("Image3")
        self.click(window["x"] + scaled(x), window["y"] + scaled(y), settle=False)
        self.assertEqual(self.program.wait(timeout=30), 0)

    # --- the pictures: faded while their panel is disabled; LOOP off has no lamp

    def test_single_click_pictures_fade_while_disabled_and_an_unlit_loop_has_no_lamp(self):
        window = self.start("[StepCount]\n#=1\n[FORM]\nFirstRun=1\nAction=0\n")
        x, y = window["x"], window["y"]
        disabled = os.path.join(self.folder, "multi.png")
        DESKTOP.screenshot(disabled)
        if os.environ.get("TAPWELL_SHOTS"):
            DESKTOP.screenshot(os.path.join(os.environ["TAPWELL_SHOTS"], "win32-main.png"))
        # The LOOP switches, off: where a lamp would be, the plate's colour of the same line.
        top = bar_top(window)
        loop_left, loop_middle = x + place("Image6")[0], y + centre("Image6", top)[1]
        self.assertEqual(pixel(disabled, loop_left + 5, loop_middle), pixel(disabled, loop_left + 2, loop_middle))
        small_loop_left, small_loop_middle = x + place("Image11")[0], y + centre("Image11")[1]
        self.assertEqual(pixel(disabled, small_loop_left + 4, small_loop_middle),
                         pixel(disabled, small_loop_left + 1, small_loop_middle))
        # The Single-Click START, beside its caption, in multi-click mode and then in single-click mode.
        start_spot = (x + place("Image9")[0] + 3, y + place("Image9")[1] + 4)
        background = pixel(disabled, x + background_spot()[0], y + background_spot()[1])
        faded = pixel(disabled, *start_spot)
        bar_spot = (x + place("Image5")[0] + 3, y + top + place("Image5")[1] + 4)
        self.choose_from_main_menu(window, menu_position("OneOrMulti"))
        # The window is drawn anew in single-click mode: both pictures change.
        faded_bar = pixel(disabled, *bar_spot)
        wait_for(lambda: DESKTOP.screen_colours(*start_spot, 1, 1) != [faded] and
                 DESKTOP.screen_colours(*bar_spot, 1, 1) != [faded_bar], 30, "the window drawn in single-click mode")
        enabled = os.path.join(self.folder, "single.png")
        DESKTOP.screenshot(enabled)
        bright = pixel(enabled, *start_spot)

        def distance(a, b):
            return sum(abs(int(a[i:i + 2], 16) - int(b[i:i + 2], 16)) for i in (1, 3, 5))
        self.assertNotEqual(faded, bright)
        self.assertLess(distance(faded, background), distance(bright, background))
        # And the control bar's START is faded now that the step table is disabled.
        self.assertLess(distance(pixel(enabled, *bar_spot), background),
                        distance(pixel(disabled, *bar_spot), background))
        self.close_by_its_button(window)


def main():
    global ARGS, DESKTOP
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--dump", required=True)
    parser.add_argument("--model", required=True)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--target", required=True)
    # One share of the cases, for running the shares side by side, each with
    # its own prefix and X server: "I/N" runs every Nth case from the Ith.
    parser.add_argument("--shard", default="0/1")
    ARGS, rest = parser.parse_known_args()
    shard, shards = (int(part) for part in ARGS.shard.split("/"))
    if not 0 <= shard < shards:
        parser.error("--shard wants I/N with 0 <= I < N")
    # Wine takes only an absolute prefix, and the programs are started from other folders.
    for name in ("exe", "dump", "model", "prefix", "work", "target"):
        setattr(ARGS, name, os.path.abspath(getattr(ARGS, name)))
    os.makedirs(ARGS.work, exist_ok=True)
    DESKTOP = Desktop()
    try:
        load_model()
        if shards == 1:
            program = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2)
            succeeded = program.result.wasSuccessful()
        else:
            cases = sorted(unittest.defaultTestLoader.loadTestsFromTestCase(MainWindowTest), key=lambda t: t.id())
            share = unittest.TestSuite(case for n, case in enumerate(cases) if n % shards == shard)
            succeeded = unittest.TextTestRunner(verbosity=2).run(share).wasSuccessful()
    finally:
        DESKTOP.close()
    return 0 if succeeded else 1


if __name__ == "__main__":
    sys.exit(main())
