#!/usr/bin/env python3
"""Times the real program's end after SIGTERM and SIGHUP with the 177 MB library.

    python3 bench/quit_timing.py build/test/src/desktop/pelkor-studio [more programs...] [--runs N]

A fresh home holds the library: the program writes its first state there once, then this
script puts 200 projects into that state (545 polylines of 40 points and a 300 KB picture each,
as the benchmarks' large library) in the program's own field layout. Each run starts the program
offscreen on it, waits until the window is up (the program catches SIGTERM only from then on)
and two seconds more, sends the signal and times until the process has ended. Several programs
run by turns, so that a loaded machine weighs on each alike.
"""
import argparse
import json
import os
import shutil
import signal
import sqlite3
import statistics
import subprocess
import tempfile
import time

STATE_KEY = "pelkor.native.ios.v22"
DIGITS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"


def environment(home):
    env = dict(os.environ)
    env.update(QT_QPA_PLATFORM="offscreen", HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_CACHE_HOME=os.path.join(home, "cache"))
    return env


def catches(pid, number):
    """Whether the process catches the signal (its handler is installed)."""
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("State:") and line.split()[1] == "Z":
                    return False
                if line.startswith("SigCgt:"):
                    return (int(line.split()[1], 16) >> (number - 1)) & 1 == 1
    except FileNotFoundError:
        return False
    return False


def start_until_up(program, home, number):
    process = subprocess.Popen([program], env=environment(home), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 300
    while not catches(process.pid, number):
        if process.poll() is not None or time.monotonic() > deadline:
            process.kill()
            raise SystemExit(f"{program} ended or hung before its window was up")
        time.sleep(0.05)
    return process


def store_file(home):
    return os.path.join(home, "data", "pelkor", "store.sqlite3")


def write_library(program, home):
    process = start_until_up(program, home, signal.SIGTERM)
    process.send_signal(signal.SIGTERM)
    process.wait()
    db = sqlite3.connect(store_file(home))
    (value,) = db.execute("SELECT value FROM kv WHERE key = ?", (STATE_KEY,)).fetchone()
    state = json.loads(bytes(value))
    # Every field the program writes, those it requires among them.
    template = dict(state["projects"][0]["elements"][0], text="")
    projects = []
    for p in range(200):
        project = dict(state["projects"][0])
        project.update(id=f"proj_{p}", name=f"Project {p}", updatedAt=1.7e12 + p)
        elements = []
        for e in range(545):
            element = dict(template, id=f"el_{p}_{e}", type="polyline", mode="engrave", fill=False)
            element["points"] = [{"x": i * 1.25 + e * 0.5, "y": (i % 7) * 0.75 + p * 0.125}
                                 for i in range(40)]
            elements.append(element)
        picture = "".join(DIGITS[(i * 7 + p) % 64] for i in range(300_000))
        elements.append(dict(template, id=f"el_{p}_picture", type="image",
                             src="data:image/png;base64," + picture))
        project["elements"] = elements
        projects.append(project)
    state["projects"] = projects
    state["activeProjectId"] = "proj_0"
    state["onboardingDone"] = True
    state["settings"]["language"] = "en"
    text = json.dumps(state, separators=(",", ":")).encode()
    db.execute("UPDATE kv SET value = ? WHERE key = ?", (text, STATE_KEY))
    db.commit()
    db.close()
    return len(text)


def time_quit(program, home, number):
    process = start_until_up(program, home, number)
    time.sleep(2)  # the window's first paints
    start = time.monotonic()
    process.send_signal(number)
    process.wait()
    return time.monotonic() - start, process.returncode


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("programs", nargs="+")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    home = tempfile.mkdtemp(prefix="pelkor-quit-")
    try:
        size = write_library(args.programs[0], home)
        print(f"library: {size / 2**20:.1f} MB")
        for number in (signal.SIGTERM, signal.SIGHUP):
            times = {program: [] for program in args.programs}
            for _ in range(args.runs):
                for program in args.programs:
                    seconds, status = time_quit(program, home, number)
                    if status != 0:
                        print(f"{program}: ended with status {status}")
                    times[program].append(seconds)
            for program, seconds in times.items():
                shown = ", ".join(f"{s:.2f}" for s in seconds)
                print(f"{number.name} {program}: {shown} s (median {statistics.median(seconds):.2f})")
    finally:
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
