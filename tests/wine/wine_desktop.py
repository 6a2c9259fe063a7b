"""A private X display with a fresh wine prefix, for end-to-end tests of
Windows programs.

    with WineDesktop() as desktop:
        program = desktop.start([exe, argument, ...])
        desktop.run_x_tool(["xdotool", "mousemove", "10", "10"])

Xvfb picks its own free display number (-displayfd); the prefix is made new in
a temporary folder (a copy of the prepared prefix, where the test has one). On
leaving, the programs are ended, wineserver is stopped (-k) and waited for,
Xvfb is ended and the folder removed. Every program is started with an
argument list, never through a shell.
"""

import contextlib
import fcntl
import os
import shutil
import subprocess
import tempfile
import time


def _find(*candidates):
    for candidate in candidates:
        if os.path.isabs(candidate):
            if os.access(candidate, os.X_OK):
                return candidate
        else:
            found = shutil.which(candidate)
            if found:
                return found
    raise FileNotFoundError("none of these programs is installed: " + ", ".join(candidates))


class WineDesktop:
    """Every wine test's X display and prefix. Without `prefix` the prefix is a
    new one in a temporary folder, removed at the end; with it, that folder is
    the prefix, made the first time (marked .tapwell-ready) and kept for the
    next run."""

    def __init__(self, width=1024, height=768, prefix=None):
        self.width = width
        self.height = height
        self.prefix = prefix
        self.wine = _find("/usr/lib/wine/wine64", "wine64", "wine")
        self.wineserver = _find("/usr/lib/wine/wineserver", "wineserver")
        self.display = None
        self.folder = None
        self.env = None
        self._xvfb = None
        self._programs = []

    # --- the display and the prefix
    def __enter__(self):
        try:
            self._start_display()
            self._make_prefix()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def _start_display(self):
        read_end, write_end = os.pipe()
        try:
            self._xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                 "%dx%dx24" % (self.width, self.height), "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(write_end)
            write_end = -1
            number = b""
            while not number.endswith(b"\n"):
                piece = os.read(read_end, 16)
                if not piece:
                    raise RuntimeError("Xvfb ended before it named its display")
                number += piece
        finally:
            os.close(read_end)
            if write_end >= 0:
                os.close(write_end)
        self.display = ":" + number.decode().strip()

    def _make_prefix(self):
        if self.prefix is None:
            self.folder = tempfile.mkdtemp(prefix="tapwell-wine-desktop-")
        self.env = dict(os.environ)
        self.env.update({
            "DISPLAY": self.display,
            "WINEPREFIX": self.prefix or os.path.join(self.folder, "wineprefix"),
            "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
        })
        self.env.pop("XAUTHORITY", None)
        if self.prefix is None:
            make_prefix(self.wine, self.wineserver, self.env, check=True)
        else:
            ready = os.path.join(self.prefix, ".tapwell-ready")
            if not os.path.exists(ready):
                shutil.rmtree(self.prefix, ignore_errors=True)
                os.makedirs(self.prefix)
                make_prefix(self.wine, self.wineserver, self.env, check=True)
                open(ready, "w").close()
        # A server of this prefix and wine's own services, started before the
        # first program: the first program started in a prefix waits for them.
        subprocess.run([self.wineserver, "-p"], env=self.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60, check=False)
        subprocess.run([self.wine, "wineboot"], env=self.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=240, check=False)

    # --- programs
    def start(self, arguments):
        """Starts a Windows program (its path, then its arguments) under wine on this display."""
        program = subprocess.Popen([self.wine] + list(arguments), env=self.env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self._programs.append(program)
        return program

    def run_x_tool(self, arguments, timeout=30, check=True):
        """Runs a Linux program (xdotool, xwininfo, ...) against this display; returns its output.
        With check=False a failure (xdotool search finding nothing) gives the output so far."""
        done = subprocess.run(list(arguments), env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                              check=check, timeout=timeout)
        return done.stdout.decode()

    def find_window(self, name, timeout=60):
        """The X window whose name is `name`, once it is shown (wine makes it hidden
        first, and a box may still be placed before it shows)."""
        return wait_for(lambda: self.run_x_tool(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % name],
                                                check=False).split(),
                        timeout, "the window " + name)[0]

    # --- the end
    def close(self):
        for program in self._programs:
            if program.poll() is None:
                program.terminate()
        if self.env is not None:
            subprocess.run([self.wineserver, "-k"], env=self.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=60)
            subprocess.run([self.wineserver, "-w"], env=self.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=60)
        for program in self._programs:
            try:
                program.wait(timeout=10)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()
        self._programs = []
        if self._xvfb is not None:
            self._xvfb.terminate()
            try:
                self._xvfb.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._xvfb.kill()
                self._xvfb.wait()
            self._xvfb = None
        if self.folder is not None:
            shutil.rmtree(self.folder, ignore_errors=True)
            self.folder = None
        self.env = None


@contextlib.contextmanager
def one_prefix_made_at_a_time():
    """Held while a new prefix is made: wine tests run side by side, and several
    wineboot -i at once on a busy machine make wineboot miss its own time limits."""
    with open(os.path.join(tempfile.gettempdir(), "tapwell-wine-prefix.lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            yield
        finally:
            fcntl.flock(lock, fcntl.LOCK_UN)


# The files of a prefix that nothing writes once wineboot has made them: the
# system's programs and libraries. A copy of a prepared prefix shares them
# with it (hard links); every other file is a copy of its own.
_SHARED_FOLDERS = (os.path.join("drive_c", "windows", "system32"), os.path.join("drive_c", "windows", "syswow64"))
_SHARED_ENDINGS = (".dll", ".exe", ".drv", ".sys", ".ocx", ".cpl", ".acm", ".ax", ".tlb", ".nls", ".com")


def copy_prepared_prefix(template, prefix):
    """Makes `prefix` a copy of the prepared prefix `template` (made by
    scripts/run-wine-tests template), in a fraction of a second where wineboot
    takes ten: the system's programs and libraries as hard links where the file
    system allows, the rest (the registry, settings, the user's folders) copied."""
    def link_or_copy(source, target):
        relative = os.path.relpath(source, template)
        if relative.startswith(_SHARED_FOLDERS) and relative.lower().endswith(_SHARED_ENDINGS):
            try:
                os.link(source, target)
                return target
            except OSError:
                pass
        return shutil.copy2(source, target)

    shutil.rmtree(prefix, ignore_errors=True)
    shutil.copytree(template, prefix, symlinks=True, copy_function=link_or_copy)


def prepared_prefix():
    """The prepared prefix the test was given (TAPWELL_WINE_TEMPLATE), when it is ready."""
    template = os.environ.get("TAPWELL_WINE_TEMPLATE", "")
    if template and os.path.exists(os.path.join(template, ".tapwell-ready")):
        return template
    return None


def make_prefix(wine, wineserver, env, check):
    """Makes the prefix env names: a copy of the prepared prefix where the test
    has one, otherwise with wineboot -i (then waits for its server to end), one
    prefix at a time. On a loaded machine wineboot can give up half way and
    leave a prefix without a Windows folder: that one is made again, up to three
    times. True when it was made; with check, a failure raises."""
    prefix = env["WINEPREFIX"]
    kernel = os.path.join(prefix, "drive_c", "windows", "system32", "kernel32.dll")
    template = prepared_prefix()
    if template:
        copy_prepared_prefix(template, prefix)
        os.remove(os.path.join(prefix, ".tapwell-ready"))
        if os.path.exists(kernel):
            return True
    with one_prefix_made_at_a_time():
        for _ in range(3):
            subprocess.run([wine, "wineboot", "-i"], env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False, timeout=240)
            subprocess.run([wineserver, "-w"], env=env, check=False, timeout=120)
            if os.path.exists(kernel):
                return True
            subprocess.run([wineserver, "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           check=False, timeout=60)
            shutil.rmtree(prefix, ignore_errors=True)
            os.makedirs(prefix)
    if check:
        raise RuntimeError("wineboot did not make the prefix " + prefix)
    return False


def read_ini(path):
    """Sections and keys of a settings file, lower-cased names, values as written; none when it is missing."""
    sections = {}
    current = None
    try:
        with open(path, "rb") as f:
            text = f.read().decode("latin-1")
    except FileNotFoundError:
        return sections
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            current = sections.setdefault(line[1:-1].lower(), {})
        elif "=" in line and current is not None:
            key, value = line.split("=", 1)
            current[key.lower()] = value
    return sections


def wait_for(condition, timeout, what):
    """Polls `condition` until it gives something true; fails after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.05)


if __name__ == "__main__":
    # scripts/run-wine-tests makes the shared prefix this way too.
    import sys
    if len(sys.argv) != 4 or sys.argv[1] != "--copy-prefix":
        sys.exit("usage: wine_desktop.py --copy-prefix TEMPLATE PREFIX")
    copy_prepared_prefix(sys.argv[2], sys.argv[3])
