"""Start-up and memory of the Windows program under wine, beside the Linux
program's, on one virtual X server each.

    python3 bench/wine-start.py --exe build-win/Tapwell.exe --linux build/tapwell [--runs 5]

Start: from starting the program to its main window being shown (259 pixels
wide at 96 dpi), with a stored table of 5 steps. wine's own server is already
running, as Windows' own services are when a user starts a program. Memory:
resident size of the program's process with a table of 32768 steps, two
seconds after its window is shown; for wine also that of wineserver, which a
Windows program does not carry.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "wine"))
from wine_desktop import WineDesktop, wait_for  # noqa: E402


def settings(folder, steps):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Settings.ini"), "wb") as f:
        f.write(("[StepCount]\r\n#=%d\r\n[FORM]\r\nStartMin=0\r\nFirstRun=1\r\n" % steps).encode())


def shown(desktop):
    out = desktop.run_x_tool(["xwininfo", "-root", "-tree"], check=False)
    return any(" 259x" in line and "+" in line for line in out.splitlines())


def resident_kib(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def pids_named(fragment):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                command = f.read().replace(b"\0", b" ").decode("utf-8", "replace")
        except OSError:
            continue
        if fragment in command:
            found.append(int(entry))
    return found


def time_start(desktop, command, folder, env):
    started = time.monotonic()
    program = subprocess.Popen(command, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for(lambda: shown(desktop), 60, "the main window")
    return (time.monotonic() - started) * 1000, program


def stop(desktop, program):
    program.terminate()
    try:
        program.wait(timeout=20)
    except subprocess.TimeoutExpired:
        program.kill()
        program.wait()
    wait_for(lambda: not shown(desktop), 20, "the window to go")


def measure(desktop, name, command_for, env_for, runs, resident):
    times = []
    for run in range(runs):
        folder = os.path.join(desktop.folder, "%s-%d" % (name, run))
        settings(folder, 5)
        ms, program = time_start(desktop, command_for(folder), folder, env_for(folder))
        times.append(ms)
        stop(desktop, program)
    folder = os.path.join(desktop.folder, name + "-large")
    settings(folder, 32768)
    _, program = time_start(desktop, command_for(folder), folder, env_for(folder))
    time.sleep(2)
    kib = resident(program)
    stop(desktop, program)
    return times, kib


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--linux", required=True)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()

    with WineDesktop() as desktop:
        # The server and wine's services up first, as Windows' are.
        subprocess.run([desktop.wineserver, "-p"], env=desktop.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60, check=False)
        subprocess.run([desktop.wine, "wineboot"], env=desktop.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=240, check=False)

        def windows_command(folder):
            exe = os.path.join(folder, "Tapwell.exe")
            shutil.copy2(args.exe, exe)
            return [desktop.wine, exe]

        def windows_resident(_program):
            return sum(resident_kib(pid) for pid in pids_named("Tapwell.exe"))

        # The Windows program keeps its data beside itself, the Linux one where
        # TAPWELL_HOME says.
        wine_times, wine_kib = measure(desktop, "windows", windows_command, lambda folder: desktop.env,
                                       args.runs, windows_resident)
        server_kib = sum(resident_kib(pid) for pid in pids_named("wineserver"))
        linux_times, linux_kib = measure(desktop, "linux", lambda folder: [args.linux],
                                         lambda folder: dict(desktop.env, TAPWELL_HOME=folder), args.runs,
                                         lambda program: resident_kib(program.pid))

    def line(label, times, kib):
        print("wine-start: %-22s start to window median %4.0f ms (runs: %s); 32768 steps: %3d MiB resident"
              % (label, statistics.median(times), " ".join("%.0f" % t for t in sorted(times)), kib // 1024))

    line("Tapwell.exe under wine", wine_times, wine_kib)
    line("tapwell on Linux", linux_times, linux_kib)
    print("wine-start: wineserver beside it: %d MiB resident (a Windows program does not carry it)"
          % (server_kib // 1024))


if __name__ == "__main__":
    main()
