#!/usr/bin/env python3
"""How fast a headless level runs: simulated seconds per wall second, on foot and driving.

Plays the farm pack's first level headless twice per case: once up to the point where the case
starts (the level loaded, the objective confirmed, for driving the farmer in his tractor), and once
with SECONDS more of it (walking about, or driving a circle with the throttle down). The difference
of the two wall times is what SECONDS of play cost, free of start-up (pack loading, the navigation
mesh). SECONDS stays under the level's four-minute countdown. Runs ROUNDS rounds, alternating the cases, and prints the medians.

  bench/level_speed.py [--rounds 5] [--seconds 180] [--binary build/release/fieldtown]

A level on foot is meant to run at 500x real time or better.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

START = """frames 2
load 3
frames 2
seconds 5.5
tap /Canvas/Objective/Box/Confirm
seconds 1
"""
INTO_TRACTOR = """axis Vertical 1
seconds 6
axis Vertical 0
frames 2
expect active /Canvas/Controls/Tractor true
"""
# On foot: the farmer walks, turns and walks on about the yard (never as far as the pond).
ON_FOOT = """axis Vertical 0.6
axis Horizontal 0.5
seconds {s}
expect active /Canvas/Controls/Walk true
"""
# Driving: the tractor circles with the throttle down.
DRIVING = """button Gas down
axis Horizontal 0.6
seconds {s}
expect active /Canvas/Controls/Tractor true
"""
CASES = {
    "on foot": (START, START + ON_FOOT),
    "driving": (START + INTO_TRACTOR, START + INTO_TRACTOR + DRIVING),
}


def run(binary, script_text, tmp):
    path = os.path.join(tmp, "case.ft")
    with open(path, "w") as f:
        f.write(script_text)
    data = tempfile.mkdtemp(dir=tmp)  # a fresh install each time
    t0 = time.perf_counter()
    p = subprocess.run([binary, "--headless", "--pack", "farm", "--data-dir", data, "--script", path],
                       capture_output=True, text=True)
    wall = time.perf_counter() - t0
    if p.returncode != 0:
        sys.exit(f"the level run failed (exit {p.returncode}):\n{script_text}\n{p.stdout[-3000:]}{p.stderr[-3000:]}")
    return wall


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--seconds", type=float, default=180.0)
    ap.add_argument("--binary", default=os.path.join(here, "..", "build", "release", "fieldtown"))
    a = ap.parse_args()
    speeds = {name: [] for name in CASES}
    with tempfile.TemporaryDirectory() as tmp:
        for r in range(a.rounds):
            for name, (short, long_) in CASES.items():
                base = run(a.binary, short, tmp)
                full = run(a.binary, long_.format(s=a.seconds), tmp)
                played = max(full - base, 1e-6)
                speeds[name].append(a.seconds / played)
                print(f"round {r + 1} {name}: {a.seconds:.0f} s of play in {played * 1000:.0f} ms of wall time "
                      f"({a.seconds / played:.0f}x real time)", flush=True)
    print()
    for name, s in speeds.items():
        print(f"{name}: median {statistics.median(s):.0f}x real time (range {min(s):.0f}-{max(s):.0f}x, "
              f"{len(s)} rounds)")


if __name__ == "__main__":
    main()
