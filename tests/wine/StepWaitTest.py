#!/usr/bin/env python3
"""Making a step wait for the screen in Tapwell.exe under wine, as a user does.

On a private X display in a fresh wine prefix (wine_desktop.WineDesktop): the
step number's menu, a rectangle dragged over the known picture the target
shows and the preview's OK, or F12 over a known colour; then the settings
file has the step's keys, the picture is in the data folder, and START clicks
the picture's centre once it shows. Escape, the right button and the
preview's Cancel make nothing; "No wait" takes the keys away.

    python3 StepWaitTest.py --exe Tapwell.exe --dump tapwell_windump.exe \\
        --model tapwell_modeljson.exe --target TargetProgram.exe --work FOLDER

Every program is started with an argument list, never through a shell.
"""
import argparse
import json
import os
import random
import shutil
import struct
import subprocess
import sys
import time
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_desktop import WineDesktop, read_ini, wait_for  # noqa: E402

ARGS = None
DESKTOP = None
# The window and menu models, as tapwell_modeljson prints them.
MODEL = None

# The known picture's top left corner on the screen: the target window's
# (placed clear of the main window, which starts at the top left) plus where
# in it the target draws the picture.
TARGET_PLACE = (600, 400, 300, 200)
PICTURE_IN_TARGET = (50, 50)
PICTURE_AT = (TARGET_PLACE[0] + PICTURE_IN_TARGET[0], TARGET_PLACE[1] + PICTURE_IN_TARGET[1])
SIDE = 64  # tests/helpers/KnownPicture.h: kKnownPictureSide

# The sections of a step's wait in the settings file.
WAIT_SECTION_NAMES = ("WaitFor", "WaitX", "WaitY", "WaitColour", "WaitTolerance", "WaitPicture", "WaitLeft",
                      "WaitTop", "WaitWidth", "WaitHeight", "WaitThreshold", "WaitOffsetX", "WaitOffsetY",
                      "WaitClickAt", "WaitTimeout", "WaitOnTimeout", "WaitRate")
# Lower-cased, as read_ini gives them.
WAIT_SECTIONS = tuple(name.lower() for name in WAIT_SECTION_NAMES)

PICKER_CLASS = "TapwellScreenPicker"
PREVIEW_TITLE = "Wait for picture"
MENU_CLASS = "#32768"


def known_pixel(x, y):
    """The known picture's pixel at x, y as (red, green, blue), as tests/helpers/KnownPicture.h makes it."""
    if x == y or x + y == SIDE - 1:
        return (200, 30, 30)
    return (((x * 4 + y) & 0xFF) & 0xEF, ((y * 4 + 40) & 0xFF) & 0xEF, ((x ^ y) * 3) & 0x7F)


def colour_word(rgb):
    """A colour as the settings file keeps it: red in the low byte, as a Windows COLORREF."""
    red, green, blue = rgb
    return str(red | green << 8 | blue << 16)


def read_png(path):
    """The pixels of an 8-bit RGB or RGBA PNG, as (width, height, rows of (r, g, b, a))."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise AssertionError(path + " is no PNG")
    at, header, packed = 8, None, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            packed += body
        elif kind == b"IEND":
            break
        at += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in (2, 6) or interlace != 0:
        raise AssertionError("%s: depth %d, colour type %d, interlace %d" % (path, depth, colour_type, interlace))
    channels = 3 if colour_type == 2 else 4
    raw = zlib.decompress(packed)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                guess = left + up - corner
                nearest = min((abs(guess - left), 0, left), (abs(guess - up), 1, up),
                              (abs(guess - corner), 2, corner))[2]
                line[i] = (line[i] + nearest) & 0xFF
            elif kind != 0:
                raise AssertionError("%s: unknown filter %d" % (path, kind))
        pixels = [tuple(line[x * channels:(x + 1) * channels]) for x in range(width)]
        rows.append([p if channels == 4 else p + (255,) for p in pixels])
        previous = line
    return width, height, rows


def read_lines(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode("utf-8").splitlines()
    except FileNotFoundError:
        return []


# --- the desktop's windows, through tapwell_windump.exe

def windows():
    """The visible top-level windows, each with its controls."""
    out = subprocess.run([DESKTOP.wine, ARGS.dump], env=DESKTOP.env, stdin=subprocess.DEVNULL,
                         capture_output=True, timeout=60, check=False).stdout.decode("utf-8", "replace")
    found = {}
    for line in out.splitlines():
        parts = line.split("\t")
        if parts[0] == "W" and len(parts) >= 8:
            found[parts[1]] = {"class": parts[2], "x": int(parts[3]), "y": int(parts[4]), "width": int(parts[5]),
                               "height": int(parts[6]), "title": parts[7], "controls": []}
        elif parts[0] == "C" and len(parts) >= 11 and parts[1] in found:
            found[parts[1]]["controls"].append(
                {"class": parts[2], "name": parts[3], "visible": parts[4] == "1", "enabled": parts[5] == "1",
                 "x": int(parts[6]), "y": int(parts[7]), "width": int(parts[8]), "height": int(parts[9]),
                 "text": parts[10]})
    return list(found.values())


def window_of(windows_now, window_class=None, title=None):
    return next((w for w in windows_now if (window_class is None or w["class"] == window_class) and
                 (title is None or w["title"] == title)), None)


def main_window(windows_now):
    return window_of(windows_now, "TapwellMain")


def control(window, name):
    return next((c for c in window["controls"] if c["name"] == name), None)


def hint():
    """The main window's hint line."""
    window = main_window(windows())
    return control(window, "Text43")["text"] if window else None


def xdotool(*arguments):
    DESKTOP.run_x_tool(["xdotool", *arguments])


def press_key(key):
    # Held for longer than the program's 100 ms poll of the keys, so that the poll sees it down.
    xdotool("keydown", key)
    time.sleep(0.3)
    xdotool("keyup", key)


# --- places in the main window, from the window model

def row_number_spot(row):
    """The middle of a row's step number, in the window: a left click there opens the row's menu."""
    table = MODEL["table"]
    x, y, width, height = table["spots"]["Label8"]
    top = table["rect"][1] + int(table["firstRowTop"] + row * table["rowPitch"] + 0.5)
    return table["rect"][0] + x + width // 2, top + y + height // 2


def start_spot(window):
    """The middle of the control bar's START, in the window."""
    x, y, width, height = MODEL["controls"]["Image5"]["rect"]
    return x + width // 2, window["height"] - MODEL["belowControlBar"] + y + height // 2


def note_menu_position(name):
    """Which entry of the step number's menu an item is, counting from 1 and leaving out separators."""
    entries = [e for e in MODEL["menus"]["an"] if e["kind"] != "Separator"]
    return 1 + next(n for n, e in enumerate(entries) if e["name"] == name)


class StepWaitTest(unittest.TestCase):
    def setUp(self):
        self.folder = os.path.join(ARGS.work, self.id().split(".")[-1])
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)
        self.exe = os.path.join(self.folder, "Tapwell.exe")
        shutil.copy2(ARGS.exe, self.exe)
        self.settings = os.path.join(self.folder, "Settings.ini")
        self.window = None

    # --- the programs

    def start_target(self, delay_ms=0, log_name="target.log"):
        """The logging target at TARGET_PLACE, showing the known picture `delay_ms` after it is up.
        Gives its log and what ends it (once its window has gone)."""
        log = os.path.join(self.folder, log_name)
        target = DESKTOP.start([ARGS.target, log, *map(str, TARGET_PLACE), *map(str, PICTURE_IN_TARGET),
                                str(delay_ms)])

        def stop():
            if target.poll() is None:
                target.kill()
            target.wait(timeout=30)
        self.addCleanup(stop)
        wait_for(lambda: "ready" in read_lines(log), 60, "the target window")

        def end():
            stop()
            wait_for(lambda: not window_of(windows(), "TapwellTestTarget"), 30, "the target window to go")
        return log, end

    def target_showing_the_picture(self):
        log, end = self.start_target()
        wait_for(lambda: "shown %d %d" % PICTURE_AT in read_lines(log), 30, "the target to show the picture")
        return end

    def start(self, settings):
        """Tapwell.exe with this settings file in its data folder; its main window once start-up is over."""
        with open(self.settings, "wb") as f:
            f.write(settings.replace("\n", "\r\n").encode("latin-1"))
        program = DESKTOP.start([self.exe])

        def stop():
            if program.poll() is None:
                program.kill()
            program.wait(timeout=30)
        self.addCleanup(stop)
        # Start-up has run once the live read-out shows the pointer and the
        # window stays where start-up placed it.
        last = [None]

        def settled():
            window = main_window(windows())
            if not window or not control(window, "Text8(0)"):
                return None
            live = control(window, "Text1")
            here = (window["x"], window["y"], window["width"], window["height"])
            if live and live["text"] and here == last[0]:
                return window
            last[0] = here
            return None
        self.window = wait_for(settled, 60, "the main window")
        return self.window

    def close(self):
        """Closes the program by its title bar's close button and waits for its end."""
        x, y, width, height = MODEL["controls"]["Image3"]["rect"]
        window = main_window(windows())
        self.click(window["x"] + x + width // 2, window["y"] + y + height // 2)
        wait_for(lambda: main_window(windows()) is None, 30, "the program to close")

    # --- gestures

    def click(self, x, y, button="1"):
        xdotool("mousemove", str(x), str(y))
        xdotool("click", button)

    def open_note_menu(self, row=0):
        """Opens a row's step number menu with a click; waits until it shows."""
        x, y = row_number_spot(row)
        self.click(self.window["x"] + x, self.window["y"] + y)
        wait_for(lambda: window_of(windows(), MENU_CLASS), 20, "the step number's menu")

    def choose_from_open_menu(self, item):
        """Chooses an item of the open step number's menu with the keyboard; waits until the menu is gone."""
        xdotool("key", *(["Down"] * note_menu_position(item)), "Return")
        wait_for(lambda: not window_of(windows(), MENU_CLASS), 20, "the menu to close")

    def choose_from_note_menu(self, item, row=0):
        self.open_note_menu(row)
        self.choose_from_open_menu(item)

    def await_picker(self):
        """The picker, once it covers the whole screen."""
        def covering(windows_now):
            picker = window_of(windows_now, PICKER_CLASS)
            if picker and (picker["x"], picker["y"], picker["width"], picker["height"]) == (
                    0, 0, DESKTOP.width, DESKTOP.height):
                return picker
            return None
        return wait_for(lambda: covering(windows()), 20, "the picker over the screen")

    def drag(self, start, end):
        """Presses the left button at `start`, moves by way of a point between, and lets it go at `end`."""
        xdotool("mousemove", str(start[0]), str(start[1]))
        xdotool("mousedown", "1")
        xdotool("mousemove", str((start[0] + end[0]) // 2), str((start[1] + end[1]) // 2))
        xdotool("mousemove", str(end[0]), str(end[1]))
        xdotool("mouseup", "1")

    def await_preview(self):
        """The preview box, once the picker has gone."""
        def shown(windows_now):
            box = window_of(windows_now, title=PREVIEW_TITLE)
            return box if box and not window_of(windows_now, PICKER_CLASS) else None
        return wait_for(lambda: shown(windows()), 20, "the preview box")

    def button(self, box, text):
        found = next((c for c in box["controls"] if c["class"].lower() == "button" and c["text"] == text), None)
        self.assertIsNotNone(found, "the box has no button " + text)
        return found

    def point_at_text(self, box):
        """Puts the pointer on the preview's text, away from its buttons: this desktop has no window
        manager, and the keys go to the window under the pointer."""
        text = next(c for c in box["controls"] if c["class"].lower() == "static" and c["text"])
        xdotool("mousemove", str(text["x"] + 4), str(text["y"] + text["height"] // 2))

    # --- the settings file and the data folder

    def stored(self):
        return read_ini(self.settings)

    def wait_keys(self, row=0):
        """The wait keys the settings file has for a row, by section."""
        stored = self.stored()
        return {section: stored[section][str(row)] for section in WAIT_SECTIONS
                if str(row) in stored.get(section, {})}

    def pictures(self):
        return sorted(name for name in os.listdir(self.folder) if name.lower().endswith(".png"))

    def assert_is_the_known_picture(self, path):
        width, height, rows = read_png(path)
        self.assertEqual((width, height), (SIDE, SIDE))
        wrong = [(x, y, rows[y][x]) for y in range(SIDE) for x in range(SIDE)
                 if rows[y][x] != known_pixel(x, y) + (255,)]
        self.assertEqual(wrong[:5], [], "%d pixels differ from the known picture" % len(wrong))

    # --- the cases

    def test_a_picture_dragged_over_the_screen_is_stored_and_start_clicks_its_centre_once_it_shows(self):
        end_target = self.target_showing_the_picture()
        # The step's own place is on the target, off the picture: a click
        # that did not wait, or went to the step's place, would be logged there.
        own = (TARGET_PLACE[0] + 250, TARGET_PLACE[1] + 150)
        self.start("[StepCount]\n#=1\n[X]\n0=%d\n[Y]\n0=%d\n[MIN]\n0=0\n[SEC]\n0=0\n[#]\n0=1\n[L]\n0=0\n"
                   "[FORM]\nFirstRun=1\nAction=0\nStartMin=0\nMouseSaver=0\n" % own)
        self.choose_from_note_menu("waitpicture")
        self.await_picker()
        # Corner to corner over the picture, as a user drags: the far corner
        # is the first pixel past it.
        self.drag(PICTURE_AT, (PICTURE_AT[0] + SIDE, PICTURE_AT[1] + SIDE))
        box = self.await_preview()
        self.point_at_text(box)
        xdotool("key", "Return")  # OK, the default button

        wait_for(lambda: self.wait_keys().get("waitpicture"), 20, "the step's picture in the settings file")
        wait_for(lambda: not window_of(windows(), title=PREVIEW_TITLE), 20, "the preview to close")
        self.assertEqual(self.wait_keys(), {"waitfor": "picture", "waitpicture": "step1-picture.png"})
        self.assertEqual(self.pictures(), ["step1-picture.png"])
        self.assert_is_the_known_picture(os.path.join(self.folder, "step1-picture.png"))
        self.assertEqual(hint(), "1: step1-picture.png")
        stored = self.stored()
        self.assertEqual((stored["x"]["0"], stored["y"]["0"]), tuple(map(str, own)))

        # Another target in its place that shows the picture only some time
        # after START: the step waits for it.
        end_target()
        window = main_window(windows())
        x, y = start_spot(window)
        delay = random.randint(2500, 4000)
        log, _ = self.start_target(delay, "later.log")
        self.click(window["x"] + x, window["y"] + y)
        self.assertEqual(read_lines(log), ["ready"], "the picture showed before START (delay %d ms)" % delay)
        centre = (PICTURE_AT[0] + SIDE // 2, PICTURE_AT[1] + SIDE // 2)
        expected = ["ready", "shown %d %d" % PICTURE_AT, "click left %d %d" % centre]
        wait_for(lambda: len(read_lines(log)) >= len(expected), 30,
                 "the click at the picture's centre (delay %d ms)" % delay)
        self.assertEqual(read_lines(log)[:len(expected)], expected, "delay %d ms" % delay)
        # The one step clicks once and the run ends: its hint line leaves the wait.
        wait_for(lambda: not (hint() or "").startswith("wait "), 20, "the run to end")
        self.assertEqual(read_lines(log), expected)
        self.close()

    def test_f12_over_a_colour_makes_the_step_wait_for_it_and_a_second_pick_replaces_it(self):
        self.target_showing_the_picture()
        self.start("[StepCount]\n#=1\n[X]\n0=40\n[Y]\n0=50\n[MIN]\n0=0\n[SEC]\n0=1\n[#]\n0=1\n[L]\n0=0\n"
                   "[FORM]\nFirstRun=1\nAction=0\nStartMin=0\nMouseSaver=0\n")
        # A pixel of the picture's red diagonal, then one beside it of other
        # colours: the colour is read at the very pixel the pointer is on.
        for x, y in ((10, 10), (11, 10)):
            with self.subTest(pixel=(x, y)):
                self.choose_from_note_menu("waitcolour")
                wait_for(lambda: hint() == "Colour 1: F12 or Esc", 20, "the colour pick's hint")
                at = (PICTURE_AT[0] + x, PICTURE_AT[1] + y)
                # Over the target, which takes the key (the keys go to the
                # window under the pointer); the program hears it all the same.
                xdotool("mousemove", str(at[0]), str(at[1]))
                press_key("F12")
                colour = colour_word(known_pixel(x, y))
                wait_for(lambda: self.wait_keys().get("waitcolour") == colour, 20,
                         "the colour %s in the settings file: %s" % (colour, self.wait_keys()))
                self.assertEqual(self.wait_keys(), {"waitfor": "colour", "waitx": str(at[0]), "waity": str(at[1]),
                                                    "waitcolour": colour})
                self.assertEqual(hint(), "1: #%02X%02X%02X at %d,%d" % (known_pixel(x, y) + at))
        # F12 took the colour, not a place: the step's own position is as it was.
        stored = self.stored()
        self.assertEqual((stored["x"]["0"], stored["y"]["0"]), ("40", "50"))
        self.assertEqual(self.pictures(), [])
        self.close()

    def test_escape_the_right_button_and_cancel_make_nothing_and_no_wait_takes_the_keys_away(self):
        self.target_showing_the_picture()
        # Row 1 waits for a picture with every option set, row 2 for a colour.
        picture_keys = {"waitfor": "picture", "waitpicture": "step1-picture.png", "waitleft": "500",
                        "waittop": "300", "waitwidth": "400", "waitheight": "300", "waitthreshold": "90",
                        "waitoffsetx": "3", "waitoffsety": "-4", "waittimeout": "12", "waitontimeout": "stop"}
        colour_keys = {"waitfor": "colour", "waitx": "700", "waity": "500", "waitcolour": "255"}
        text = ""
        for name in WAIT_SECTION_NAMES:
            lines = ["%d=%s\n" % (row, keys[name.lower()]) for row, keys in enumerate((picture_keys, colour_keys))
                     if name.lower() in keys]
            if lines:
                text += "[%s]\n" % name + "".join(lines)
        with open(os.path.join(self.folder, "step1-picture.png"), "wb") as f:
            f.write(b"not read: the step never runs")
        self.start("[StepCount]\n#=2\n[X]\n0=40\n1=41\n[Y]\n0=50\n1=51\n[MIN]\n0=0\n1=0\n[SEC]\n0=1\n1=1\n"
                   "[#]\n0=1\n1=1\n[L]\n0=0\n1=0\n" + text +
                   "[FORM]\nFirstRun=1\nAction=0\nStartMin=0\nMouseSaver=0\n")
        self.assertEqual(self.wait_keys(0), picture_keys)
        self.assertEqual(self.wait_keys(1), colour_keys)
        far_corner = (PICTURE_AT[0] + SIDE, PICTURE_AT[1] + SIDE)

        def escape_in_the_picker():
            press_key("Escape")

        def right_button_in_the_picker():
            self.click(*PICTURE_AT, button="3")

        def right_button_during_a_drag():
            xdotool("mousemove", str(PICTURE_AT[0]), str(PICTURE_AT[1]))
            xdotool("mousedown", "1")
            xdotool("mousemove", str(far_corner[0]), str(far_corner[1]))
            xdotool("click", "3")
            xdotool("mouseup", "1")

        def cancel_in_the_preview():
            self.drag(PICTURE_AT, far_corner)
            box = self.await_preview()
            cancel = self.button(box, "Cancel")
            self.click(cancel["x"] + cancel["width"] // 2, cancel["y"] + cancel["height"] // 2)

        def escape_in_the_preview():
            self.drag(PICTURE_AT, far_corner)
            self.point_at_text(self.await_preview())
            xdotool("key", "Escape")

        self.open_note_menu()
        for gesture in (escape_in_the_picker, right_button_in_the_picker, right_button_during_a_drag,
                        cancel_in_the_preview, escape_in_the_preview):
            with self.subTest(gesture.__name__):
                self.choose_from_open_menu("waitpicture")
                self.await_picker()
                gesture()
                wait_for(lambda: not window_of(windows(), PICKER_CLASS) and
                         not window_of(windows(), title=PREVIEW_TITLE), 20, "the picker and the box to go")
                # The menu opens again once the handler has returned: by then
                # whatever it stored is in the file.
                self.open_note_menu()
                self.assertEqual(self.wait_keys(0), picture_keys)
                self.assertEqual(self.wait_keys(1), colour_keys)
                self.assertEqual(self.pictures(), ["step1-picture.png"])
        self.choose_from_open_menu("nowait")
        wait_for(lambda: not self.wait_keys(0), 20, "the step's wait keys to go: %s" % self.wait_keys(0))
        self.assertEqual(self.wait_keys(1), colour_keys)
        self.assertEqual(hint(), "1: no wait")
        stored = self.stored()
        self.assertEqual((stored["x"]["0"], stored["y"]["0"]), ("40", "50"))
        # The picture file is the user's to remove: another set may use it.
        self.assertEqual(self.pictures(), ["step1-picture.png"])
        self.close()
        self.assertEqual(self.wait_keys(0), {})
        self.assertEqual(self.wait_keys(1), colour_keys)


def main():
    global ARGS, DESKTOP, MODEL
    parser = argparse.ArgumentParser()
    for name in ("exe", "dump", "model", "target", "work"):
        parser.add_argument("--" + name, required=True)
    ARGS, rest = parser.parse_known_args()
    # Wine takes only absolute paths here: the programs are started from other folders.
    for name in ("exe", "dump", "model", "target", "work"):
        setattr(ARGS, name, os.path.abspath(getattr(ARGS, name)))
    os.makedirs(ARGS.work, exist_ok=True)
    with WineDesktop() as desktop:
        DESKTOP = desktop
        # No window manager runs on this display. Wine has the picker (it
        # covers the screen) managed, then waits two seconds for a manager to
        # withdraw it each time it hides, and a left button let go after a
        # right click has ended the picking is lost on the way: wine takes the
        # button for still held, and the main window's next press is taken by
        # the window drag that begins. Here wine places every window itself.
        subprocess.run([desktop.wine, "reg", "add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "Managed",
                        "/d", "N", "/f"], env=desktop.env, stdin=subprocess.DEVNULL, capture_output=True,
                       timeout=120, check=True)
        out = subprocess.run([desktop.wine, ARGS.model], env=desktop.env, stdin=subprocess.DEVNULL,
                             capture_output=True, timeout=120, check=True)
        MODEL = json.loads(out.stdout.decode("utf-8"))
        program = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2)
        return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
