#!/usr/bin/env python3
"""Time from Escape to the end of a waiting run, for Tapwell.exe under wine.

Tapwell.exe runs on an X server and in a wine prefix of its own
(tests/wine/wine_desktop.py) with a one-step table that waits 60 seconds.
Each round presses START, waits until the step's number is red (the run is in
its wait), then presses Escape with XTest (as xdotool does, but from this
process, so no program start is timed) and waits until the number is no
longer red (the run has ended and the window has drawn it). RedWatch.exe
watches the number and logs each change with the wall-clock time. Prints the
median and the maximum over the rounds.
    bench/wine-escape.py WINDOWS_BUILD_FOLDER [ROUNDS]
"""
import ctypes
import ctypes.util
import os
import shutil
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "wine"))
from wine_desktop import WineDesktop, wait_for  # noqa: E402

SETTINGS = ("[StepCount]\r\n#=1\r\n[X]\r\n0=5\r\n[Y]\r\n0=5\r\n[MIN]\r\n0=0\r\n[SEC]\r\n0=60\r\n[#]\r\n0=1\r\n"
            "[L]\r\n0=0\r\n[FORM]\r\nFirstRun=1\r\nAction=0\r\nShowCount=1\r\nStartMin=0\r\nMouseSaver=0\r\n")


class KeyPresser:
    """Presses keys with XTest, as xdotool does, from this process: the time
    taken is the time the key went to the X server, with no program to start."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xtest = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError("cannot open the display " + display)

    def tap(self, keysym):
        """Presses and releases the key; gives the wall-clock time of the press in milliseconds."""
        code = self.x11.XKeysymToKeycode(self.display, keysym)
        sent = time.time() * 1000.0
        self.xtest.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.x11.XFlush(self.display)
        time.sleep(0.01)
        self.xtest.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XFlush(self.display)
        return sent

    def close(self):
        self.x11.XCloseDisplay(self.display)


ESCAPE = 0xFF1B


def main():
    build = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    exe = os.path.join(build, "Tapwell.exe")
    dump = os.path.join(build, "tests", "wine", "tapwell_windump.exe")
    watch = os.path.join(build, "tests", "wine", "RedWatch.exe")
    for program in (exe, dump, watch):
        if not os.path.exists(program):
            print("wine-escape: %s is missing (the mingw preset builds it)" % program, file=sys.stderr)
            return 1
    with WineDesktop() as desktop:
        # A server for the prefix and wine's own services first: the first
        # program started in a prefix would wait for them.
        subprocess.run([desktop.wineserver, "-p"], env=desktop.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60, check=False)
        subprocess.run([desktop.wine, "wineboot"], env=desktop.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=240, check=False)
        folder = os.path.join(desktop.folder, "program")
        os.makedirs(folder)
        shutil.copy2(exe, folder)
        with open(os.path.join(folder, "Settings.ini"), "w", newline="") as f:
            f.write(SETTINGS)
        desktop.start([os.path.join(folder, "Tapwell.exe")])

        def main_window():
            out = subprocess.run([desktop.wine, dump], env=desktop.env, capture_output=True, timeout=60,
                                 check=False).stdout.decode("utf-8", "replace")
            for line in out.splitlines():
                parts = line.split("\t")
                if parts[0] == "W" and len(parts) >= 8 and parts[2] == "TapwellMain":
                    return tuple(int(v) for v in parts[3:7])
            return None

        # Where the window settles once start-up has placed it.
        wait_for(main_window, 60, "the main window")
        time.sleep(2)
        x, y, width, height = main_window()
        log = os.path.join(desktop.folder, "watch.log")
        # The first step's number, in the table at 8, 104 and 40 below its top.
        desktop.start([watch, log, str(x + 8), str(y + 104 + 40), "32", "24"])

        def lines():
            try:
                with open(log) as f:
                    return f.read().splitlines()
            except FileNotFoundError:
                return []

        wait_for(lambda: "ready" in lines(), 60, "the watcher")
        start = (x + 10 + 52, y + height - 41 + 5 + 12)
        keys = KeyPresser(desktop.display)
        latencies = []
        for _ in range(rounds):
            seen = len(lines())
            desktop.run_x_tool(["xdotool", "mousemove", str(start[0]), str(start[1]), "click", "1"])
            wait_for(lambda: any(line.endswith(" red") for line in lines()[seen:]), 30, "the run's wait")
            time.sleep(0.5)
            seen = len(lines())
            sent = keys.tap(ESCAPE)
            cleared = wait_for(lambda: [line for line in lines()[seen:] if line.endswith(" clear")], 10,
                               "the run to end")[0]
            latencies.append(float(cleared.split()[0]) - sent)
            time.sleep(0.3)
        keys.close()
    print("Escape to the end of a waiting run, Tapwell.exe under wine: %d presses" % rounds)
    print("  median %.1f ms, max %.1f ms (from the XTest key press to the step number drawn idle)"
          % (statistics.median(latencies), max(latencies)))
    print("  all: " + " ".join("%.1f" % v for v in latencies))
    return 0


if __name__ == "__main__":
    sys.exit(main())
